#pragma once

#include <chrono>
#include <thread>

// Polls `condicao` every 50 ms until it holds or `limite` passes; true when it held.
template <class Condicao>
bool EsperaAte(Condicao&& condicao, std::chrono::milliseconds limite) {
  const auto prazo = std::chrono::steady_clock::now() + limite;
  for (;;) {
    if (condicao()) return true;
    if (std::chrono::steady_clock::now() >= prazo) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}
