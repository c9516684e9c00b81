#include "Controller.Painel.h"

#include <exception>
#include <iostream>

#include "platform/Platform.Paths.h"
#include "platform/Platform.SystemLog.h"
#include "issuerapi/Service.NFCEApi.h"
#include "helpers/Util.Funcoes.h"
#include "foundation/Util.GlobalVAR.h"
#include "foundation/Util.Implantacao.h"
#include "foundation/Util.LogArquivo.h"
#include "uMessageUtil.h"
#include "update/Service.AtualizacaoAutomatica.h"

namespace {

constexpr const char* kStatusAguardandoInicializacao = "Aguardando a inicialização do Veltra NFC-e";

TEstadoTela EstadoOnLine() {
  return {.Lampada = TCorLampada::Verde,
          .TextoStatusAPI = kTextoOnLine,
          .CaptionExecutar = kCaptionEmExecucao,
          .ExecutarHabilitado = false,
          .FinalizarAPIHabilitado = true,
          .AtualizarHabilitado = true,
          .IconeBandeja = 2};
}

TEstadoTela EstadoIndisponivel() {
  return {.Lampada = TCorLampada::Vermelho,
          .TextoStatusAPI = kTextoIndisponivel,
          .CaptionExecutar = kCaptionExecutar,
          .ExecutarHabilitado = true,
          .FinalizarAPIHabilitado = false,
          .AtualizarHabilitado = true,
          .IconeBandeja = 1};
}

// The start button keeps its caption and the refresh button stays as it was.
TEstadoTela EstadoIniciando(const TEstadoTela& pAnterior) {
  return {.Lampada = TCorLampada::Cinza,
          .TextoStatusAPI = kTextoIniciandoSistema,
          .CaptionExecutar = pAnterior.CaptionExecutar,
          .ExecutarHabilitado = false,
          .FinalizarAPIHabilitado = false,
          .AtualizarHabilitado = pAnterior.AtualizarHabilitado,
          .IconeBandeja = 0};
}

}  // namespace

TAmbientePainel TAmbientePainel::Producao(TLogArquivo& pLog) {
  TAmbientePainel ambiente;
  ambiente.PastaAplicacao = platform::ExecutableFolder();
  ambiente.Relogio = &SystemClock();
  ambiente.Api = &TNFCEApi::get();
  ambiente.Log = &pLog;
  ambiente.ContaProcessos = [](std::string_view pNome) { return TFuncoes::get().QuantidaProcessoRodando(pNome); };
  ambiente.IniciaPrograma = [](const std::string& pPrograma) { return platform::StartProgramDetached(pPrograma); };
  ambiente.AbreDocumento = [](const std::string& pDocumento) { return platform::OpenWithDefaultHandler(pDocumento); };
  ambiente.ArquivoFinalizaEmissor = TImplantacao::get().MONITOR.ArquivoFinalizaEmissor;
  ambiente.Atualizacao = &TAtualizacaoAutomaticaService::get();
  ambiente.ExecutavelMonitor = platform::ExecutablePath();
  ambiente.IniciaProgramaComArgumentos = [](const std::string& pPrograma, const std::vector<std::string>& pArgumentos) {
    return platform::StartProgramDetached(pPrograma, pArgumentos);
  };
  return ambiente;
}

TfrmPainel::TfrmPainel(IPainelView& pView, UiDispatcher& pUi, IAplicacao& pAplicacao, IDialogoConfiguracoes& pDialogo,
                       TAmbientePainel pAmbiente)
    : vView(pView),
      vUi(pUi),
      vAplicacao(pAplicacao),
      vDialogo(pDialogo),
      vAmbiente(std::move(pAmbiente)),
      vLog(*vAmbiente.Log),
      vTarefas(vLog, vAmbiente.IniciaThread) {}

TfrmPainel::~TfrmPainel() {
  // An update cycle still trying to start the issuer gives up: Oriel is ending.
  vEncerrando = true;
  AguardaTarefas();
}

void TfrmPainel::AguardaTarefas() { vTarefas.AguardaTodas(); }

void TfrmPainel::EncerraTarefas() {
  if (vAmbiente.Api) vAmbiente.Api->CancelaTransferencias();
  AguardaTarefas();
}

void TfrmPainel::FormCreate() {
  vView.DefineCaption(kCaptionPainel + VersaoSistema);
  vAPIRodando = false;
  vStatusAPI = TStatusAPI::Indisponivel;
  CarregaConfiguracoes(false);
  vView.HabilitaTmrStatus(true);
  vMelhorHorarioAtualizacao = EncodeTime(18, 0, 0, 0);
  vAbrindoMonitor = true;
  vFinalizandoAPI = false;
  vAtualizando = false;
  ExibeEstado(TEstadoTela{});  // tray icon 0, gray lamp, start/stop/refresh disabled
  vView.ExibeStatus(kStatusAguardandoInicializacao);
  vView.HabilitaTmrFinalizaEmissor(true);
}

void TfrmPainel::FormShow() {
  vView.MoveParaCantoDaAreaDeTrabalho();
  vPrimeiraTentativaAtualizacao = true;
}

void TfrmPainel::FormActivate() { CarregaConfiguracoes(true); }

bool TfrmPainel::FormCloseQuery() {
  OcultaMonitor();
  return false;
}

void TfrmPainel::TrayIcon1DblClick() { vView.Mostra(); }

bool TfrmPainel::dbgStatusKeyDown(TTecla pTecla) { return pTecla == TTecla::Delete; }

void TfrmPainel::tmrStatusTimer() { VerificaStatusAPI(); }

void TfrmPainel::btnAtualizarClick() { VerificaStatusAPI(); }

void TfrmPainel::btnConfiguracoesClick() { AbreConfiguracoes(); }

void TfrmPainel::btnLogClick() { AbreLogAPI(); }

void TfrmPainel::btnAbrirPainelClick() {
  const std::string endereco = Configuracoes().EnderecoAPI;
  const platform::StartResult aberto = vAmbiente.AbreDocumento(endereco);
  if (!aberto.started) vLog.Erro(this, "Não foi possível abrir o painel " + endereco + ": " + aberto.error);
}

TConfiguracoes TfrmPainel::Configuracoes() const {
  std::lock_guard lock(vConfiguracoesMutex);
  return vConfiguracoes;
}

void TfrmPainel::CarregaConfiguracoes(bool pAbreSeNaoExistir) {
  const TArquivoConfiguracoes arquivo(vAmbiente.PastaAplicacao);
  if (arquivo.Existe()) {
    const TConfiguracoes lidas = arquivo.Le();
    {
      std::lock_guard lock(vConfiguracoesMutex);
      vConfiguracoes = lidas;
    }
    vLog.SetLogAtivo(lidas.GerarLog);
    RelataProblemaConfiguracoes(arquivo.Problema());
  } else if (pAbreSeNaoExistir) {
    AbreConfiguracoes();
  }
}

void TfrmPainel::RelataProblemaConfiguracoes(const std::optional<std::string>& pProblema) {
  if (pProblema == vProblemaConfiguracoes) return;
  vProblemaConfiguracoes = pProblema;
  if (!pProblema) return;
  const std::string texto =
      "Arquivo de configurações inválido: " + (vAmbiente.PastaAplicacao / kArquivoConfiguracoes).string() + ": " +
      *pProblema + "; valem os valores que puderam ser lidos ou os padrões.";
  if (vLog.LogAtivo()) {
    vLog.Erro(this, texto);
    return;
  }
  // With the log off, the line goes where an operator or technician still sees it.
  std::cerr << "Oriel: " << texto << std::endl;
  platform::WriteToSystemLog("Oriel", texto);
}

void TfrmPainel::AbreConfiguracoes() {
  // The window is activated again while the dialog is up; that must not open it a second time.
  if (vExibindoConfiguracoes) return;
  vExibindoConfiguracoes = true;
  try {
    vDialogo.ExibeModal();
  } catch (...) {
    vExibindoConfiguracoes = false;
    throw;
  }
  vExibindoConfiguracoes = false;
  CarregaConfiguracoes(false);
  VerificaStatusAPI();
}

// Both states enable the refresh button.
void TfrmPainel::AtualizaStatusTela() { ExibeEstado(vAPIRodando ? EstadoOnLine() : EstadoIndisponivel()); }

void TfrmPainel::ExibeIniciandoSistema() {
  ExibeEstado(EstadoIniciando(vEstadoTela));
  vView.ExibeStatus(kStatusAguardandoInicializacao);
}

void TfrmPainel::OcultaMonitor() { vView.Oculta(); }

void TfrmPainel::AbreLogAPI() {
  const std::filesystem::path log = vAmbiente.PastaAplicacao / "log" / "nfce-api.log";
  std::error_code erro;
  // A folder or a device under that name is no log to open.
  if (!std::filesystem::is_regular_file(log, erro)) {
    TMessageUtil::Alerta("Arquivo de log não localizado na pasta log.");
    return;
  }
  const platform::StartResult aberto = vAmbiente.AbreDocumento(log.string());
  if (!aberto.started) vLog.Erro(this, "Não foi possível abrir " + log.string() + ": " + aberto.error);
}

std::string TfrmPainel::CaminhoAplicacao() const { return (vAmbiente.PastaAplicacao / "").string(); }

void TfrmPainel::ExibeEstado(TEstadoTela pEstado) {
  vEstadoTela = std::move(pEstado);
  vView.ExibeEstado(vEstadoTela);
}

void TfrmPainel::ExibeStatus(const std::string& pTexto) {
  NaTela([this, &pTexto] { vView.ExibeStatus(pTexto); });
}

void TfrmPainel::NaTela(const std::function<void()>& pAcao) {
  std::exception_ptr falha;
  vUi.Executa([&] {
    try {
      pAcao();
    } catch (...) {
      falha = std::current_exception();
    }
  });
  if (falha) std::rethrow_exception(falha);
}
