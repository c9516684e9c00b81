#pragma once

#include <string_view>

// Processes of the machine.
class TFuncoesProcessos {
 public:
  // Running processes whose executable file name equals `pNome` (letters a-z without regard to
  // case; a name with a folder never matches); 0 when the processes cannot be listed.
  int QuantidaProcessoRodando(std::string_view pNome) const;
};
