#pragma once

// Repeated side-by-side rounds of a benchmark against its peer: each figure is reported as the
// median of the rounds with its spread (lowest-highest), so that one noisy round on a shared
// machine neither flatters nor condemns either side.
#include <algorithm>
#include <cstdio>
#include <vector>

class Rodadas {
 public:
  void Acrescenta(double valor) { vValores.push_back(valor); }

  double Mediana() const {
    std::vector<double> ordenados = vValores;
    std::sort(ordenados.begin(), ordenados.end());
    const auto n = ordenados.size();
    if (n == 0) return 0;
    return n % 2 ? ordenados[n / 2] : (ordenados[n / 2 - 1] + ordenados[n / 2]) / 2;
  }
  double Menor() const { return vValores.empty() ? 0 : *std::min_element(vValores.begin(), vValores.end()); }
  double Maior() const { return vValores.empty() ? 0 : *std::max_element(vValores.begin(), vValores.end()); }

  // "1.23 (1.10-1.31)"
  void Imprime(const char* formato = "%.2f") const {
    std::printf(formato, Mediana());
    std::printf(" (");
    std::printf(formato, Menor());
    std::printf("-");
    std::printf(formato, Maior());
    std::printf(")");
  }

 private:
  std::vector<double> vValores;
};
