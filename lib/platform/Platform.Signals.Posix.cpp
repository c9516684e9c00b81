#include "platform/Platform.Signals.h"

#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace platform {
namespace {

// The handler may only write to a pipe; the watcher's thread reads the other end. A zero byte
// asks that thread to stop.
int canalSinal[2] = {-1, -1};
constexpr char kParar = 0;

void AoReceberSinal(int sinal) {
  const char byte = static_cast<char>(sinal);
  [[maybe_unused]] const auto escrito = ::write(canalSinal[1], &byte, 1);
}

std::string_view NomeDoSinal(int sinal) { return sinal == SIGTERM ? "SIGTERM" : "SIGINT"; }

}  // namespace

struct ShutdownSignalWatcher::State {
  std::thread vEspera;
};

ShutdownSignalWatcher::ShutdownSignalWatcher(Callback aoPedir) {
  if (::pipe2(canalSinal, O_CLOEXEC) != 0) return;
  vState = std::make_unique<State>();
  vState->vEspera = std::thread([aoPedir = std::move(aoPedir)] {
    char lido = kParar;
    while (::read(canalSinal[0], &lido, 1) == 1 && lido != kParar) aoPedir(NomeDoSinal(lido));
  });
  struct sigaction acao {};
  acao.sa_handler = &AoReceberSinal;
  sigemptyset(&acao.sa_mask);
  acao.sa_flags = SA_RESTART;  // other threads' calls go on as if nothing happened
  sigaction(SIGINT, &acao, nullptr);
  sigaction(SIGTERM, &acao, nullptr);
}

ShutdownSignalWatcher::~ShutdownSignalWatcher() {
  if (!vState) return;
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  [[maybe_unused]] const auto escrito = ::write(canalSinal[1], &kParar, 1);
  vState->vEspera.join();
  ::close(canalSinal[0]);
  ::close(canalSinal[1]);
  canalSinal[0] = canalSinal[1] = -1;
}

bool ShutdownSignalWatcher::Watching() const { return vState != nullptr; }

void IgnoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace platform
