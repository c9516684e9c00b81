/*
 * Checks the message box functions with and without a backend to show the boxes. CaixasDeMensagem
 * records each box and supplies the answer to questions, and Controle counts how often it is given
 * the focus.
 */
#include <gtest/gtest.h>

#include "CaixasDeMensagem.h"
#include "uMessageUtil.h"

namespace {

// A control whose readiness for the focus is fixed at construction, so a test can tell a skipped
// focus from a given one.
class Controle : public TComponenteFoco {
 public:
  explicit Controle(bool pPodeReceber) : vPodeReceber(pPodeReceber) {}
  bool PodeReceberFoco() const override { return vPodeReceber; }
  void RecebeFoco() override { ++focos; }
  int focos = 0;

 private:
  bool vPodeReceber;
};

TEST(MessageUtilTest, WithoutABackendShowsNothingAndQuestionsAnswerYes) {
  Controle controle(true);
  // The default button is No, yet the answer is yes: without a backend the default does not
  // decide.
  EXPECT_TRUE(TMessageUtil::Pergunta("Continuar?", &controle, TBotaoMensagem::Nao));
  EXPECT_TRUE(TMessageUtil::Pergunta("Continuar?", TBotaoMensagem::Nao));
  EXPECT_TRUE(TMessageUtil::Alerta("x", &controle));
  EXPECT_EQ(controle.focos, 0);
}

TEST(MessageUtilTest, EachFunctionShowsItsKindAndAQuestionGivesTheAnswer) {
  CaixasDeMensagem caixas;
  caixas.Responde(false);

  EXPECT_TRUE(TMessageUtil::Alerta("a"));
  EXPECT_TRUE(TMessageUtil::Erro("e"));
  EXPECT_TRUE(TMessageUtil::Informacao("i"));
  // The backend was told to answer no, which reaches the caller as false; the three calls before
  // it return true regardless.
  EXPECT_FALSE(TMessageUtil::Pergunta("p1", nullptr, TBotaoMensagem::Nao));
  caixas.Responde(true);
  EXPECT_TRUE(TMessageUtil::Pergunta("p2", TBotaoMensagem::Sim));

  const auto mostradas = caixas.Caixas();
  ASSERT_EQ(mostradas.size(), 5u);
  EXPECT_EQ(mostradas[0].Tipo, TTipoMensagem::Alerta);
  EXPECT_EQ(mostradas[1].Tipo, TTipoMensagem::Erro);
  EXPECT_EQ(mostradas[2].Tipo, TTipoMensagem::Informacao);
  EXPECT_EQ(mostradas[3].Tipo, TTipoMensagem::Pergunta);
  EXPECT_EQ(mostradas[3].BotaoPadrao, TBotaoMensagem::Nao);
  EXPECT_EQ(mostradas[4].Texto, "p2");
}

TEST(MessageUtilTest, TheControlGetsTheFocusAfterTheBoxOnlyIfItCan) {
  CaixasDeMensagem caixas;
  Controle habilitado(true);
  Controle desabilitado(false);

  TMessageUtil::Informacao("i", &habilitado);
  TMessageUtil::Alerta("a", &desabilitado);

  EXPECT_EQ(habilitado.focos, 1);
  EXPECT_EQ(desabilitado.focos, 0);
}

}  // namespace
