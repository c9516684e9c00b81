#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "Interface.Painel.h"
#include "Util.UiDispatcher.h"
#include "foundation/Util.LogArquivo.h"

class TStatusEmissaoEmpresasResponse;

// What the panel shows: the display it last produced (lamp, state, buttons, tray icon), the grid's
// rows and the status bar, drawn through IPainelView on the UI thread. Its log lines name the panel.
class TExibicaoPainel {
 public:
  TExibicaoPainel(IPainelView& pView, UiDispatcher& pUi, TLogArquivo& pLog, LogSender pRemetente);

  // Runs the change on the UI thread and waits for it; an error raised there is raised here.
  // Any thread.
  void NaTela(const std::function<void()>& pAcao);
  // The status bar's first panel; any thread.
  void ExibeStatus(const std::string& pTexto);

  // The calls below come on the UI thread.
  // Keeps the display as the one last produced and shows it.
  void ExibeEstado(TEstadoTela pEstado);
  const TEstadoTela& Estado() const { return vEstado; }
  // On line when the issuer answered the last check, unavailable otherwise; both enable refresh.
  // Start stays disabled while a start of the issuer is under way or an update is at work.
  void ExibeOnLineOuIndisponivel(bool pAPIRodando);
  // A check ended at `pMomento`: its answer, the client's reason for a failure and the update
  // cycle's state at that time; drawn with the next display.
  void VerificacaoConcluida(bool pRespondeu, TDateTime pMomento, const TDiagnosticoEmissor& pDiagnostico,
                            bool pAtualizando);
  // The issuer was started at `pMomento`; until it answers (or kLimiteInicioEmissor passes) start
  // is not offered again.
  void EmissorIniciado(TDateTime pMomento);
  void ParadoPeloOperador();
  const TFatosSituacao& Fatos() const { return vFatos; }
  void ExibeIniciandoSistema();
  // The display as it stands, with the stop button enabled or not.
  void HabilitaFinalizarAPI(bool pHabilitado);
  // Refills the grid from the issuer's list, keeping the operator's row current.
  void MontaGridStatusEmpresas(const TStatusEmissaoEmpresasResponse& pResposta);

 private:
  IPainelView& vView;
  UiDispatcher& vUi;
  TLogArquivo& vLog;
  LogSender vRemetente;
  TEstadoTela vEstado;
  std::vector<TLinhaStatusFilial> vLinhas;  // the rows of `cdsStatusFiliais`
  TFatosSituacao vFatos;
  TDateTime vInicioEmissor = 0;  // the last start of the issuer; 0 once it answered
};

// How long a started issuer has to answer before start is offered again.
inline constexpr std::chrono::seconds kLimiteInicioEmissor{60};

inline constexpr const char* kStatusAguardandoInicializacao = "Aguardando a inicialização do Veltra NFC-e";
