/*
 * Cuts the child's output into lines or takes it whole; both waits fill the shared lido_ through
 * LeSaida until one fixed deadline.
 */
#include "ProcessoFilho.h"

#include <utility>

std::optional<std::string> ProcessoFilho::EsperaLinha(const std::string& prefixo, std::chrono::milliseconds limite) {
  const auto prazo = std::chrono::steady_clock::now() + limite;
  for (;;) {
    if (const auto fim = lido_.find('\n'); fim != std::string::npos) {
      std::string linha = lido_.substr(0, fim);
      lido_.erase(0, fim + 1);
      if (linha.ends_with('\r')) linha.pop_back();  // a Windows program's text ends its lines so
      if (linha.starts_with(prefixo)) return linha.substr(prefixo.size());
      continue;
    }
    // An unfinished last line stays in lido_, where a later SaidaCompleta can still return it.
    if (!LeSaida(prazo)) return std::nullopt;
  }
}

std::string ProcessoFilho::SaidaCompleta(std::chrono::milliseconds limite) {
  const auto prazo = std::chrono::steady_clock::now() + limite;
  while (LeSaida(prazo)) {}
  return std::exchange(lido_, {});
}
