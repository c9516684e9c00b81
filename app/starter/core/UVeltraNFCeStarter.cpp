#include "UVeltraNFCeStarter.h"

#include <exception>
#include <utility>

#include "foundation/Util.LogArquivo.h"
#include "platform/Platform.Shell.h"

TVeltraNFCeStarter::TVeltraNFCeStarter(TLogArquivo& pLog, std::string pPastaAplicacao)
    : vLog(pLog), vPastaAplicacao(std::move(pPastaAplicacao)) {}

void TVeltraNFCeStarter::ServiceExecute(const TVeltraNFCeStarter*) {
  try {
    const std::string caminho = vPastaAplicacao + kNomeEmissor;
    vLog.Info(this, "Executando API: " + caminho);
    const platform::StartResult retorno = platform::StartProgramDetached(caminho);
    vLog.Info(this, "Enviado comando ShellExecute para o Windows. Retorno: " + std::to_string(retorno.shellResult));
  } catch (const std::exception& e) {
    vLog.Info(this, std::string("Erro ao executar API: ") + e.what());
  }
}
