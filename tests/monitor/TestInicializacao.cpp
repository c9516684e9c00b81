#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "LogDoTeste.h"
#include "Controller.CicloAtualizacao.h"
#include "Oriel.Inicializacao.h"
#include "TempDir.h"
#include "foundation/Util.GlobalVAR.h"

namespace {

class StartUpTest : public ::testing::Test {
 protected:
  // Whatever an earlier test left, so a test sees whether the start-up set it.
  StartUpTest() { VersaoSistema = "antes do teste"; }

  TAmbienteInicializacao Ambiente(int pCopias) {
    return {pasta / "Oriel",
            [this, pCopias](std::string_view pNome) {
              nomesContados.emplace_back(pNome);
              return pCopias;
            },
            &log.Arquivo()};
  }

  std::filesystem::path Marcador() const { return pasta / kMarcadorReinicioEmissor; }

  LogDoTeste log;
  TempDir pasta;
  std::vector<std::string> nomesContados;
};

TEST_F(StartUpTest, ASecondCopyEndsWithALineWithoutSender) {
  WriteWholeFile(Marcador(), "x");

  EXPECT_FALSE(InicializaOriel({}, Ambiente(2)));

  ASSERT_EQ(nomesContados, std::vector<std::string>{"Oriel"});
  const auto linhas = log.Linhas();
  ASSERT_EQ(linhas.size(), 1u);
  EXPECT_EQ(linhas[0].Nivel, "DEBUG");
  EXPECT_EQ(linhas[0].Remetente, "*");
  EXPECT_EQ(linhas[0].Texto, "O aplicativo já está em execução.");
  EXPECT_TRUE(std::filesystem::exists(Marcador())) << "nothing after the refusal runs";
  EXPECT_NE(VersaoSistema, kVersaoOriel);
}

TEST_F(StartUpTest, OnlyTheExactUpdateArgumentSkipsTheCount) {
  struct Caso {
    std::vector<std::string> argumentos;
    bool continua;
  };
  const Caso casos[] = {
      {{"Update"}, true},           {{"update"}, false},         {{"UPDATE"}, false},
      {{"Outro", "Update"}, false}, {{"Update", "Outro"}, true},
  };
  for (const auto& caso : casos) {
    nomesContados.clear();
    EXPECT_EQ(InicializaOriel(caso.argumentos, Ambiente(2)), caso.continua) << caso.argumentos.front();
    EXPECT_EQ(nomesContados.empty(), caso.argumentos.front() == "Update");
  }
}

TEST_F(StartUpTest, FirstCopyWithoutAMarkerWritesNothingAndSetsVersionAndModule) {
  ASSERT_TRUE(InicializaOriel({}, Ambiente(1)));
  EXPECT_EQ(VersaoSistema, "v.29.07ea0 (ox)");
  EXPECT_EQ(ModuloSistema, 15);
  EXPECT_TRUE(log.Linhas().empty());
}

TEST_F(StartUpTest, AFailingCountCountsAsTheFirstCopy) { EXPECT_TRUE(InicializaOriel({}, Ambiente(0))); }

TEST_F(StartUpTest, APresentMarkerIsDeletedWithOneLine) {
  WriteWholeFile(Marcador(), "x");

  ASSERT_TRUE(InicializaOriel({}, Ambiente(1)));

  EXPECT_FALSE(std::filesystem::exists(Marcador()));
  const auto linhas = log.Linhas();
  ASSERT_EQ(linhas.size(), 1u);
  EXPECT_EQ(linhas[0].Texto, "Deletando o force_restart_fiscald.");
  EXPECT_EQ(linhas[0].Remetente, "*");
}

TEST_F(StartUpTest, AMarkerThatCannotBeDeletedGivesTwoLinesAndStartUpGoesOn) {
  // A folder with something inside stands for a file that the system refuses to delete.
  std::filesystem::create_directory(Marcador());
  WriteWholeFile(Marcador() / "preso", "x");

  EXPECT_TRUE(InicializaOriel({"Update"}, Ambiente(3)));

  EXPECT_EQ(log.Textos(), (std::vector<std::string>{"Deletando o force_restart_fiscald.",
                                                    "Não foi possível deletar o force_restart_fiscald."}));
  EXPECT_EQ(VersaoSistema, kVersaoOriel);
}

// The copy that installed this one waits for its word that it is up; starting is not being up
// (a crash before the first status check left the new version installed and not refused), so
// the start itself gives no word.
TEST_F(StartUpTest, ACopyStartedByTheUpdateDoesNotAnnounceItselfAtStart) {
  ASSERT_TRUE(InicializaOriel({"Update"}, Ambiente(2)));
  EXPECT_FALSE(std::filesystem::exists(pasta / kSinalNovaCopia));
  EXPECT_TRUE(IniciadaPelaAtualizacao({"Update"}));
  EXPECT_FALSE(IniciadaPelaAtualizacao({"update"}));
  EXPECT_FALSE(IniciadaPelaAtualizacao({}));
}

}  // namespace
