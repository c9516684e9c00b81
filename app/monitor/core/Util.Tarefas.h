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
  // Starts a thread running the function; throws std::system_error when the system refuses.
  using IniciaThread = std::function<std::thread(std::function<void()>)>;

  // An empty `pIniciaThread` starts std::thread.
  explicit TTarefas(TLogArquivo& pLog, IniciaThread pIniciaThread = {});
  ~TTarefas();
  TTarefas(const TTarefas&) = delete;
  TTarefas& operator=(const TTarefas&) = delete;

  // False, with an ERRO line, when no thread could be started for the task: callers run in event
  // handlers, where an escaping error would end the process.
  bool Inicia(std::function<void()> pTarefa);
  void AguardaTodas();

 private:
  struct Tarefa {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> terminou;
  };
  void JuntaTerminadas();

  TLogArquivo& vLog;
  IniciaThread vIniciaThread;
  std::mutex vMutex;
  std::list<Tarefa> vTarefas;
};
