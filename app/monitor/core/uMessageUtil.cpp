/*
 * Sends every box through Mostra to the one installed back end. Alerts, errors and information
 * always return true, and only a question passes on the operator's answer.
 */
#include "uMessageUtil.h"

#include <atomic>

namespace {
// Atomic, so that installing or removing the back end does not race with a thread about to show a
// box.
std::atomic<IMessageBackend*> backendInstalado{nullptr};
}

void TMessageUtil::InstalaBackend(IMessageBackend* pBackend) { backendInstalado.store(pBackend); }

bool TMessageUtil::Mostra(TTipoMensagem pTipo, const std::string& pTexto, TBotaoMensagem pBotaoPadrao,
                          TComponenteFoco* pComponenteFoco) {
  // Loaded once, so the check and the call below use the same back end.
  IMessageBackend* backend = backendInstalado.load();
  if (!backend) return true;
  const bool resposta = backend->Exibe(pTipo, pTexto, pBotaoPadrao);
  // Done only after the box has returned. Without a back end the focus is not touched either.
  if (pComponenteFoco && pComponenteFoco->PodeReceberFoco()) pComponenteFoco->RecebeFoco();
  return resposta;
}

bool TMessageUtil::Alerta(const std::string& pAlerta, TComponenteFoco* pComponenteFoco) {
  Mostra(TTipoMensagem::Alerta, pAlerta, TBotaoMensagem::Sim, pComponenteFoco);
  return true;
}

bool TMessageUtil::Erro(const std::string& pErro, TComponenteFoco* pComponenteFoco) {
  Mostra(TTipoMensagem::Erro, pErro, TBotaoMensagem::Sim, pComponenteFoco);
  return true;
}

bool TMessageUtil::Informacao(const std::string& pInformacao, TComponenteFoco* pComponenteFoco) {
  Mostra(TTipoMensagem::Informacao, pInformacao, TBotaoMensagem::Sim, pComponenteFoco);
  return true;
}

bool TMessageUtil::Pergunta(const std::string& pPergunta, TComponenteFoco* pComponenteFoco,
                            TBotaoMensagem pBotaoFocado) {
  return Mostra(TTipoMensagem::Pergunta, pPergunta, pBotaoFocado, pComponenteFoco);
}

// Differs from the overload above only in the order of its arguments, for callers that name the
// default button but no control.
bool TMessageUtil::Pergunta(const std::string& pPergunta, TBotaoMensagem mbDefault, TComponenteFoco* pComponenteFoco) {
  return Mostra(TTipoMensagem::Pergunta, pPergunta, mbDefault, pComponenteFoco);
}
