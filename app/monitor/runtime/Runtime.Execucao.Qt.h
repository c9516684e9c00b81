#pragma once

#include <functional>

#include "platform/Platform.Signals.h"

class TServicosOriel;
class TfrmPainel;
class TTemporizadoresPainel;
class TUiDispatcherQt;

// Ends the event loop in order when the process is asked to end, so every queued log line and
// the log's closing line still reach the file. Lives as long as the event loop may run.
platform::ShutdownSignalWatcher EncerraPorSinal();

// Runs the panel's life: creation, `pAposCriar`, the event loop, then an orderly end in which no
// worker can stay blocked on the loop that no longer runs.
void ExecutaPainel(TfrmPainel& pPainel, TTemporizadoresPainel& pTemporizadores, TUiDispatcherQt& pUi,
                   const std::function<void()>& pAposCriar);

// Oriel without any display: the panel's checks, starts and stop requests run all the same, no
// box is shown, and one line on standard error says so and where the log is.
void ExecutaSemTela(TServicosOriel& pServicos);
