#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include "Fiscald.Log.h"

// Ends the server cleanly on SIGTERM or SIGINT (a service manager stopping it, Ctrl+C), as the
// finalize request does. Create it before any other thread: the signals are blocked for the whole
// process and taken by one thread of its own, so no handler runs inside the server's code.
class TEncerramentoPorSinal {
 public:
  TEncerramentoPorSinal(TLogFiscald& log, std::function<void()> encerra);
  ~TEncerramentoPorSinal();

  TEncerramentoPorSinal(const TEncerramentoPorSinal&) = delete;
  TEncerramentoPorSinal& operator=(const TEncerramentoPorSinal&) = delete;

 private:
  std::atomic<bool> vDesligando{false};
  std::thread vEspera;
};
