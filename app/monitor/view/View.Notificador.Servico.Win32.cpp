#include "View.Notificador.Qt.h"

// Windows shows notifications as the notification area's balloons.
bool NotificaPeloServicoDoDesktop(const TEventoOriel&) { return false; }
