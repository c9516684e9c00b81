/*
 * Takes a panel through a sequence of checks, waits and operator's actions and compares the
 * display at the end, first as a table of whole screen states, then as the situation behind them.
 * The steps are small methods of the fixture, and the table holds pointers to them. They share one
 * panel, one clock and one process count, so the result depends on their order as well as on the
 * last step.
 */
#include <vector>

#include "PanelTest.h"

namespace {

// Declared ahead because the two types need each other: the case holds pointers to the fixture's
// methods, and the fixture takes the case as its parameter.
class ScreenStatesTest;
using Passo = void (ScreenStatesTest::*)();

struct CasoTela {
  const char* nome;
  std::vector<Passo> passos;  // after the window's creation
  TEstadoTela esperado;
};

void PrintTo(const CasoTela& pCaso, std::ostream* pSaida) { *pSaida << pCaso.nome; }

// The panel from its creation through a sequence of checks and operator's actions, and the whole
// display it shows at the end.
class ScreenStatesTest : public PanelTest, public ::testing::WithParamInterface<CasoTela> {
 public:
  void ChecaOnLine() {
    api.OnLine({Filial("1", 1, 1)});
    VerificaEAguarda();
  }
  void ChecaSemResposta() {
    api.Silenciosa();
    VerificaEAguarda();
  }
  // The issuer runs but does not answer: nothing is started.
  void ChecaSemRespostaComProcesso() {
    processos = 1;
    ChecaSemResposta();
  }
  // Moves the fixture's clock by the time granted to a start, without really waiting.
  void PassaLimiteDoInicio() { relogio.Advance(kLimiteInicioEmissor); }
  void ChecaComErro() {
    api.StatusComErro("pane");
    VerificaEAguarda();
  }
  void OperadorExecuta() {
    painel->btnExecutarClick();
    painel->AguardaTarefas();
  }
  void OperadorFinaliza() { painel->btnFinalizarAPIClick(); }
  void ExibeIniciando() { painel->ExibeIniciandoSistema(); }
};

TEST_P(ScreenStatesTest, ShowsTheTablesState) {
  Cria();
  // Calls each step on this fixture in the table's order; an empty list leaves the display as the
  // creation made it.
  for (const Passo passo : GetParam().passos) (this->*passo)();
  EXPECT_EQ(UltimoEstado(), GetParam().esperado);
}

using T = ScreenStatesTest;

// Pairs of cases isolate one cause. A silent check, then another with a process running, still
// shows the start; with the start's time passed in between, the same two checks show the issuer as
// unavailable. After an on-line answer an error keeps the on-line display, while silence leads to
// a new start.
INSTANTIATE_TEST_SUITE_P(
    Table, ScreenStatesTest,
    ::testing::Values(
        CasoTela{"Creation", {}, kTelaDaCriacao}, CasoTela{"StartingAtCreation", {&T::ExibeIniciando}, kTelaDaCriacao},
        CasoTela{"ApiOnLine", {&T::ChecaOnLine}, kTelaOnLine},
        CasoTela{"ApiNotAnsweringIsStarted", {&T::ChecaSemResposta}, kTelaIniciandoEmissor},
        CasoTela{"ApiNotAnsweringWhileItRuns", {&T::ChecaSemRespostaComProcesso}, kTelaIndisponivel},
        CasoTela{"StartStillUnderWayAtTheNextCheck",
                 {&T::ChecaSemResposta, &T::ChecaSemRespostaComProcesso},
                 kTelaIniciandoEmissor},
        CasoTela{"StartOfferedAgainOnceTheStartHadItsTime",
                 {&T::ChecaSemResposta, &T::PassaLimiteDoInicio, &T::ChecaSemRespostaComProcesso},
                 kTelaIndisponivel},
        CasoTela{"ErrorOnTheFirstCheck", {&T::ChecaComErro}, kTelaIniciandoEmissor},
        CasoTela{"ErrorAfterOnLineKeepsOnLine", {&T::ChecaOnLine, &T::ChecaComErro}, kTelaOnLine},
        CasoTela{"NoAnswerAfterOnLine", {&T::ChecaOnLine, &T::ChecaSemResposta}, kTelaIniciandoEmissor},
        CasoTela{"OnLineAfterUnavailable", {&T::ChecaSemResposta, &T::ChecaOnLine}, kTelaOnLine},
        CasoTela{"OperatorStartsWhileApiUnavailable",
                 {&T::ChecaSemResposta, &T::OperadorExecuta},
                 TelaIniciando("Executar", true)},
        CasoTela{"StartingAfterOnLine", {&T::ChecaOnLine, &T::ExibeIniciando}, TelaIniciando("Em execução", true)},
        CasoTela{
            "CheckAfterTheOperatorStarts", {&T::ChecaSemResposta, &T::OperadorExecuta, &T::ChecaOnLine}, kTelaOnLine},
        CasoTela{"OperatorStopsWhileApiOnLine", {&T::ChecaOnLine, &T::OperadorFinaliza}, kTelaOnLine}),
    [](const ::testing::TestParamInfo<CasoTela>& pInfo) { return std::string(pInfo.param.nome); });

}  // namespace

namespace {

// Reuses the steps without the table. GoogleTest allows TEST_F on a fixture with a parameter as
// long as GetParam is not called.
class SituationTest : public ScreenStatesTest {};

// What lies behind the display after each road: the state line and the tray's tooltip follow it.
TEST_F(SituationTest, TellsWhyTheIssuerIsUnavailable) {
  const struct {
    const char* nome;
    TDiagnosticoEmissor diagnostico;
    int processos;
    TSituacaoEmissor esperada;
  } casos[] = {
      {"credentials", {TFalhaEmissor::CredenciaisRecusadas, ""}, 1, TSituacaoEmissor::CredenciaisRecusadas},
      {"port", {TFalhaEmissor::PortaDeOutraConta, "usuário 1001"}, 1, TSituacaoEmissor::PortaOcupada},
      {"silent, running", {}, 1, TSituacaoEmissor::ForaDoAr},
      {"silent, started", {}, 0, TSituacaoEmissor::IniciandoEmissor},
  };
  Cria();
  for (const auto& caso : casos) {
    // Set anew on each round, so an empty diagnosis clears the one of the case before.
    api.DefineDiagnostico(caso.diagnostico);
    processos = caso.processos;
    ChecaSemResposta();
    // Guards the call to back(), which is undefined on an empty list.
    ASSERT_FALSE(tela.situacoes.empty());
    EXPECT_EQ(SituacaoDe(tela.situacoes.back()), caso.esperada) << caso.nome;
    // One panel serves all four cases; passing the start's limit keeps a start from one case from
    // showing in the next.
    relogio.Advance(kLimiteInicioEmissor);
  }
}

TEST_F(SituationTest, TheOperatorsStopIsShownUntilTheIssuerAnswersAgain) {
  Cria();
  ChecaOnLine();
  EXPECT_EQ(SituacaoDe(tela.situacoes.back()), TSituacaoEmissor::OnLine);
  OperadorFinaliza();
  processos = 0;
  // Silent and with no process, the issuer would normally be started here; the operator's stop
  // prevents it and is given as the reason.
  ChecaSemResposta();
  EXPECT_EQ(SituacaoDe(tela.situacoes.back()), TSituacaoEmissor::ParadoPeloOperador);
  EXPECT_TRUE(UltimoEstado().ExecutarHabilitado) << "the operator may start it again";
  EXPECT_TRUE(LinhasDesatualizadas(tela.situacoes.back())) << "the rows are from the last answer";
  ChecaOnLine();
  EXPECT_EQ(SituacaoDe(tela.situacoes.back()), TSituacaoEmissor::OnLine);
  // A fresh answer replaces the rows, so they no longer count as outdated.
  EXPECT_FALSE(LinhasDesatualizadas(tela.situacoes.back()));
}

TEST_F(SituationTest, ABranchInContingencyIsTheStateOfTheWhole) {
  Cria();
  // The second branch differs in its middle value, 2 instead of 1, and that one branch outweighs
  // the normal one. The text counts only the branches in contingency: 1, not 2.
  api.OnLine({Filial("1", 1, 1), Filial("2", 2, 1)});
  VerificaEAguarda();
  EXPECT_EQ(SituacaoDe(tela.situacoes.back()), TSituacaoEmissor::Contingencia);
  EXPECT_EQ(TextoSituacao(tela.situacoes.back()), "1 filial em contingência: verifique a internet.");
}

}  // namespace
