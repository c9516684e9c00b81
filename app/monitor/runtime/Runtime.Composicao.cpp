#include "Runtime.Composicao.h"

#include "platform/Platform.Paths.h"
#include "platform/Platform.Processes.h"
#include "platform/Platform.Shell.h"
#include "update/WebServiceIntegrador1.h"

namespace {

TFabricaProxyVersao FabricaProxy(const TImplantacao::Atualizacao& pAtualizacao) {
  return [namespaces = TOpcoesServicoVersao{pAtualizacao.NamespaceServico, pAtualizacao.NamespaceModelo}](
             bool pUsaWSDL, const std::string& pEndereco) {
    return CriaProxyWebServiceIntegrador(pUsaWSDL, pEndereco, namespaces);
  };
}

}  // namespace

TServicosOriel::TServicosOriel(TLogArquivo& pLog, const std::filesystem::path& pPasta)
    : vLog(pLog),
      vPasta(pPasta),
      vImplantacao(TImplantacao::Carrega(pPasta / kNomeArquivoImplantacao)),
      vFuncoes(TFuncoes::get()),
      vApi(vImplantacao.API, SystemClock(), pLog),
      vApiEmissor(vApi),
      vRecursos(pPasta),
      vAtualizacao({vImplantacao.ATUALIZACAO.Wsdl, vImplantacao.ATUALIZACAO.Download},
                   OpcoesDownloadDaImplantacao(vImplantacao.ATUALIZACAO), FabricaProxy(vImplantacao.ATUALIZACAO),
                   vRecursos, pPasta.string(), pLog) {
  vAtualizacao.AvisaSeSemAssinatura();
}

TAmbientePainel TServicosOriel::AmbientePainel() {
  TAmbientePainel ambiente;
  ambiente.Emissor.PastaAplicacao = vPasta;
  ambiente.Emissor.Relogio = &SystemClock();
  ambiente.Emissor.Api = &vApiEmissor;
  ambiente.Emissor.Log = &vLog;
  ambiente.Emissor.ContaProcessos = [this](std::string_view pNome) { return vFuncoes.QuantidaProcessoRodando(pNome); };
  ambiente.Emissor.IniciaPrograma = [](const std::string& pPrograma) {
    return platform::StartProgramDetached(pPrograma);
  };
  ambiente.AbreDocumento = [](const std::string& pDocumento) { return platform::OpenWithDefaultHandler(pDocumento); };
  ambiente.Emissor.ArquivoFinalizaEmissor = vImplantacao.MONITOR.ArquivoFinalizaEmissor;
  ambiente.Ciclo.Atualizacao = &vAtualizacao;
  ambiente.Ciclo.Restauracao = &vAtualizacao;
  ambiente.Ciclo.ExecutavelMonitor = platform::ExecutablePath();
  ambiente.Ciclo.IniciaProgramaComArgumentos = [](const std::string& pPrograma,
                                                  const std::vector<std::string>& pArgumentos) {
    return platform::StartProgramDetached(pPrograma, pArgumentos);
  };
  return ambiente;
}

TAmbienteInicializacao AmbienteInicializacao(TLogArquivo& pLog) {
  return {platform::ExecutablePath(),
          [](std::string_view pNome) { return TFuncoes::get().QuantidaProcessoRodando(pNome); }, &pLog};
}
