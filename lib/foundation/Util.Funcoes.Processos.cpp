#include "Util.Funcoes.Processos.h"

#include "Platform.Processes.h"

int TFuncoesProcessos::QuantidaProcessoRodando(std::string_view pNome) const {
  return platform::CountProcessesNamed(pNome);
}
