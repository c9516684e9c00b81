/*
 * Runs a single update cycle without a window: it builds the guard, the task runner and the cycle
 * from the environment it is given, and turns the outcome into an exit code.
 */
#include "Oriel.CicloUnico.h"

#include "Util.Configuracoes.h"
#include "Util.OuvintesOriel.h"

int RodaCicloUnico(TAmbientePainel pAmbiente) {
  // Log, Api and Relogio are dereferenced untested, so the caller must set them; only Ouvinte may
  // be null.
  TLogArquivo& log = *pAmbiente.Emissor.Log;
  TGuardaEmissor guarda(pAmbiente.Emissor, "TCicloAtualizacao");
  // Read once and captured by value, so the whole run uses the same address.
  const std::string endereco = TArquivoConfiguracoes(pAmbiente.Emissor.PastaAplicacao).Le().EnderecoAPI;
  TTarefas tarefas(log, pAmbiente.IniciaThread);
  TCicloAtualizacao ciclo(pAmbiente.Ciclo,
                          {.EnderecoAPI = [endereco] { return endereco; },
                           .ExecutarAPI = [&guarda] { guarda.Inicia(); },
                           .EncerraOriel = {}},
                          guarda, *pAmbiente.Emissor.Api, *pAmbiente.Emissor.Relogio, log, "TCicloAtualizacao", tarefas,
                          pAmbiente.Ouvinte ? *pAmbiente.Ouvinte : NenhumOuvinte());
  const bool rodou = ciclo.ExecutaCicloUnico();
  // Tasks may use the objects above, so they are waited for before those go out of scope.
  tarefas.AguardaTodas();
  return rodou ? 0 : 1;
}
