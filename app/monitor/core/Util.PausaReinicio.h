#pragma once

#include <chrono>
#include <mutex>
#include <optional>

#include "foundation/Util.Clock.h"
#include "foundation/Util.LogArquivo.h"

// How often the status checks may start an issuer that keeps failing (its port held by another
// program, a start that exits at once): again and again every 20 seconds did nothing but fill the
// log. A start that was not followed by an answer before the next one doubles the pause before
// the next start, from 20 seconds up to 5 minutes, with one ERRO line each time it grows; an
// answer brings it back to none. Measured on the monotonic clock. Safe to call from any thread.
class TPausaReinicio {
 public:
  static constexpr std::chrono::milliseconds kPrimeiraPausa{20000};
  static constexpr std::chrono::milliseconds kPausaMaxima{300000};

  TPausaReinicio(Clock& pRelogio, TLogArquivo& pLog, LogSender pRemetente);

  // True when the pause since the last automatic start has passed.
  bool PodeIniciar() const;
  // An automatic start is being made now.
  void Iniciando();
  // The issuer answered a status check.
  void Respondeu();

  std::chrono::milliseconds Pausa() const;

 private:
  Clock& vRelogio;
  TLogArquivo& vLog;
  LogSender vRemetente;
  mutable std::mutex vMutex;
  std::optional<Clock::MonotonicTime> vUltimoInicio;  // a start not yet followed by an answer
  std::chrono::milliseconds vPausa{0};
};
