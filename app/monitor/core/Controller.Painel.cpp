/*
 * Routes the window's events, timer ticks and buttons to the status check, the settings, the
 * issuer guard and the update cycle, and orders start-up and shutdown. FormCreate prepares the
 * state and starts the timers; from then on ticks and buttons trigger checks whose workers come
 * back through AtualizaStatusTela to draw. The settings are shared with those workers, so they are
 * replaced and copied under a mutex. Shutdown waits for the workers because they use this object's
 * members.
 */
#include "Controller.Painel.h"

#include <exception>
#include <iostream>

#include "Interface.ApiEmissor.h"
#include "issuerapi/Model.NFCEApi.h"
#include "foundation/Util.GlobalVAR.h"
#include "foundation/Util.LogArquivo.h"
#include "platform/Platform.SystemLog.h"
#include "Util.OuvintesOriel.h"
#include "uMessageUtil.h"
#include "platform/Platform.Paths.h"

// Members are initialised in declaration order, not in the order written here: vAmbiente has to
// stay declared before vLog, vApi, vRelogio and vOuvinte, which bind to objects reached through
// it. Log, Api and Relogio must not be null; only the observer has a fallback.
TfrmPainel::TfrmPainel(IPainelView& pView, UiDispatcher& pUi, IAplicacao& pAplicacao, IDialogoConfiguracoes& pDialogo,
                       TAmbientePainel pAmbiente)
    : vView(pView),
      vAplicacao(pAplicacao),
      vDialogo(pDialogo),
      vAmbiente(std::move(pAmbiente)),
      vLog(*vAmbiente.Emissor.Log),
      vApi(*vAmbiente.Emissor.Api),
      vRelogio(*vAmbiente.Emissor.Relogio),
      vOuvinte(vAmbiente.Ouvinte ? *vAmbiente.Ouvinte : NenhumOuvinte()),
      vExibicao(pView, pUi, vLog, this),
      vGuarda(vAmbiente.Emissor, this),
      vCiclo(vAmbiente.Ciclo,
             {.EnderecoAPI = [this] { return Configuracoes().EnderecoAPI; },
              .ExecutarAPI = [this] { ExecutarAPI(); },
              .EncerraOriel = [this] { vExibicao.NaTela([this] { vAplicacao.Terminate(); }); }},
             vGuarda, vApi, vRelogio, vLog, this, vTarefas, vOuvinte),
      vTarefas(vLog, vAmbiente.IniciaThread) {}

TfrmPainel::~TfrmPainel() {
  // An update cycle still trying to start the issuer gives up: Oriel is ending.
  vGuarda.MarcaEncerramento(true);
  AguardaTarefas();
}

void TfrmPainel::AguardaTarefas() { vTarefas.AguardaTodas(); }

void TfrmPainel::EncerraTarefas() {
  // Cancelling comes before waiting; the other way round, the wait would last as long as the
  // slowest answer from the issuer.
  vApi.CancelaTransferencias();
  AguardaTarefas();
}

void TfrmPainel::FormCreate() {
  vView.DefineCaption(kCaptionPainel + VersaoSistema);
  vAPIRodando = false;
  vStatusAPI = TStatusAPI::Indisponivel;
  // With false, a missing settings file leaves the defaults in place; the dialog is left to
  // FormActivate, when the window is up.
  CarregaConfiguracoes(false);
  vView.HabilitaTmrStatus(true);
  // No tick can see the flag before this, since ticks come on the UI thread, busy here. It stays
  // set until the first check ends, and that check starts an update cycle if the issuer answered.
  vAbrindoMonitor = true;
  vGuarda.TerminaFinalizacaoPorArquivo();
  vCiclo.Reinicia();
  vCiclo.Retoma();
  vExibicao.ExibeEstado(TEstadoTela{});  // tray icon 0, gray lamp, start/stop/refresh disabled
  vView.ExibeStatus(kStatusAguardandoInicializacao);
  vView.HabilitaTmrFinalizaEmissor(true);
}

void TfrmPainel::FormShow() {
  vView.MoveParaCantoDaAreaDeTrabalho();
  vCiclo.MarcaPrimeiraTentativa();
}

void TfrmPainel::FormActivate() { CarregaConfiguracoes(true); }

bool TfrmPainel::FormCloseQuery() {
  OcultaMonitor();
  return false;
}

void TfrmPainel::TrayIcon1DblClick() { vView.Mostra(); }

bool TfrmPainel::dbgStatusKeyDown(TTecla pTecla) { return pTecla == TTecla::Delete; }

void TfrmPainel::tmrVersaoTimer() { AtualizaVersaoSistema(); }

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
  // Returns a copy made under the lock, so a worker never reads an address half replaced by a
  // reload and keeps a consistent set for as long as it needs.
  std::lock_guard lock(vConfiguracoesMutex);
  return vConfiguracoes;
}

void TfrmPainel::CarregaConfiguracoes(bool pAbreSeNaoExistir) {
  const TArquivoConfiguracoes arquivo(vAmbiente.Emissor.PastaAplicacao);
  if (arquivo.Existe()) {
    // The file is read before the lock is taken, so workers asking for the settings do not wait
    // for the disk.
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
  // Compares with the last outcome, where an empty value means a good load. The same problem on
  // two loads in a row is told once; a problem, a good load and the same problem again is told
  // twice.
  if (pProblema == vProblemaConfiguracoes) return;
  vProblemaConfiguracoes = pProblema;
  if (!pProblema) return;
  const std::string texto = "Arquivo de configurações inválido: " +
                            platform::Utf8FromPath(vAmbiente.Emissor.PastaAplicacao / kArquivoConfiguracoes) + ": " +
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
    // Without this reset, one failed dialog would keep the settings from opening until Oriel
    // restarts.
    vExibindoConfiguracoes = false;
    throw;
  }
  vExibindoConfiguracoes = false;
  // Passing false matters when the dialog closed without a file being written: true would open it
  // again straight away.
  CarregaConfiguracoes(false);
  // Tries the new address at once instead of waiting up to 20 seconds for the next tick; if a
  // check is already running, this one is skipped.
  VerificaStatusAPI();
}

void TfrmPainel::AtualizaStatusTela() {
  // Must precede the display call below, which reads the facts recorded here to decide on the
  // start button. Runs on the UI thread, handed over by the worker that made the check.
  vExibicao.VerificacaoConcluida(vAPIRodando, vRelogio.Now(), vApi.Diagnostico(), vCiclo.Atualizando());
  vExibicao.ExibeOnLineOuIndisponivel(vAPIRodando);
}

void TfrmPainel::ExibeIniciandoSistema() { vExibicao.ExibeIniciandoSistema(); }

void TfrmPainel::OcultaMonitor() { vView.Oculta(); }

void TfrmPainel::AbreLogAPI() {
  const std::filesystem::path log = vAmbiente.Emissor.PastaAplicacao / "log" / "nfce-api.log";
  // Taking the error code keeps the test from throwing: a missing or unreachable file just counts
  // as not found.
  std::error_code erro;
  // A folder or a device under that name is no log to open.
  if (!std::filesystem::is_regular_file(log, erro)) {
    TMessageUtil::Alerta("Arquivo de log não localizado na pasta log.");
    return;
  }
  const platform::StartResult aberto = vAmbiente.AbreDocumento(platform::Utf8FromPath(log));
  if (!aberto.started) vLog.Erro(this, "Não foi possível abrir " + platform::Utf8FromPath(log) + ": " + aberto.error);
}

std::string TfrmPainel::VersaoEmissor() {
  const std::unique_ptr<TInformacoesSistemaResponse> informacoes = vApi.InformacoesSistema();
  return informacoes ? informacoes->versao() : std::string();
}

std::string TfrmPainel::CaminhoAplicacao() const {
  // Joining with an empty path adds the trailing separator, so callers can append a file name
  // directly.
  return platform::Utf8FromPath(vAmbiente.Emissor.PastaAplicacao / "");
}
