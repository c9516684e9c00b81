#include <vector>

#include "PanelTest.h"

namespace {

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
  for (const Passo passo : GetParam().passos) (this->*passo)();
  EXPECT_EQ(UltimoEstado(), GetParam().esperado);
}

using T = ScreenStatesTest;

INSTANTIATE_TEST_SUITE_P(
    Table, ScreenStatesTest,
    ::testing::Values(
        CasoTela{"Creation", {}, kTelaDaCriacao}, CasoTela{"StartingAtCreation", {&T::ExibeIniciando}, kTelaDaCriacao},
        CasoTela{"ApiOnLine", {&T::ChecaOnLine}, kTelaOnLine},
        CasoTela{"ApiNotAnswering", {&T::ChecaSemResposta}, kTelaIndisponivel},
        CasoTela{"ErrorOnTheFirstCheck", {&T::ChecaComErro}, kTelaIndisponivel},
        CasoTela{"ErrorAfterOnLineKeepsOnLine", {&T::ChecaOnLine, &T::ChecaComErro}, kTelaOnLine},
        CasoTela{"NoAnswerAfterOnLine", {&T::ChecaOnLine, &T::ChecaSemResposta}, kTelaIndisponivel},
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
