#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Controller.CicloAtualizacao.h"
#include "Controller.GuardaEmissor.h"
#include "Controller.Painel.Exibicao.h"
#include "Interface.Ouvinte.h"
#include "Interface.Painel.h"
#include "platform/Platform.Shell.h"
#include "Util.Aplicacao.h"
#include "foundation/Util.Clock.h"
#include "Util.Configuracoes.h"
#include "foundation/Util.Enum.h"
#include "Util.Tarefas.h"
#include "Util.Teclas.h"
#include "Util.UiDispatcher.h"

class IApiEmissor;
class TLogArquivo;
class TStatusEmissaoEmpresasResponse;

inline constexpr const char* kCaptionPainel = "Monitor do Veltra NFC-e - ";

// What the panel works with besides its window: everything a test replaces.
struct TAmbientePainel {
  // Oriel's folder, clock, log, the issuer's API, process count and start, the stop-request file.
  TAmbienteEmissor Emissor;
  // Opens a document or an address with the desktop's default handler.
  std::function<platform::StartResult(const std::string&)> AbreDocumento;
  // The update service, Oriel's own executable and the limits of the update cycle.
  TAmbienteAtualizacao Ciclo;
  // Starts the panel's worker threads; empty: std::thread.
  TTarefas::IniciaThread IniciaThread;
  // Told of every status check and of every start of the issuer by Oriel; empty: nobody watches.
  IOuvinteOriel* Ouvinte = nullptr;
};

// Controller of Oriel's main window: takes the window's events, timer ticks and button presses,
// holds the settings and runs the status checks; the issuer guard starts and stops the issuer and
// the display draws through IPainelView. Window events, ticks and buttons come on the UI thread;
// its worker threads hand their display changes to the UI thread through the dispatcher.
class TfrmPainel {
 public:
  TfrmPainel(IPainelView& pView, UiDispatcher& pUi, IAplicacao& pAplicacao, IDialogoConfiguracoes& pDialogo,
             TAmbientePainel pAmbiente);
  // Waits for the worker threads; the dispatcher must not block any more by then.
  ~TfrmPainel();
  TfrmPainel(const TfrmPainel&) = delete;
  TfrmPainel& operator=(const TfrmPainel&) = delete;

  // Window events.
  void FormCreate();
  void FormShow();
  void FormActivate();
  // Always refuses the close (returns false) and hides the window.
  bool FormCloseQuery();
  void TrayIcon1DblClick();
  // True when the grid must swallow the key (Delete).
  bool dbgStatusKeyDown(TTecla pTecla);

  // Timers.
  void tmrStatusTimer();
  void tmrFinalizaEmissorTimer();
  void tmrVersaoTimer();

  // Buttons.
  void btnAtualizarClick();
  void btnConfiguracoesClick();
  void btnLogClick();
  void btnAbrirPainelClick();
  void btnExecutarClick();
  void btnFinalizarAPIClick();
  // The tray menu's stop: asks the operator first when the issuer reports work in progress.
  void FinalizarComConfirmacao();

  // Settings.
  void CarregaConfiguracoes(bool pAbreSeNaoExistir);
  void RelataProblemaConfiguracoes(const std::optional<std::string>& pProblema);
  void AbreConfiguracoes();

  // Status panel.
  void VerificaStatusAPI();
  bool ValidaAPIOnLine();
  void MontaGridStatusEmpresas(const TStatusEmissaoEmpresasResponse& pResposta);
  void AtualizaStatusTela();
  void ExibeIniciandoSistema();
  void OcultaMonitor();
  void AbreLogAPI();

  // Issuer process.
  void ExecutarAPI();
  bool ValidaFinalizacaoAPIManual(bool pAbrindoMonitor);
  void GravaFinalizacaoAPIManual();
  void ApagaFinalizacaoAPIManual();
  // Update cycle: one at a time, on a worker; a trigger while one runs is skipped.
  void AtualizaVersaoSistema() { vCiclo.AtualizaVersaoSistema(); }

  // The issuer's version as it reports it; empty when it does not answer.
  std::string VersaoEmissor();

  // Oriel's folder with its trailing separator.
  std::string CaminhoAplicacao() const;

  // State, safe to read from any thread.
  TConfiguracoes Configuracoes() const;
  TStatusAPI StatusAPI() const { return vStatusAPI.load(); }
  bool APIRodando() const { return vAPIRodando.load(); }
  bool EmConsulta() const { return vEmConsulta.load(); }
  bool FinalizandoAPI() const { return vGuarda.FinalizandoAPI(); }
  bool AbrindoMonitor() const { return vAbrindoMonitor.load(); }
  bool Atualizando() const { return vCiclo.Atualizando(); }
  // Where the update cycle stands, for the window ("updating" while the issuer is held for a swap).
  TEstadoCiclo EstadoAtualizacao() const { return vCiclo.Estado(); }
  void SetAtualizando(bool pAtualizando) { vCiclo.SetAtualizando(pAtualizando); }
  bool PrimeiraTentativaAtualizacao() const { return vCiclo.PrimeiraTentativaAtualizacao(); }
  TDateTime MelhorHorarioAtualizacao() const { return vCiclo.MelhorHorarioAtualizacao(); }

  // Waits until every worker thread started so far (and those they started) has finished.
  void AguardaTarefas();
  // At exit: cancels the requests in flight to the issuer, so that no worker keeps Oriel waiting
  // for a slow answer, then waits for the workers.
  void EncerraTarefas();

 private:
  void TarefaStatus();
  // Asks the issuer to stop and gives it 10 seconds, the stop button disabled and the window busy
  // meanwhile; false (with the error logged and shown) when the request failed.
  bool FinalizaEmissorEAguarda(bool pRegistraParadaManual);

  IPainelView& vView;
  IAplicacao& vAplicacao;
  IDialogoConfiguracoes& vDialogo;
  TAmbientePainel vAmbiente;
  TLogArquivo& vLog;
  IApiEmissor& vApi;
  Clock& vRelogio;
  IOuvinteOriel& vOuvinte;
  TExibicaoPainel vExibicao;
  TGuardaEmissor vGuarda;
  TCicloAtualizacao vCiclo;

  std::atomic<bool> vEmConsulta{false};
  mutable std::mutex vConfiguracoesMutex;
  TConfiguracoes vConfiguracoes;
  std::atomic<TStatusAPI> vStatusAPI{TStatusAPI::Indisponivel};
  std::atomic<bool> vAPIRodando{false};
  std::atomic<bool> vAbrindoMonitor{true};

  bool vExibindoConfiguracoes = false;  // UI thread
  // Why "Oriel.ini" could not be used, as last reported (UI thread): a problem is told once, not
  // at every load.
  std::optional<std::string> vProblemaConfiguracoes;

  TTarefas vTarefas;  // last member: joined before the state above goes away
};
