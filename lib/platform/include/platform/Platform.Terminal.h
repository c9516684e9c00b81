#pragma once

namespace platform {

// While it lives, what is typed on the terminal of standard input is not shown (for passwords).
// Does nothing when standard input is not a terminal.
class TerminalSemEco {
 public:
  TerminalSemEco();
  ~TerminalSemEco();
  TerminalSemEco(const TerminalSemEco&) = delete;
  TerminalSemEco& operator=(const TerminalSemEco&) = delete;

 private:
  bool vRestaurar = false;
  unsigned vModoAnterior = 0;
};

}  // namespace platform
