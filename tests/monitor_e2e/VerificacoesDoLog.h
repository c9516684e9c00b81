#pragma once

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "LinhasDoLog.h"

// The entries Oriel logged from the start of one status check to the start of the next.
struct Verificacao {
  std::vector<LinhaDoLog> Entradas;
  std::size_t Bytes = 0;  // of the log taken by these entries

  bool Tem(std::string_view remetente, std::string_view texto) const {
    return std::any_of(Entradas.begin(), Entradas.end(),
                       [&](const LinhaDoLog& e) { return e.Remetente == remetente && e.Texto == texto; });
  }

  // Entries of `nivel` from `remetente` whose text starts with `inicio`.
  std::size_t Conta(std::string_view nivel, std::string_view remetente, std::string_view inicio) const {
    return static_cast<std::size_t>(std::count_if(Entradas.begin(), Entradas.end(), [&](const LinhaDoLog& e) {
      return e.Nivel == nivel && e.Remetente == remetente && e.Texto.starts_with(inicio);
    }));
  }

  std::vector<LinhaDoLog> DoNivel(std::string_view nivel) const {
    std::vector<LinhaDoLog> achadas;
    for (const LinhaDoLog& e : Entradas)
      if (e.Nivel == nivel) achadas.push_back(e);
    return achadas;
  }

  // The ERRO entries as "[sender] text" with every digit as '#', so that two checks failing the
  // same way compare equal although a measured time or a port differs.
  std::vector<std::string> ErrosSemNumeros() const {
    std::vector<std::string> erros;
    for (const LinhaDoLog& e : DoNivel("ERRO")) {
      std::string linha = "[" + e.Remetente + "] " + e.Texto;
      for (char& c : linha)
        if (std::isdigit(static_cast<unsigned char>(c))) c = '#';
      erros.push_back(linha);
    }
    return erros;
  }
};

// How many times `trecho` occurs in `texto`.
inline int Ocorrencias(const std::string& texto, const std::string& trecho) {
  int total = 0;
  for (auto pos = texto.find(trecho); pos != std::string::npos; pos = texto.find(trecho, pos + 1)) ++total;
  return total;
}

constexpr std::string_view kInicioDaVerificacao = "Verificando se o sistema está on-line";

// Oriel's log cut into its status checks, in order; what came before the first is left out.
inline std::vector<Verificacao> VerificacoesDoLog(const std::string& log) {
  std::vector<Verificacao> verificacoes;
  for (LinhaDoLog& entrada : LinhasDoLog(log)) {
    if (entrada.Remetente == "TfrmPainel" && entrada.Texto == kInicioDaVerificacao) verificacoes.emplace_back();
    if (verificacoes.empty()) continue;
    verificacoes.back().Bytes += entrada.Bytes;
    verificacoes.back().Entradas.push_back(std::move(entrada));
  }
  return verificacoes;
}
