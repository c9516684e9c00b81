/*
 * Runs workers' actions on the dispatcher's own thread, counting calls in flight under a mutex so
 * that closing can wait for them.
 */
#include "Runtime.UiDispatcher.Qt.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

TUiDispatcherQt::TUiDispatcherQt(QObject* pai) : QObject(pai) {}

TUiDispatcherQt::~TUiDispatcherQt() { Encerra(); }

void TUiDispatcherQt::Executa(std::function<void()> pAcao) {
  if (QThread::currentThread() == thread()) {
    pAcao();
    return;
  }
  {
    std::lock_guard trava(vMutex);
    if (vEncerrado) return;
    // Counted under the lock that checked vEncerrado, so Encerra can't miss an accepted call.
    ++vPendentes;
  }
  QMetaObject::invokeMethod(
      this, [&pAcao] { pAcao(); }, Qt::BlockingQueuedConnection);
  std::lock_guard trava(vMutex);
  --vPendentes;
}

void TUiDispatcherQt::Encerra() {
  {
    std::lock_guard trava(vMutex);
    vEncerrado = true;
  }
  for (;;) {
    {
      std::lock_guard trava(vMutex);
      if (vPendentes == 0) return;
    }
    // Repeated because a counted worker may not have posted its call yet.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    QThread::yieldCurrentThread();
  }
}
