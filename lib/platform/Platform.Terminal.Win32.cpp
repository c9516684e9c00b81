#include "platform/Platform.Terminal.h"

#include <windows.h>

namespace platform {

// GetConsoleMode fails when standard input is a file or a pipe: nothing to hide then.
TerminalSemEco::TerminalSemEco() {
  DWORD modo = 0;
  const HANDLE entrada = GetStdHandle(STD_INPUT_HANDLE);
  if (entrada == INVALID_HANDLE_VALUE || !entrada || !GetConsoleMode(entrada, &modo)) return;
  vModoAnterior = modo;
  vRestaurar = SetConsoleMode(entrada, modo & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) != 0;
}

TerminalSemEco::~TerminalSemEco() {
  if (vRestaurar) SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), vModoAnterior);
}

}  // namespace platform
