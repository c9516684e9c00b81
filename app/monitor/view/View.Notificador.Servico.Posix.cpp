// The freedesktop notification service on the session bus.
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QVariantMap>

#include "View.Notificador.Qt.h"

namespace {

// Limits the wait for the Notify reply, which blocks the UI thread, where Mostra runs.
constexpr int kTempoLimiteMs = 2000;
constexpr unsigned char kUrgenciaNormal = 1;
constexpr unsigned char kUrgenciaCritica = 2;

}  // namespace

bool NotificaPeloServicoDoDesktop(const TEventoOriel& pEvento) {
  QDBusConnection sessao = QDBusConnection::sessionBus();
  if (!sessao.isConnected()) return false;
  QDBusInterface servico(QStringLiteral("org.freedesktop.Notifications"),
                         QStringLiteral("/org/freedesktop/Notifications"),
                         QStringLiteral("org.freedesktop.Notifications"), sessao);
  if (!servico.isValid()) return false;
  servico.setTimeout(kTempoLimiteMs);
  QVariantMap dicas;
  // The specification wants this hint as a byte; a plain int would travel as a 32-bit integer.
  dicas.insert(QStringLiteral("urgency"),
               QVariant::fromValue<unsigned char>(pEvento.Grave ? kUrgenciaCritica : kUrgenciaNormal));
  dicas.insert(QStringLiteral("desktop-entry"), QStringLiteral("oriel"));
  // Order and types must match the Notify signature: 0u replaces no earlier notification, and -1
  // leaves the display time to the service.
  const QDBusReply<unsigned int> resposta = servico.call(
      QStringLiteral("Notify"), QStringLiteral("Oriel"), 0u, QString(), QString::fromStdString(pEvento.Titulo),
      QString::fromStdString(pEvento.Corpo()), QStringList(), dicas, -1);
  // An error or a timeout counts as not shown, so the caller falls back to the balloon.
  return resposta.isValid();
}
