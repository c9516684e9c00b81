#pragma once

#include "Model.EventosOriel.h"

// Shows an event to the operator: the desktop's notification, or the tray's balloon where there
// is none. Called on any thread.
class INotificador {
 public:
  virtual ~INotificador() = default;
  virtual void Notifica(const TEventoOriel& pEvento) = 0;
};
