/*
 * Takes the place of the message box backend in tests. The constructor registers the object with
 * TMessageUtil and the destructor registers null, so it must live as long as the code that shows
 * boxes. Exibe stores each box under the mutex and returns the set answer, yes by default.
 */
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "uMessageUtil.h"

// Records the boxes instead of showing them, answering questions as told; installed for the
// lifetime of the object.
class CaixasDeMensagem : public IMessageBackend {
 public:
  struct Caixa {
    TTipoMensagem Tipo;
    std::string Texto;
    TBotaoMensagem BotaoPadrao;
  };

  CaixasDeMensagem() { TMessageUtil::InstalaBackend(this); }
  ~CaixasDeMensagem() override { TMessageUtil::InstalaBackend(nullptr); }

  bool Exibe(TTipoMensagem pTipo, const std::string& pTexto, TBotaoMensagem pBotaoPadrao) override {
    std::lock_guard lock(vMutex);
    vCaixas.push_back({pTipo, pTexto, pBotaoPadrao});
    return vResposta;
  }

  void Responde(bool pSim) { vResposta = pSim; }

  std::vector<Caixa> Caixas() const {
    std::lock_guard lock(vMutex);
    return vCaixas;
  }

  std::vector<std::string> Textos() const {
    std::vector<std::string> textos;
    // Caixas() locks and returns a copy, so the loop walks a snapshot and holds no lock.
    for (const auto& c : Caixas()) textos.push_back(c.Texto);
    return textos;
  }

 private:
  mutable std::mutex vMutex;
  std::vector<Caixa> vCaixas;
  bool vResposta = true;
};
