/*
 * Carries an event over to the UI thread and shows it there, by the desktop service or, when that
 * returns false, as a tray balloon.
 */
#include "View.Notificador.Qt.h"

#include <QSystemTrayIcon>

TNotificadorQt::TNotificadorQt(std::function<QSystemTrayIcon*()> pBandeja, QObject* pai)
    : QObject(pai), vBandeja(std::move(pBandeja)) {}

void TNotificadorQt::Notifica(const TEventoOriel& pEvento) {
  // The event is captured by copy, since the caller's reference may be gone when the queued call
  // runs.
  QMetaObject::invokeMethod(
      this, [this, pEvento] { Mostra(pEvento); }, Qt::QueuedConnection);
}

void TNotificadorQt::Mostra(const TEventoOriel& pEvento) {
  if (NotificaPeloServicoDoDesktop(pEvento)) return;
  QSystemTrayIcon* bandeja = vBandeja();
  if (!bandeja || !bandeja->isVisible()) return;  // nowhere to show it; the history keeps it
  bandeja->showMessage(QString::fromStdString(pEvento.Titulo), QString::fromStdString(pEvento.Corpo()),
                       pEvento.Grave ? QSystemTrayIcon::Warning : QSystemTrayIcon::Information);
}
