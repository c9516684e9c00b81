#pragma once

#include "Util.Aplicacao.h"

// Ends the Qt event loop, with or without a window; the program exits afterwards.
class TAplicacaoQt : public IAplicacao {
 public:
  void Terminate() override;
};
