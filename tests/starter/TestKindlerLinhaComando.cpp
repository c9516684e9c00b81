/*
 * Feeds argument lists straight to TLinhaComandoKindler::Interpreta, with no process started.
 * Accepted lists are compared field by field with a CasoLinha, and refused ones must give no value
 * and leave a message in erro. An empty list is accepted and means Executar.
 */
#include <gtest/gtest.h>

#include "Kindler.LinhaComando.h"

namespace {

using TAcao = TLinhaComandoKindler::TAcao;

struct CasoLinha {
  std::vector<std::string> Argumentos;
  TAcao Acao;
  bool Silencioso;
  std::string PastaUnidades;
  std::string ServicoBanco;
  // Has a default so that the cases without a user can leave it out.
  std::string Usuario = "";
};

// Prints the case as the command line it stands for, so a failure can be repeated by hand.
void PrintTo(const CasoLinha& caso, std::ostream* saida) {
  *saida << "Kindler";
  for (const std::string& argumento : caso.Argumentos) *saida << ' ' << argumento;
}

class KindlerCommandLineTest : public ::testing::TestWithParam<CasoLinha> {};

TEST_P(KindlerCommandLineTest, ReadsTheSwitchesInAnyCaseAfterASlashOrAHyphen) {
  const CasoLinha& caso = GetParam();
  std::string erro;
  const auto linha = TLinhaComandoKindler::Interpreta(caso.Argumentos, erro);
  // Must stop the test here, because the lines below read through the optional. The message in
  // erro tells why the list was refused.
  ASSERT_TRUE(linha.has_value()) << erro;
  EXPECT_EQ(linha->Acao, caso.Acao);
  EXPECT_EQ(linha->Silencioso, caso.Silencioso);
  EXPECT_EQ(linha->PastaUnidades, caso.PastaUnidades);
  EXPECT_EQ(linha->ServicoBanco, caso.ServicoBanco);
  EXPECT_EQ(linha->Usuario, caso.Usuario);
}

// The switch's name ignores case, but its value is kept as typed: "--UNITDIR=/a b" gives "/a b",
// space included. Fields left empty in a case must come back empty, so one switch may not fill
// another's field.
INSTANTIATE_TEST_SUITE_P(
    Switches, KindlerCommandLineTest,
    ::testing::Values(CasoLinha{{}, TAcao::Executar, false, "", ""},
                      CasoLinha{{"/INSTALL"}, TAcao::Instalar, false, "", ""},
                      CasoLinha{{"-install"}, TAcao::Instalar, false, "", ""},
                      CasoLinha{{"/Install", "/silent"}, TAcao::Instalar, true, "", ""},
                      CasoLinha{{"-SILENT", "-UnInStAlL"}, TAcao::Desinstalar, true, "", ""},
                      CasoLinha{{"/UNINSTALL"}, TAcao::Desinstalar, false, "", ""},
                      CasoLinha{{"-install", "-unitdir=/tmp/u", "-database=postgresql@15-main.service"},
                                TAcao::Instalar,
                                false,
                                "/tmp/u",
                                "postgresql@15-main.service"},
                      CasoLinha{{"--install", "--UNITDIR=/a b"}, TAcao::Instalar, false, "/a b", ""},
                      CasoLinha{{"/INSTALL", "/USER=veltra"}, TAcao::Instalar, false, "", "", "veltra"}));

// Covers a word without a prefix, a misspelling, two actions at once, a missing or empty value, a
// value given to a switch that takes none, and a slash alone.
TEST(KindlerCommandLineTest, RefusesWhatItDoesNotKnow) {
  for (const std::vector<std::string>& argumentos : std::vector<std::vector<std::string>>{{"install"},
                                                                                          {"/INSTAL"},
                                                                                          {"/install", "/uninstall"},
                                                                                          {"-unitdir="},
                                                                                          {"-silent=1"},
                                                                                          {"/"},
                                                                                          {"-install=yes"},
                                                                                          {"-user="},
                                                                                          {"-user"}}) {
    // New for each list, so a message left by an earlier refusal can't satisfy the check. The
    // lists must not be empty, as front() names the one that failed.
    std::string erro;
    EXPECT_FALSE(TLinhaComandoKindler::Interpreta(argumentos, erro).has_value()) << argumentos.front();
    EXPECT_FALSE(erro.empty());
  }
}

}  // namespace
