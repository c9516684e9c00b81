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
        CasoTela{"criacao", {}, kTelaDaCriacao}, CasoTela{"iniciando_na_criacao", {&T::ExibeIniciando}, kTelaDaCriacao},
        CasoTela{"api_on_line", {&T::ChecaOnLine}, kTelaOnLine},
        CasoTela{"api_sem_resposta", {&T::ChecaSemResposta}, kTelaIndisponivel},
        CasoTela{"erro_na_primeira_checagem", {&T::ChecaComErro}, kTelaIndisponivel},
        CasoTela{"erro_depois_de_on_line_mantem_on_line", {&T::ChecaOnLine, &T::ChecaComErro}, kTelaOnLine},
        CasoTela{"sem_resposta_depois_de_on_line", {&T::ChecaOnLine, &T::ChecaSemResposta}, kTelaIndisponivel},
        CasoTela{"on_line_depois_de_indisponivel", {&T::ChecaSemResposta, &T::ChecaOnLine}, kTelaOnLine},
        CasoTela{"operador_executa_com_api_indisponivel",
                 {&T::ChecaSemResposta, &T::OperadorExecuta},
                 TelaIniciando("Executar", true)},
        CasoTela{
            "iniciando_depois_de_on_line", {&T::ChecaOnLine, &T::ExibeIniciando}, TelaIniciando("Em execução", true)},
        CasoTela{"checagem_depois_do_operador_executar",
                 {&T::ChecaSemResposta, &T::OperadorExecuta, &T::ChecaOnLine},
                 kTelaOnLine},
        CasoTela{"operador_finaliza_com_api_on_line", {&T::ChecaOnLine, &T::OperadorFinaliza}, kTelaOnLine}),
    [](const ::testing::TestParamInfo<CasoTela>& pInfo) { return std::string(pInfo.param.nome); });

}  // namespace
