/*
 * Spaces out automatic starts of the issuer. The caller asks PodeIniciar, reports the start with
 * Iniciando and any answer with Respondeu; asking alone reserves nothing.
 */
#include "Util.PausaReinicio.h"

#include <algorithm>
#include <string>

TPausaReinicio::TPausaReinicio(Clock& pRelogio, TLogArquivo& pLog, LogSender pRemetente)
    : vRelogio(pRelogio), vLog(pLog), vRemetente(std::move(pRemetente)) {}

bool TPausaReinicio::PodeIniciar() const {
  std::lock_guard trava(vMutex);
  return !vUltimoInicio || vRelogio.ElapsedSince(*vUltimoInicio) >= vPausa;
}

void TPausaReinicio::Iniciando() {
  std::lock_guard trava(vMutex);
  // The first start after an answer adds no pause. Further unanswered starts set it to 20, 40, 80,
  // 160 and then 300 seconds, as 320 is capped; from there it neither grows nor logs again.
  if (vUltimoInicio && vPausa < kPausaMaxima) {
    vPausa = vPausa.count() == 0 ? kPrimeiraPausa : std::min(vPausa * 2, kPausaMaxima);
    vLog.Erro(vRemetente, "O Veltra NFC-e não respondeu depois de iniciado; a próxima tentativa de início será em " +
                              std::to_string(std::chrono::duration_cast<std::chrono::seconds>(vPausa).count()) +
                              " segundos.");
  }
  vUltimoInicio = vRelogio.Monotonic();
}

void TPausaReinicio::Respondeu() {
  std::lock_guard trava(vMutex);
  // An issuer that was never held back answers without a log line.
  if (vPausa.count() != 0)
    vLog.Info(vRemetente, "O Veltra NFC-e respondeu; as tentativas de início voltam ao intervalo normal.");
  vUltimoInicio.reset();
  vPausa = std::chrono::milliseconds{0};
}

std::chrono::milliseconds TPausaReinicio::Pausa() const {
  std::lock_guard trava(vMutex);
  return vPausa;
}
