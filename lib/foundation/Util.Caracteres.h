#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Character handling shared by the fiscal and file helpers: texts are UTF-8 and a character is a
// code point, so "ç" counts once. A byte that does not start a well-formed sequence counts as one
// character of its own, so no input is ever lost or rejected here.
namespace caracteres {

inline std::size_t TamanhoSequencia(std::string_view texto, std::size_t inicio) {
  const auto primeiro = static_cast<unsigned char>(texto[inicio]);
  std::size_t tamanho = 1;
  if (primeiro >= 0xF0 && primeiro <= 0xF4) tamanho = 4;
  else if (primeiro >= 0xE0) tamanho = primeiro <= 0xEF ? 3 : 1;
  else if (primeiro >= 0xC2) tamanho = 2;
  if (inicio + tamanho > texto.size()) return 1;
  for (std::size_t i = 1; i < tamanho; ++i) {
    if ((static_cast<unsigned char>(texto[inicio + i]) & 0xC0) != 0x80) return 1;
  }
  return tamanho;
}

// The characters of a text, each as its own UTF-8 string.
inline std::vector<std::string> Separa(std::string_view texto) {
  std::vector<std::string> resultado;
  for (std::size_t i = 0; i < texto.size();) {
    const auto tamanho = TamanhoSequencia(texto, i);
    resultado.emplace_back(texto.substr(i, tamanho));
    i += tamanho;
  }
  return resultado;
}

inline std::size_t Conta(std::string_view texto) { return Separa(texto).size(); }

// `quantidade` characters from the 0-based character `inicio`, cut short at the end of the text.
inline std::string Copia(std::string_view texto, std::size_t inicio, std::size_t quantidade) {
  const auto lista = Separa(texto);
  std::string resultado;
  for (std::size_t i = inicio; i < lista.size() && i - inicio < quantidade; ++i) resultado += lista[i];
  return resultado;
}

// Without the blanks and control characters (anything up to the space) at either end.
inline std::string Apara(std::string_view texto) {
  std::size_t inicio = 0;
  std::size_t fim = texto.size();
  while (inicio < fim && static_cast<unsigned char>(texto[inicio]) <= ' ') ++inicio;
  while (fim > inicio && static_cast<unsigned char>(texto[fim - 1]) <= ' ') --fim;
  return std::string(texto.substr(inicio, fim - inicio));
}

inline bool EhDigito(char c) { return c >= '0' && c <= '9'; }

}  // namespace caracteres
