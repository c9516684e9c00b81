#pragma once

#include <QObject>
#include <functional>

#include "Interface.Notificador.h"

class QSystemTrayIcon;

// The desktop's own notifications: the freedesktop service over D-Bus, or the notification
// area's balloons where that service is missing (and on Windows). Events from any thread are
// shown on the UI thread, without making their thread wait.
class TNotificadorQt : public QObject, public INotificador {
  Q_OBJECT
 public:
  // `pBandeja` gives the tray icon for the balloons; it may give none while there is no tray.
  explicit TNotificadorQt(std::function<QSystemTrayIcon*()> pBandeja, QObject* pai = nullptr);

  void Notifica(const TEventoOriel& pEvento) override;

 private:
  void Mostra(const TEventoOriel& pEvento);

  std::function<QSystemTrayIcon*()> vBandeja;
};

// Shows the event through the desktop's notification service; false where there is none.
bool NotificaPeloServicoDoDesktop(const TEventoOriel& pEvento);
