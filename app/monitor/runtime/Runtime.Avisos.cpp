#include "Runtime.Avisos.h"

#include "Runtime.Composicao.h"
#include "foundation/Util.GlobalVAR.h"
#include "foundation/Util.LogArquivo.h"

TAvisosDaExecucao::TAvisosDaExecucao(TServicosOriel& pServicos, INotificador* pNotificador)
    : vHistorico(std::filesystem::path(pServicos.Log().NomeLog()).parent_path(), SystemClock()),
      vAvisos(pNotificador, vHistorico, SystemClock()) {
  pServicos.Ouvintes().Adiciona(vAvisos);
  vAvisos.OrielIniciado(VersaoSistema);
}

TAvisosDaExecucao::~TAvisosDaExecucao() { vAvisos.OrielEncerrado(); }
