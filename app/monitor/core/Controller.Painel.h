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

#include "Interface.Painel.h"
#include "platform/Platform.Owners.h"
#include "platform/Platform.Shell.h"
#include "Util.Aplicacao.h"
#include "foundation/Util.Clock.h"
#include "Util.Configuracoes.h"
#include "foundation/Util.Enum.h"
#include "Util.Tarefas.h"
#include "Util.Teclas.h"
#include "Util.UiDispatcher.h"

class IAtualizacaoAutomatica;
class TLogArquivo;
class TNFCEApi;
class TStatusEmissaoEmpresasResponse;

inline constexpr const char* kExecutavelEmissor = "fiscald.exe";
inline constexpr const char* kCaptionPainel = "Monitor do Veltra NFC-e - ";

// What the panel works with besides its window: everything a test replaces.
struct TAmbientePainel {
  std::filesystem::path PastaAplicacao;  // Oriel's folder: settings, manual stop record, issuer
  Clock* Relogio = nullptr;
  TNFCEApi* Api = nullptr;
  TLogArquivo* Log = nullptr;  // Oriel's log
  // Running processes with that executable name, of the trusted accounts only.
  std::function<int(std::string_view)> ContaProcessos;
  // Starts a program hidden, without waiting.
  std::function<platform::StartResult(const std::string&)> IniciaPrograma;
  // Opens a document or an address with the desktop's default handler.
  std::function<platform::StartResult(const std::string&)> AbreDocumento;
  std::filesystem::path ArquivoFinalizaEmissor;  // the stop-request file
  // Whose stop-request files and processes stand for ours: our account, root and the issuer's.
  platform::TrustedUsers DonosConfiaveis;
  // The update service; null: no update cycle runs.
  IAtualizacaoAutomatica* Atualizacao = nullptr;
  // Oriel's own executable, which an update replaces and starts again.
  std::filesystem::path ExecutavelMonitor;
  // Starts a program with arguments, without waiting.
  std::function<platform::StartResult(const std::string&, const std::vector<std::string>&)>
      IniciaProgramaComArgumentos;
  // Starts the panel's worker threads; empty: std::thread.
  TTarefas::IniciaThread IniciaThread;

  // The running program's: its folder, the system clock, the shared API client, `pLog`, the
  // process count, the platform's start and open, and the deployment's stop-request file.
  static TAmbientePainel Producao(TLogArquivo& pLog);
};

// Controller of Oriel's main window: holds the panel's state, takes the window's events, timer
// ticks and button presses, runs the status checks and the issuer's start and stop, and drives the
// window through IPainelView. Window events, ticks and buttons come on the UI thread; its worker
// threads hand their display changes to the UI thread through the dispatcher.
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
  void AtualizaVersaoSistema();
  void VerificaAtualizacoes();
  void VerificaVersaoNova();
  void AtualizaVersaoAPI();
  void AtualizaVersaoMonitor();

  // Oriel's folder with its trailing separator.
  std::string CaminhoAplicacao() const;

  // State, safe to read from any thread.
  TConfiguracoes Configuracoes() const;
  TStatusAPI StatusAPI() const { return vStatusAPI.load(); }
  bool APIRodando() const { return vAPIRodando.load(); }
  bool EmConsulta() const { return vEmConsulta.load(); }
  bool FinalizandoAPI() const { return vFinalizandoAPI.load(); }
  bool AbrindoMonitor() const { return vAbrindoMonitor.load(); }
  bool Atualizando() const { return vAtualizando.load(); }
  void SetAtualizando(bool pAtualizando) { vAtualizando.store(pAtualizando); }
  bool PrimeiraTentativaAtualizacao() const { return vPrimeiraTentativaAtualizacao.load(); }
  TDateTime MelhorHorarioAtualizacao() const { return vMelhorHorarioAtualizacao.load(); }

  // Waits until every worker thread started so far (and those they started) has finished.
  void AguardaTarefas();
  // At exit: cancels the requests in flight to the issuer, so that no worker keeps Oriel waiting
  // for a slow answer, then waits for the workers.
  void EncerraTarefas();

 private:
  void TarefaStatus();
  void TarefaIniciaEmissor(const std::string& pComando);
  void CicloAtualizacao();
  std::string CaminhoVersoes() const;
  void FinalizaEmissor();
  bool FinalizaEmissorEAguarda(bool pRegistraParadaManual);
  void NaTela(const std::function<void()>& pAcao);
  // Keeps the display as the one last produced and shows it.
  void ExibeEstado(TEstadoTela pEstado);
  void ExibeStatus(const std::string& pTexto);

  IPainelView& vView;
  UiDispatcher& vUi;
  IAplicacao& vAplicacao;
  IDialogoConfiguracoes& vDialogo;
  TAmbientePainel vAmbiente;
  TLogArquivo& vLog;

  std::atomic<bool> vFinalizandoAPI{false};
  std::atomic<bool> vEmConsulta{false};
  mutable std::mutex vConfiguracoesMutex;
  TConfiguracoes vConfiguracoes;
  std::atomic<TStatusAPI> vStatusAPI{TStatusAPI::Indisponivel};
  std::atomic<bool> vAPIRodando{false};
  std::atomic<TDateTime> vMelhorHorarioAtualizacao{0};
  std::atomic<bool> vPrimeiraTentativaAtualizacao{false};
  std::atomic<bool> vAbrindoMonitor{true};
  std::atomic<bool> vAtualizando{false};
  std::atomic<bool> vCicloAtualizacao{false};
  std::atomic<bool> vPedidoAlheioAvisado{false};  // a stop-request file of another account was reported
  std::atomic<bool> vEncerrando{false};  // Oriel is ending (stop request, self-update, program end)

  bool vExibindoConfiguracoes = false;  // UI thread
  // Why "Oriel.ini" could not be used, as last reported (UI thread): a problem is told once, not
  // at every load.
  std::optional<std::string> vProblemaConfiguracoes;
  TEstadoTela vEstadoTela;                  // UI thread: the display last produced
  std::vector<TLinhaStatusFilial> vLinhas;  // UI thread: the rows of `cdsStatusFiliais`

  TTarefas vTarefas;  // last member: joined before the state above goes away
};
