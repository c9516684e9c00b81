/*
 * Turns terminal echo off for the object's lifetime; the destructor puts back the local flags the
 * constructor saved.
 */
#include "platform/Platform.Terminal.h"

#include <termios.h>
#include <unistd.h>

namespace platform {

TerminalSemEco::TerminalSemEco() {
  termios modo{};
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &modo) != 0) return;
  vModoAnterior = static_cast<unsigned>(modo.c_lflag);
  modo.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  vRestaurar = tcsetattr(STDIN_FILENO, TCSAFLUSH, &modo) == 0;
}

TerminalSemEco::~TerminalSemEco() {
  termios modo{};
  if (!vRestaurar || tcgetattr(STDIN_FILENO, &modo) != 0) return;
  // Only the local flags go back; other modes changed meanwhile stay.
  modo.c_lflag = static_cast<tcflag_t>(vModoAnterior);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &modo);
}

}  // namespace platform
