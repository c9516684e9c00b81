// The fan-out that hands each event to every observer attached.
#include <gtest/gtest.h>

#include <stdexcept>

#include "OuvinteGravador.h"
#include "Util.OuvintesOriel.h"

namespace {

TEST(OuvintesOrielTest, EveryObserverHasEveryEvent) {
  // Both recorders outlive the calls below; the fan-out gets them by name, and the assertions read
  // the same two objects afterwards.
  OuvinteGravador primeiro, segundo;
  TOuvintesOriel ouvintes;
  ouvintes.Adiciona(primeiro);
  ouvintes.Adiciona(segundo);

  TVerificacaoStatus verificacao;
  verificacao.EmissorRespondeu = true;
  verificacao.Filiais.push_back({"1", "Loja 1", 2, 1, "31/12/2027", 4});
  ouvintes.StatusVerificado(verificacao);
  ouvintes.EmissorIniciadoPeloOriel();
  ouvintes.AtualizacaoConcluida({"ATUALIZACAO_API", "1.0.0", "1.1.0", TDesfechoAtualizacao::Revertida});

  // The size is asserted before index 0 is read, so an observer that got nothing ends the test
  // instead of reading past an empty list.
  for (const OuvinteGravador* ouvinte : {&primeiro, &segundo}) {
    ASSERT_EQ(ouvinte->Verificacoes().size(), 1u);
    EXPECT_TRUE(ouvinte->Verificacoes()[0].EmissorRespondeu);
    EXPECT_EQ(ouvinte->Verificacoes()[0].Filiais.at(0).Cnpj, "1");
    EXPECT_EQ(ouvinte->Inicios(), 1);
    ASSERT_EQ(ouvinte->Atualizacoes().size(), 1u);
    EXPECT_EQ(ouvinte->Atualizacoes()[0].Desfecho, TDesfechoAtualizacao::Revertida);
  }
}

// Two of the three observers throw. The failure that comes back is that of the one attached first,
// "primeira"; "segunda" is dropped.
TEST(OuvintesOrielTest, AFailingObserverDoesNotKeepTheEventFromTheOthersAndItsFailureComesBack) {
  OuvinteGravador primeiro, segundo, terceiro;
  primeiro.falha = "primeira";
  segundo.falha = "segunda";
  TOuvintesOriel ouvintes;
  ouvintes.Adiciona(primeiro);
  ouvintes.Adiciona(segundo);
  ouvintes.Adiciona(terceiro);

  try {
    ouvintes.EmissorIniciadoPeloOriel();
    // Reached only when nothing was thrown, which would hide an observer's failure from the
    // caller.
    FAIL() << "the failure was swallowed";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "primeira");
  }
  // The third was called after two failures, and the second after one, so delivery goes on past a
  // throw and the rethrow waits until the end.
  EXPECT_EQ(terceiro.Inicios(), 1);
  EXPECT_EQ(segundo.Inicios(), 1);
}

TEST(OuvintesOrielTest, NoObserverTakesEveryEvent) {
  EXPECT_NO_THROW(NenhumOuvinte().StatusVerificado({}));
  EXPECT_NO_THROW(NenhumOuvinte().EmissorIniciadoPeloOriel());
  EXPECT_NO_THROW(NenhumOuvinte().AtualizacaoConcluida({}));
}

}  // namespace
