/*
 * Runs tasks on threads of their own and keeps each thread beside a flag that tells when its task
 * has ended. Threads are always joined outside the lock, so a task that starts another one cannot
 * deadlock with a joining caller.
 */
#include "Util.Tarefas.h"

#include <atomic>
#include <exception>

#include "foundation/Util.LogArquivo.h"

TTarefas::TTarefas(TLogArquivo& pLog, IniciaThread pIniciaThread)
    : vLog(pLog), vIniciaThread(std::move(pIniciaThread)) {
  if (!vIniciaThread) vIniciaThread = [](std::function<void()> pCorpo) { return std::thread(std::move(pCorpo)); };
}

TTarefas::~TTarefas() { AguardaTodas(); }

bool TTarefas::Inicia(std::function<void()> pTarefa) {
  JuntaTerminadas();
  // Shared by the thread and the list entry, since the task may end before its entry is in the
  // list.
  auto terminou = std::make_shared<std::atomic<bool>>(false);
  std::thread thread;
  try {
    thread = vIniciaThread([this, tarefa = std::move(pTarefa), terminou] {
      try {
        tarefa();
      } catch (const std::exception& e) {
        vLog.Erro("TTarefas", e.what());
      } catch (...) {
        vLog.Erro("TTarefas", "Erro desconhecido em uma tarefa.");
      }
      terminou->store(true);
    });
  } catch (const std::exception& e) {
    vLog.Erro("TTarefas", std::string("Não foi possível iniciar uma tarefa: ") + e.what());
    return false;
  }
  std::lock_guard lock(vMutex);
  vTarefas.push_back(Tarefa{std::move(thread), std::move(terminou)});
  return true;
}

void TTarefas::JuntaTerminadas() {
  std::list<Tarefa> terminadas;
  {
    std::lock_guard lock(vMutex);
    for (auto it = vTarefas.begin(); it != vTarefas.end();) {
      // Advanced before the splice, which carries the element and its iterator over to the other
      // list.
      auto atual = it++;
      if (atual->terminou->load()) terminadas.splice(terminadas.end(), vTarefas, atual);
    }
  }
  for (auto& t : terminadas) t.thread.join();
}

void TTarefas::AguardaTodas() {
  // Tasks being joined may start new ones, so the list is looked at again until it is empty. A
  // task must not call this, as it could join its own thread.
  for (;;) {
    std::list<Tarefa> pendentes;
    {
      std::lock_guard lock(vMutex);
      if (vTarefas.empty()) return;
      pendentes.swap(vTarefas);
    }
    for (auto& t : pendentes) t.thread.join();
  }
}
