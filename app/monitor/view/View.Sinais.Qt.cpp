#include "View.Sinais.Qt.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
// The handler may only write to a pipe; the event loop reads the other end.
int canalSinal[2] = {-1, -1};
}  // namespace

TEncerramentoPorSinal::TEncerramentoPorSinal(QObject* pai) : QObject(pai) {
  if (::pipe2(canalSinal, O_CLOEXEC | O_NONBLOCK) != 0) return;
  vAviso = new QSocketNotifier(canalSinal[0], QSocketNotifier::Read, this);
  connect(vAviso, &QSocketNotifier::activated, this, [] {
    char lido;
    while (::read(canalSinal[0], &lido, 1) > 0) {
    }
    QCoreApplication::exit(0);  // quit would ask the windows, which never close
  });
  struct sigaction acao {};
  acao.sa_handler = &TEncerramentoPorSinal::AoReceberSinal;
  sigemptyset(&acao.sa_mask);
  acao.sa_flags = SA_RESTART;
  sigaction(SIGINT, &acao, nullptr);
  sigaction(SIGTERM, &acao, nullptr);
}

TEncerramentoPorSinal::~TEncerramentoPorSinal() {
  if (!vAviso) return;
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  ::close(canalSinal[0]);
  ::close(canalSinal[1]);
  canalSinal[0] = canalSinal[1] = -1;
}

void TEncerramentoPorSinal::AoReceberSinal(int) {
  const char byte = 1;
  [[maybe_unused]] const auto escrito = ::write(canalSinal[1], &byte, 1);
}
