/*
 * Splits a log's text into entries in one pass over its lines. Each line is first tried as an
 * entry header; one that fails the test is appended to the text of the entry before it. Line
 * breaks stay in the text while lines are gathered and are trimmed from its end only after the
 * last line, so the inner ones survive.
 */
#include "LinhasDoLog.h"

#include <array>
#include <cctype>
#include <optional>

namespace {

bool Digito(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// "yyyy-mm-dd hh:nn:ss"
bool EhMomento(std::string_view texto) {
  // In the mask 'd' takes one digit and other characters match themselves. Values are not
  // range-checked, so "2024-99-99 99:99:99" passes.
  constexpr std::string_view kForma = "dddd-dd-dd dd:dd:dd";
  if (texto.size() < kForma.size()) return false;
  for (std::size_t i = 0; i < kForma.size(); ++i)
    if (kForma[i] == 'd' ? !Digito(texto[i]) : texto[i] != kForma[i]) return false;
  return true;
}

bool EhThread(std::string_view texto) {
  if (texto.size() != 8) return false;
  for (char c : texto)
    if (!Digito(c) && (c < 'A' || c > 'F')) return false;
  return true;
}

std::string SemEspacosAoFim(std::string_view texto) {
  const auto fim = texto.find_last_not_of(' ');
  return std::string(texto.substr(0, fim == std::string_view::npos ? 0 : fim + 1));
}

// The entry that `linha` starts, or none when it continues the text of the one before.
std::optional<LinhaDoLog> Cabecalho(std::string_view linha) {
  constexpr std::size_t kMomento = 19, kNivel = 6, kThread = 8;
  constexpr std::array<std::string_view, 4> kNiveis{"DEBUG ", "INFO  ", "ALERTA", "ERRO  "};
  if (!EhMomento(linha) || linha.size() <= kMomento || linha[kMomento] != ' ') return std::nullopt;
  const std::size_t abre = linha.find(" : [", kMomento);
  // Between the time and " : [": " <version> <thread> <LEVEL >", the version possibly empty.
  if (abre == std::string_view::npos || abre < kMomento + 1 + 1 + kThread + 1 + kNivel) return std::nullopt;
  // Level and thread have fixed widths, so counting back from " : [" finds them even when the
  // version holds spaces. With version "1.0", abre is 39, the level starts at 33, the thread at
  // 24, and the version takes 24 - 1 - 20 = 3 characters. The minimum of 36 checked above leaves
  // an empty version and keeps these subtractions from wrapping.
  const std::size_t inicioNivel = abre - kNivel;
  const std::size_t inicioThread = inicioNivel - 1 - kThread;
  const std::string_view nivel = linha.substr(inicioNivel, kNivel);
  const std::string_view thread = linha.substr(inicioThread, kThread);
  if (linha[inicioNivel - 1] != ' ' || linha[inicioThread - 1] != ' ' || !EhThread(thread)) return std::nullopt;
  bool nivelConhecido = false;
  for (std::string_view conhecido : kNiveis) nivelConhecido = nivelConhecido || nivel == conhecido;
  const std::size_t fecha = linha.find("] ", abre + 4);
  if (!nivelConhecido || fecha == std::string_view::npos) return std::nullopt;

  LinhaDoLog entrada;
  entrada.Momento = std::string(linha.substr(0, kMomento));
  entrada.Versao = std::string(linha.substr(kMomento + 1, inicioThread - 1 - (kMomento + 1)));
  entrada.Thread = std::string(thread);
  entrada.Nivel = SemEspacosAoFim(nivel);
  entrada.Remetente = SemEspacosAoFim(linha.substr(abre + 4, fecha - abre - 4));
  entrada.Texto = std::string(linha.substr(fecha + 2));
  return entrada;
}

}  // namespace

std::vector<LinhaDoLog> LinhasDoLog(std::string_view conteudo) {
  std::vector<LinhaDoLog> entradas;
  std::size_t inicio = 0;
  while (inicio < conteudo.size()) {
    const std::size_t quebra = conteudo.find('\n', inicio);
    const std::size_t fim = quebra == std::string_view::npos ? conteudo.size() : quebra + 1;
    const std::string_view linha = conteudo.substr(inicio, fim - inicio);
    if (auto entrada = Cabecalho(linha)) {
      entradas.push_back(std::move(*entrada));
    } else if (!entradas.empty()) {
      entradas.back().Texto += linha;
    }
    // Counted before the final trim, so Bytes keeps the line breaks that Texto loses.
    if (!entradas.empty()) entradas.back().Bytes += linha.size();
    inicio = fim;
  }
  for (LinhaDoLog& entrada : entradas)
    while (!entrada.Texto.empty() && (entrada.Texto.back() == '\n' || entrada.Texto.back() == '\r'))
      entrada.Texto.pop_back();
  return entradas;
}
