/*
 * Keeps the event history in the log's folder and reports the run's start once the notices are
 * attached to the observers, its end before they are destroyed.
 */
#include "Runtime.Avisos.h"

#include "Runtime.Composicao.h"
#include "foundation/Util.GlobalVAR.h"
#include "foundation/Util.LogArquivo.h"
#include "platform/Platform.Paths.h"

TAvisosDaExecucao::TAvisosDaExecucao(TServicosOriel& pServicos, INotificador* pNotificador)
    : vHistorico(platform::PathFromUtf8(pServicos.Log().NomeLog()).parent_path(), SystemClock()),
      vAvisos(pNotificador, vHistorico, SystemClock()) {
  pServicos.Ouvintes().Adiciona(vAvisos);
  vAvisos.OrielIniciado(VersaoSistema);
}

TAvisosDaExecucao::~TAvisosDaExecucao() { vAvisos.OrielEncerrado(); }
