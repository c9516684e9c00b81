#pragma once

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// One sample of Prometheus's text format: its series' name, labels and value.
struct AmostraMetrica {
  std::string Nome;
  std::map<std::string, std::string> Rotulos;
  double Valor = 0;
};

// The samples of a text in Prometheus's format; comment lines are skipped. Label values hold no
// escaped quote in these tests.
inline std::vector<AmostraMetrica> LeAmostras(const std::string& pTexto) {
  std::vector<AmostraMetrica> amostras;
  std::istringstream linhas(pTexto);
  std::string linha;
  while (std::getline(linhas, linha)) {
    if (linha.empty() || linha.front() == '#') continue;
    AmostraMetrica amostra;
    std::size_t pos = linha.find_first_of("{ ");
    amostra.Nome = linha.substr(0, pos);
    if (linha[pos] == '{') {
      ++pos;
      while (linha[pos] != '}') {
        const std::size_t igual = linha.find('=', pos);
        const std::size_t fimValor = linha.find('"', igual + 2);
        amostra.Rotulos[linha.substr(pos, igual - pos)] = linha.substr(igual + 2, fimValor - igual - 2);
        pos = fimValor + 1;
        if (linha[pos] == ',') ++pos;
      }
      ++pos;
    }
    amostra.Valor = std::stod(linha.substr(pos + 1));
    amostras.push_back(amostra);
  }
  return amostras;
}

// The value of the one sample of that name holding those labels (others may be there too); none
// when there is none.
inline std::optional<double> ValorDe(const std::string& pTexto, const std::string& pNome,
                                     const std::map<std::string, std::string>& pRotulos = {}) {
  std::optional<double> valor;
  for (const AmostraMetrica& amostra : LeAmostras(pTexto)) {
    if (amostra.Nome != pNome) continue;
    bool todos = true;
    for (const auto& [rotulo, texto] : pRotulos) {
      const auto achado = amostra.Rotulos.find(rotulo);
      todos = todos && achado != amostra.Rotulos.end() && achado->second == texto;
    }
    if (!todos) continue;
    if (valor) throw std::runtime_error("more than one sample of " + pNome);
    valor = amostra.Valor;
  }
  return valor;
}
