#pragma once

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

// One entry of Oriel's log: "<time> <version> <thread> <level> : [<sender>] <text>", the text
// running on over the following lines until the next entry.
struct EntradaLog {
  std::string Nivel;      // "DEBUG", "INFO", "ALERTA", "ERRO"
  std::string Remetente;  // class name, or "*"
  std::string Texto;      // with its inner line breaks, without the final one
};

// The entries Oriel logged from the start of one status check to the start of the next.
struct Verificacao {
  std::vector<EntradaLog> Entradas;
  std::size_t Bytes = 0;  // of the log taken by these entries

  bool Tem(std::string_view remetente, std::string_view texto) const {
    return std::any_of(Entradas.begin(), Entradas.end(),
                       [&](const EntradaLog& e) { return e.Remetente == remetente && e.Texto == texto; });
  }

  // Entries of `nivel` from `remetente` whose text starts with `inicio`.
  std::size_t Conta(std::string_view nivel, std::string_view remetente, std::string_view inicio) const {
    return static_cast<std::size_t>(std::count_if(Entradas.begin(), Entradas.end(), [&](const EntradaLog& e) {
      return e.Nivel == nivel && e.Remetente == remetente && e.Texto.starts_with(inicio);
    }));
  }

  std::vector<EntradaLog> DoNivel(std::string_view nivel) const {
    std::vector<EntradaLog> achadas;
    for (const EntradaLog& e : Entradas)
      if (e.Nivel == nivel) achadas.push_back(e);
    return achadas;
  }

  // The ERRO entries as "[sender] text" with every digit as '#', so that two checks failing the
  // same way compare equal although a measured time or a port differs.
  std::vector<std::string> ErrosSemNumeros() const {
    std::vector<std::string> erros;
    for (const EntradaLog& e : DoNivel("ERRO")) {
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

inline std::vector<EntradaLog> EntradasDoLog(const std::string& log, std::vector<std::size_t>* tamanhos = nullptr) {
  static const std::regex inicio(
      R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d .* [0-9A-F]{8} (DEBUG |INFO  |ALERTA|ERRO  ) : \[)");
  std::vector<EntradaLog> entradas;
  std::size_t pos = 0;
  while (pos < log.size()) {
    std::size_t fim = log.find('\n', pos);
    fim = fim == std::string::npos ? log.size() : fim + 1;
    std::string linha = log.substr(pos, fim - pos);
    std::smatch achado;
    const std::string cabeca = linha.substr(0, 160);
    if (std::regex_search(cabeca, achado, inicio)) {
      EntradaLog entrada;
      entrada.Nivel = achado[1].str();
      entrada.Nivel.erase(entrada.Nivel.find_last_not_of(' ') + 1);
      const std::size_t fecha = linha.find("] ", achado.length());
      const std::string remetente = linha.substr(achado.length(), fecha - achado.length());
      entrada.Remetente = remetente.substr(0, remetente.find_last_not_of(' ') + 1);
      entrada.Texto = linha.substr(fecha + 2);
      entradas.push_back(std::move(entrada));
      if (tamanhos) tamanhos->push_back(0);
    } else if (!entradas.empty()) {
      entradas.back().Texto += linha;
    }
    if (tamanhos && !tamanhos->empty()) tamanhos->back() += linha.size();
    pos = fim;
  }
  for (EntradaLog& e : entradas)
    while (!e.Texto.empty() && (e.Texto.back() == '\n' || e.Texto.back() == '\r')) e.Texto.pop_back();
  return entradas;
}

// Oriel's log cut into its status checks, in order; what came before the first is left out.
inline std::vector<Verificacao> VerificacoesDoLog(const std::string& log) {
  std::vector<std::size_t> tamanhos;
  const std::vector<EntradaLog> entradas = EntradasDoLog(log, &tamanhos);
  std::vector<Verificacao> verificacoes;
  for (std::size_t i = 0; i < entradas.size(); ++i) {
    if (entradas[i].Remetente == "TfrmPainel" && entradas[i].Texto == kInicioDaVerificacao) verificacoes.emplace_back();
    if (verificacoes.empty()) continue;
    verificacoes.back().Entradas.push_back(entradas[i]);
    verificacoes.back().Bytes += tamanhos[i];
  }
  return verificacoes;
}
