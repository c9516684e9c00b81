#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

class TLogArquivo;

// The worker threads of a controller. Each task runs on a thread of its own; finished threads are
// joined as new ones start, and AguardaTodas joins the rest, also tasks started meanwhile by other
// tasks. An error escaping a task is written to the log instead of ending the process.
class TTarefas {
 public:
  explicit TTarefas(TLogArquivo& pLog) : vLog(pLog) {}
  ~TTarefas();
  TTarefas(const TTarefas&) = delete;
  TTarefas& operator=(const TTarefas&) = delete;

  void Inicia(std::function<void()> pTarefa);
  void AguardaTodas();

 private:
  struct Tarefa {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> terminou;
  };
  void JuntaTerminadas();

  TLogArquivo& vLog;
  std::mutex vMutex;
  std::list<Tarefa> vTarefas;
};
