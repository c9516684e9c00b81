#pragma once

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "Interface.Ouvinte.h"

// Records what the controllers tell their observer, on whatever thread they tell it; when
// `falha` is set, every event raises an error with that text after it was recorded.
class OuvinteGravador : public IOuvinteOriel {
 public:
  void StatusVerificado(const TVerificacaoStatus& pVerificacao) override {
    Grava([&] { verificacoes.push_back(pVerificacao); });
  }
  void EmissorIniciadoPeloOriel() override {
    Grava([&] { ++inicios; });
  }
  void AtualizacaoConcluida(const TAtualizacaoConcluida& pAtualizacao) override {
    Grava([&] { atualizacoes.push_back(pAtualizacao); });
  }

  std::vector<TVerificacaoStatus> Verificacoes() const {
    std::lock_guard trava(vMutex);
    return verificacoes;
  }
  int Inicios() const {
    std::lock_guard trava(vMutex);
    return inicios;
  }
  std::vector<TAtualizacaoConcluida> Atualizacoes() const {
    std::lock_guard trava(vMutex);
    return atualizacoes;
  }

  std::string falha;

 private:
  template <class F>
  void Grava(F pGrava) {
    std::lock_guard trava(vMutex);
    pGrava();
    if (!falha.empty()) throw std::runtime_error(falha);
  }

  mutable std::mutex vMutex;
  std::vector<TVerificacaoStatus> verificacoes;
  int inicios = 0;
  std::vector<TAtualizacaoConcluida> atualizacoes;
};
