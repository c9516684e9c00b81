// What the panel tells its observer: every status check's findings and each automatic start.
#include <chrono>
#include <ostream>

#include "PanelTest.h"

namespace {

using std::chrono::milliseconds;

// The fake clock is advanced 1200 ms inside the status call and 300 ms inside the branch query, so
// a told duration of 1500 ms shows that the measured time spans both calls.
TEST_F(PanelTest, ACheckOnLineToldWithTheBranchesAsAnsweredAndTheTimeItTook) {
  FilialRoteirizada emContingencia = Filial("22333444000155", 2, 2);
  emContingencia.VencimentoCertificado = "05/04/2026";
  emContingencia.NotasContingencia = 17;
  api.AoStatus = [this] {
    relogio.Advance(milliseconds(1200));
    return true;
  };
  api.AoConsultarFiliais = [this, emContingencia] {
    relogio.Advance(milliseconds(300));
    return ApiEmissorRoteirizada::Filiais({Filial("11222333000144", 1, 1), emContingencia});
  };
  Cria();

  VerificaEAguarda();

  const auto verificacoes = ouvinte.Verificacoes();
  ASSERT_EQ(verificacoes.size(), 1u);
  EXPECT_TRUE(verificacoes[0].EmissorRespondeu);
  EXPECT_EQ(verificacoes[0].Duracao, milliseconds(1500));
  ASSERT_EQ(verificacoes[0].Filiais.size(), 2u);
  const TDadosStatusFilial& filial = verificacoes[0].Filiais[1];
  EXPECT_EQ(filial.Cnpj, "22333444000155");
  EXPECT_EQ(filial.StatusEmissao, 2);
  EXPECT_EQ(filial.TipoAmbiente, 2);
  EXPECT_EQ(filial.VencimentoCertificado, "05/04/2026");
  EXPECT_EQ(filial.QuantidadeNotasContingencia, 17);
  EXPECT_EQ(verificacoes[0].Filiais[0].Cnpj, "11222333000144");
  EXPECT_EQ(ouvinte.Inicios(), 0);
}

// Advance adds the 800 ms that really pass and Step puts the clock back an hour. A duration taken
// from the time of day would come out as -3,599,200 ms; 800 ms shows that elapsed time is measured
// apart from it.
TEST_F(PanelTest, TheCheckTakesAsLongAsItTookWhateverTheClockIsSetToMeanwhile) {
  api.AoStatus = [this] {
    relogio.Advance(milliseconds(800));
    relogio.Step(-std::chrono::hours(1));
    return false;
  };
  // With a process counted as running, the unanswered check does not start the issuer.
  processos = 1;
  Cria();

  VerificaEAguarda();

  ASSERT_EQ(ouvinte.Verificacoes().size(), 1u);
  EXPECT_EQ(ouvinte.Verificacoes()[0].Duracao, milliseconds(800));
}

// Checks that find no branches: the issuer's answer, whether the check ran into an error.
struct CasoSemFiliais {
  // Also the suffix of the generated test's name, so it must be unique and hold no spaces or
  // punctuation.
  const char* nome;
  // A plain function pointer: the lambdas given here cannot capture and reach the fake API through
  // the parameter alone.
  void (*prepara)(ApiEmissorRoteirizada&);
  bool respondeu;
};

// GoogleTest finds this by argument lookup and prints the case's name in its messages instead of
// the struct's raw bytes.
void PrintTo(const CasoSemFiliais& pCaso, std::ostream* pSaida) { *pSaida << pCaso.nome; }

class PanelCheckWithoutBranchesTest : public PanelTest, public ::testing::WithParamInterface<CasoSemFiliais> {};

TEST_P(PanelCheckWithoutBranchesTest, IsToldWithoutBranches) {
  processos = 1;  // no automatic start in the way
  GetParam().prepara(api);
  Cria();

  VerificaEAguarda();

  const auto verificacoes = ouvinte.Verificacoes();
  ASSERT_EQ(verificacoes.size(), 1u);
  EXPECT_EQ(verificacoes[0].EmissorRespondeu, GetParam().respondeu);
  EXPECT_TRUE(verificacoes[0].Filiais.empty());
}

// The first two cases fail at the status call, so the issuer counts as not having answered. In the
// last two it answered and only the branch step failed. The refused validation carries a branch,
// yet the observer is told none: a refused answer's list is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, PanelCheckWithoutBranchesTest,
    ::testing::Values(
        CasoSemFiliais{"Silent", [](ApiEmissorRoteirizada& pApi) { pApi.Silenciosa(); }, false},
        CasoSemFiliais{"StatusRaises", [](ApiEmissorRoteirizada& pApi) { pApi.StatusComErro("pane no banco"); }, false},
        CasoSemFiliais{"ValidationRefused",
                       [](ApiEmissorRoteirizada& pApi) { pApi.OnLine({Filial("1", 1, 1)}, false, {"Banco fora"}); },
                       true},
        CasoSemFiliais{"NoAnswerToTheBranchQuery",
                       [](ApiEmissorRoteirizada& pApi) {
                         // Puts the status call on line; the line after it then replaces the
                         // branch query alone with one that returns null.
                         pApi.OnLine({});
                         pApi.AoConsultarFiliais = [] { return nullptr; };
                       },
                       true}),
    [](const auto& pInfo) { return std::string(pInfo.param.nome); });

// The second check finds no process and starts the issuer, after which the worker pauses for 2000
// ms. The duration told is still 700 ms, not 2700, so it is closed before the pause.
TEST_F(PanelTest, AnAutomaticStartIsToldOnceAndItsPauseIsNotPartOfTheCheck) {
  api.AoStatus = [this] {
    relogio.Advance(milliseconds(700));
    return false;
  };
  processos = 1;
  Cria();
  VerificaEAguarda();
  EXPECT_EQ(ouvinte.Inicios(), 0) << "a process is up: nothing started";

  processos = 0;
  VerificaEAguarda();

  ASSERT_EQ(Iniciados().size(), 1u);
  EXPECT_EQ(ouvinte.Inicios(), 1);
  const auto verificacoes = ouvinte.Verificacoes();
  ASSERT_EQ(verificacoes.size(), 2u);
  EXPECT_FALSE(verificacoes[1].EmissorRespondeu);
  EXPECT_EQ(verificacoes[1].Duracao, milliseconds(700));
}

// The observer is reached by both checks, so one failure does not detach it, and each failure is
// logged, hence the count of 2. EmConsulta must be back to false as well: left set, it would keep
// later checks from running.
TEST_F(PanelTest, AFailingObserverIsLoggedAndTheChecksGoOn) {
  ouvinte.falha = "disco cheio";
  api.OnLine({Filial("1", 1, 1)});
  Cria();

  VerificaEAguarda();
  VerificaEAguarda();

  EXPECT_EQ(ouvinte.Verificacoes().size(), 2u);
  EXPECT_EQ(UltimoEstado(), kTelaOnLine);
  EXPECT_FALSE(painel->EmConsulta());
  EXPECT_EQ(log.Conta("disco cheio"), 2);
}

}  // namespace
