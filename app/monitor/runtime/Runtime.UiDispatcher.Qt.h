#pragma once

#include <QObject>
#include <functional>
#include <mutex>

#include "Util.UiDispatcher.h"

// Hands a worker's change of the window to the UI thread with a blocking queued call; on the UI
// thread itself the change runs at once. Created on the UI thread.
class TUiDispatcherQt : public QObject, public UiDispatcher {
  Q_OBJECT
 public:
  explicit TUiDispatcherQt(QObject* pai = nullptr);
  ~TUiDispatcherQt() override;

  void Executa(std::function<void()> pAcao) override;

  // Called on the UI thread once its event loop has ended: changes already handed over are carried
  // out, later ones are dropped, so that no worker stays blocked on a loop that no longer runs.
  void Encerra();

 private:
  std::mutex vMutex;
  bool vEncerrado = false;
  int vPendentes = 0;
};
