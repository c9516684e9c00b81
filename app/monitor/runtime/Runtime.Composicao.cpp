/*
 * Builds Oriel's services from the deployment settings and turns them into the surroundings that
 * the panel works with. These are mostly pointers into the services object and functions over
 * platform calls, so that object must outlive whatever uses them. The functions at the end need no
 * services object: they ask the platform directly to set up the log's folder, the service mode and
 * the start-up.
 */
#include "Runtime.Composicao.h"

#include "Oriel.ModoServico.Decisao.h"

#include "foundation/Util.GlobalVAR.h"
#include "issuerapi/Model.NFCEApi.h"
#include "platform/Platform.Machine.h"
#include "platform/Platform.Owners.h"
#include "platform/Platform.Paths.h"
#include "platform/Platform.ProcessControl.h"
#include "platform/Platform.Processes.h"
#include "platform/Platform.Services.h"
#include "platform/Platform.Shell.h"
#include "update/WebServiceIntegrador1.h"

namespace {

TFabricaProxyVersao FabricaProxy(const TImplantacao::Atualizacao& pAtualizacao) {
  // The three options are copied into the function, so it can be called after pAtualizacao is
  // gone.
  return [opcoes = TOpcoesServicoVersao{pAtualizacao.NamespaceServico, pAtualizacao.NamespaceModelo,
                                        pAtualizacao.Limites.TamanhoMaximoResposta}](bool pUsaWSDL,
                                                                                     const std::string& pEndereco) {
    return CriaProxyWebServiceIntegrador(pUsaWSDL, pEndereco, opcoes);
  };
}

}  // namespace

// The members are built in the order the class declares them, not the order written here:
// vImplantacao must stay declared before vFuncoes, vApi and vAtualizacao, which read it, vApi
// before vApiEmissor, and vRecursos before vAtualizacao.
TServicosOriel::TServicosOriel(TLogArquivo& pLog, const std::filesystem::path& pPasta, TModoServico pModo,
                               bool pIniciadaPelaAtualizacao)
    : vLog(pLog),
      vPasta(pPasta),
      vModo(pModo),
      vIniciadaPelaAtualizacao(pIniciadaPelaAtualizacao),
      vImplantacao(TImplantacao::Carrega(ArquivoImplantacao(pPasta), pLog)),
      vFuncoes(vImplantacao.MONITOR.SiteInternet),
      vApi(vImplantacao.API, SystemClock(), pLog, true, platform::TrustedUsers(vImplantacao.MONITOR.UsuarioEmissor)),
      vApiEmissor(vApi),
      vRecursos(pPasta),
      vAtualizacao({vImplantacao.ATUALIZACAO.Wsdl, vImplantacao.ATUALIZACAO.Download},
                   OpcoesDownloadDaImplantacao(vImplantacao.ATUALIZACAO), FabricaProxy(vImplantacao.ATUALIZACAO),
                   vRecursos, platform::Utf8FromPath(pPasta), pLog) {
  vAtualizacao.AvisaSeSemAssinatura();
}

void TServicosOriel::PublicaMetricas(const std::string& pNomeArquivo) {
  TIdentidadeMetricas identidade;
  identidade.VersaoOriel = VersaoSistema;
  // Asks the issuer at each call and gives an empty text when there is no answer. It uses
  // vApiEmissor through this, so vMetricas is declared after that member and destroyed before it.
  identidade.VersaoEmissor = [this] {
    const auto informacoes = vApiEmissor.InformacoesSistema();
    return informacoes ? informacoes->versao() : std::string();
  };
  vMetricas = PublicacaoMetricasDaImplantacao(vImplantacao.MONITORAMENTO, pNomeArquivo, std::move(identidade),
                                              SystemClock(), vLog);
  // Without a folder or an address there is no publication, and so no observer to attach.
  if (vMetricas) vOuvintes.Adiciona(*vMetricas);
}

TAmbientePainel TServicosOriel::AmbientePainel() {
  TAmbientePainel ambiente;
  ambiente.Emissor.PastaAplicacao = vPasta;
  ambiente.Emissor.Relogio = &SystemClock();
  ambiente.Emissor.Api = &vApiEmissor;
  ambiente.Emissor.Log = &vLog;
  ambiente.Emissor.DonosConfiaveis = platform::TrustedUsers(vImplantacao.MONITOR.UsuarioEmissor);
  // The owners are copied from the field set just above, so that assignment must come first.
  ambiente.Emissor.ContaProcessos = [this, donos = ambiente.Emissor.DonosConfiaveis](std::string_view pNome) {
    return vFuncoes.QuantidaProcessoRodando(pNome, donos);
  };
  // Gets both ways of starting, the system service and the program in the folder, along with the
  // mode to choose by.
  ambiente.Emissor.IniciaPrograma = IniciadorDoEmissor(
      vModo,
      [](const std::string& pServico, std::string& pMotivo) { return platform::StartService(pServico, &pMotivo); },
      IniciaEmissorDaPasta);
  ambiente.Ouvinte = &vOuvintes;
  ambiente.AbreDocumento = [](const std::string& pDocumento) { return platform::OpenWithDefaultHandler(pDocumento); };
  ambiente.Emissor.ArquivoFinalizaEmissor = platform::PathFromUtf8(vImplantacao.MONITOR.ArquivoFinalizaEmissor);
  // Update addresses that others could have written are not used: no update cycle this run.
  ambiente.Ciclo.Atualizacao = vImplantacao.AtualizacaoConfiavel ? &vAtualizacao : nullptr;
  // The same service as Atualizacao, but set even when that one is null, so refused update
  // addresses do not take the restore away.
  ambiente.Ciclo.Restauracao = &vAtualizacao;
  ambiente.Ciclo.ExecutavelMonitor = platform::ExecutablePath();
  ambiente.Ciclo.LimiteRespostaEmissor = vImplantacao.ATUALIZACAO.Limites.LimiteRespostaEmissor;
  ambiente.Ciclo.LimiteRespostaMonitor = vImplantacao.ATUALIZACAO.Limites.LimiteRespostaMonitor;
  ambiente.Ciclo.IniciaProgramaComArgumentos = [](const std::string& pPrograma,
                                                  const std::vector<std::string>& pArgumentos) {
    return platform::StartProgramDetached(pPrograma, pArgumentos);
  };
  ambiente.Ciclo.EncerraProcesso = [](std::int64_t pPid, const std::string& pExecutavel) {
    // The id may have gone to another program since it was recorded: only a process still running
    // that file (or its replaced copy, which the system names after it) is ended.
    return platform::ProcessExecutablePath(pPid).starts_with(pExecutavel) && platform::KillProcessTree(pPid);
  };
  ambiente.Ciclo.Modo = vModo;
  ambiente.Ciclo.IniciaServico = [](const std::string& pServico, std::string& pMotivo) {
    return platform::StartService(pServico, &pMotivo);
  };
  ambiente.Ciclo.IniciadaPelaAtualizacao = vIniciadaPelaAtualizacao;
  return ambiente;
}

void SeparaLogDaConta(TLogArquivo& pLog, const std::filesystem::path& pPasta) {
  if (platform::FileOwner(pPasta) == platform::CurrentUser()) return;
  const std::string conta = platform::EffectiveUserName();
  // An account without a name is told by its number: 1001 gives "1001".
  pLog.UsaPastaDaConta(conta.empty() ? std::to_string(platform::CurrentUser()) : conta);
}

// Both accounts are read once, here; the service's state is given as a function that takes the
// service's name.
TModoServico ModoServicoDaMaquina(const std::filesystem::path& pPasta, TLogArquivo& pLog) {
  return DecideModoServico({[](const std::string& pServico) { return platform::QueryServiceState(pServico); },
                            platform::CurrentUser(), platform::FileOwner(pPasta)},
                           pLog);
}

// The trusted owners are read once and copied into the counting function; the log goes as a
// pointer and must outlive the result.
TAmbienteInicializacao AmbienteInicializacao(TLogArquivo& pLog) {
  // Another account's process merely named Oriel is no first copy.
  return {platform::ExecutablePath(),
          [donos = platform::TrustedUsers()](std::string_view pNome) {
            return TFuncoesProcessos().QuantidaProcessoRodando(pNome, donos);
          },
          &pLog};
}
