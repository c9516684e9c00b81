/*
 * Produces random codes by drawing indexes from one shared, locked generator, which either shuffle
 * a fixed set of numbers or pick letters from a chosen alphabet.
 */
#include <mutex>
#include <numeric>
#include <random>

#include "foundation/Util.Funcoes.Texto.h"

// Random codes from one process-wide generator.

namespace {

class Sorteador {
 public:
  static Sorteador& get() {
    // Created on first use; the language makes this initialisation safe across threads.
    static Sorteador instancia;
    return instancia;
  }

  // A whole number from 0 to `maximo`, both included.
  int Ate(int maximo) {
    std::lock_guard lock(mutex_);
    return std::uniform_int_distribution<int>(0, maximo)(gerador_);
  }

 private:
  Sorteador() : gerador_(std::random_device{}()) {}

  // Drawing changes the generator's state, so calls from several threads must take turns.
  std::mutex mutex_;
  std::mt19937 gerador_;
};

// The position in this array is the pTipo callers pass, so reordering changes what they get.
constexpr std::string_view kAlfabetos[] = {
    "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz",
    "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ",
    "1234567890abcdefghijklmnopqrstuvwxyz",
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz",
    "1234567890",
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
    "abcdefghijklmnopqrstuvwxyz",
};

}  // namespace

std::string TFuncoesTexto::geraCodigoAleatorio() const {
  int numeros[10];
  std::iota(std::begin(numeros), std::end(numeros), 1);
  // Swapping from the end shuffles 1 to 10 without repeats; as 10 has two digits, the code has 11
  // characters.
  for (int i = 9; i > 0; --i) std::swap(numeros[i], numeros[Sorteador::get().Ate(i)]);
  std::string codigo;
  for (const int n : numeros) codigo += std::to_string(n);
  return codigo;
}

std::string TFuncoesTexto::GeraStringHash(int pTamanho, int pTipo) const {
  constexpr int kTipos = static_cast<int>(std::size(kAlfabetos));
  // An unknown type or a length below 1 gives an empty text.
  if (pTipo < 0 || pTipo >= kTipos || pTamanho <= 0) return {};
  const std::string_view alfabeto = kAlfabetos[pTipo];
  std::string texto;
  texto.reserve(static_cast<std::size_t>(pTamanho));
  for (int i = 0; i < pTamanho; ++i)
    texto += alfabeto[static_cast<std::size_t>(Sorteador::get().Ate(static_cast<int>(alfabeto.size()) - 1))];
  return texto;
}
