#include "Fiscald.Sinais.h"

#include <csignal>
#include <pthread.h>

namespace {

sigset_t SinaisDeEncerramento() {
  sigset_t sinais;
  sigemptyset(&sinais);
  sigaddset(&sinais, SIGTERM);
  sigaddset(&sinais, SIGINT);
  return sinais;
}

}  // namespace

TEncerramentoPorSinal::TEncerramentoPorSinal(TLogFiscald& log, std::function<void()> encerra) {
  const sigset_t sinais = SinaisDeEncerramento();
  pthread_sigmask(SIG_BLOCK, &sinais, nullptr);
  vEspera = std::thread([this, &log, encerra = std::move(encerra), sinais] {
    int sinal = 0;
    sigwait(&sinais, &sinal);
    if (vDesligando) return;  // woken by the destructor: the server has already ended
    log.Info(std::string("Sinal ") + (sinal == SIGTERM ? "SIGTERM" : "SIGINT") + " recebido: o servidor será encerrado.");
    encerra();
  });
}

TEncerramentoPorSinal::~TEncerramentoPorSinal() {
  vDesligando = true;
  pthread_kill(vEspera.native_handle(), SIGTERM);  // blocked, so it only wakes the waiting thread
  vEspera.join();
}
