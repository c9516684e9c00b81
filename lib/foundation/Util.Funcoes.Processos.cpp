#include "foundation/Util.Funcoes.Processos.h"

#include "platform/Platform.Processes.h"

int TFuncoesProcessos::QuantidaProcessoRodando(std::string_view pNome) const {
  return platform::CountProcessesNamed(pNome);
}
