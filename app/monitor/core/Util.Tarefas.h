#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

// The worker threads of a controller. Each task runs on a thread of its own; finished threads are
// joined as new ones start, and AguardaTodas joins the rest, also tasks started meanwhile by other
// tasks. An error escaping a task is written to the log instead of ending the process.
class TTarefas {
 public:
  TTarefas() = default;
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

  std::mutex vMutex;
  std::list<Tarefa> vTarefas;
};
