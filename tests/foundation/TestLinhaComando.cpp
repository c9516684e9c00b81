/*
 * Checks how command-line arguments become a standard request and how a program answers it. The
 * two parameterized suites compare the value PedidoPadrao returns for an argument list, and the
 * AtendePedidoPadrao tests go one step further, to the exit code and the printed text. There an
 * empty optional means that the program carries on, while 0 means that the request was answered.
 * RecusaLinhaComando covers the other way out, a refused argument, with code 2. Output goes to
 * string streams, so exact texts can be compared.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "foundation/Util.LinhaComando.h"

namespace {

// Ajuda holds more than Uso, so a comparison shows which of the two was printed. Tests that need
// other settings change a copy.
const TProgramaLinhaComando kPrograma{"Prog", "Uso: Prog [-x]\n", "Prog - faz algo\n\nUso: Prog [-x]\n", {}};

struct CasoPedido {
  std::vector<std::string> Argumentos;
  TPedidoPadrao Pedido;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CasoPedido. A failing case then reads like a command line, "programa --version --help".
void PrintTo(const CasoPedido& caso, std::ostream* saida) {
  *saida << "programa";
  for (const std::string& argumento : caso.Argumentos) *saida << ' ' << argumento;
}

class StandardRequestTest : public ::testing::TestWithParam<CasoPedido> {};

TEST_P(StandardRequestTest, FindsTheFirstHelpOrVersionRequestAnywhere) {
  EXPECT_EQ(PedidoPadrao(GetParam().Argumentos), GetParam().Pedido);
}

// The first request in argument order wins, so swapping --version and --help swaps the result, and
// an unrelated switch before a request does not stop the search.
INSTANTIATE_TEST_SUITE_P(
    Arguments, StandardRequestTest,
    ::testing::Values(CasoPedido{{}, TPedidoPadrao::Nenhum}, CasoPedido{{"Update"}, TPedidoPadrao::Nenhum},
                      CasoPedido{{"--help"}, TPedidoPadrao::Ajuda}, CasoPedido{{"-h"}, TPedidoPadrao::Ajuda},
                      CasoPedido{{"--version"}, TPedidoPadrao::Versao},
                      CasoPedido{{"-install", "--help"}, TPedidoPadrao::Ajuda},
                      CasoPedido{{"--version", "--help"}, TPedidoPadrao::Versao},
                      CasoPedido{{"--help", "--version"}, TPedidoPadrao::Ajuda},
                      // Near misses are the program's to refuse, not requests.
                      CasoPedido{{"-help"}, TPedidoPadrao::Nenhum}, CasoPedido{{"--HELP"}, TPedidoPadrao::Nenhum},
                      CasoPedido{{"--help=1"}, TPedidoPadrao::Nenhum}, CasoPedido{{"-v"}, TPedidoPadrao::Nenhum},
                      CasoPedido{{"--versions"}, TPedidoPadrao::Nenhum}));

class SlashRequestTest : public ::testing::TestWithParam<CasoPedido> {};

// Programs whose switches also come after "/" take the Windows forms, in any case; the others
// leave them to be refused.
TEST_P(SlashRequestTest, FindsSlashFormsOnlyForProgramsThatTakeThem) {
  EXPECT_EQ(PedidoPadrao(GetParam().Argumentos, true), GetParam().Pedido);
  // Pedido holds only for the call with true. Leaving the flag out must mean the same as passing
  // false.
  EXPECT_EQ(PedidoPadrao(GetParam().Argumentos, false), PedidoPadrao(GetParam().Argumentos));
}

// Case is ignored but the whole argument must match, and "/h" is no request although "-h" is one.
INSTANTIATE_TEST_SUITE_P(
    Arguments, SlashRequestTest,
    ::testing::Values(CasoPedido{{"/?"}, TPedidoPadrao::Ajuda}, CasoPedido{{"/help"}, TPedidoPadrao::Ajuda},
                      CasoPedido{{"/HELP"}, TPedidoPadrao::Ajuda}, CasoPedido{{"/Version"}, TPedidoPadrao::Versao},
                      CasoPedido{{"/INSTALL", "/?"}, TPedidoPadrao::Ajuda},
                      CasoPedido{{"/version", "--help"}, TPedidoPadrao::Versao},
                      CasoPedido{{"/INSTALL"}, TPedidoPadrao::Nenhum}, CasoPedido{{"/h"}, TPedidoPadrao::Nenhum},
                      CasoPedido{{"/??"}, TPedidoPadrao::Nenhum}, CasoPedido{{"/help=1"}, TPedidoPadrao::Nenhum}));

TEST(AtendePedidoPadrao, SlashHelpIsAnsweredOnlyForProgramsThatTakeSlashSwitches) {
  TProgramaLinhaComando comBarra = kPrograma;
  comBarra.ChavesComBarra = true;
  std::ostringstream saida;
  EXPECT_EQ(AtendePedidoPadrao({"/?"}, comBarra, saida), 0);
  EXPECT_EQ(saida.str(), kPrograma.Ajuda);
  std::ostringstream semBarra;
  EXPECT_FALSE(AtendePedidoPadrao({"/?"}, kPrograma, semBarra).has_value());
  EXPECT_EQ(semBarra.str(), "");
}

TEST(AtendePedidoPadrao, HelpPrintsTheWholeTextOrTheUsageWhenThereIsNoOther) {
  std::ostringstream saida;
  EXPECT_EQ(AtendePedidoPadrao({"--help"}, kPrograma, saida), 0);
  EXPECT_EQ(saida.str(), kPrograma.Ajuda);

  TProgramaLinhaComando soUso = kPrograma;
  // With no help text, the usage must take its place instead of an empty answer.
  soUso.Ajuda.clear();
  std::ostringstream saidaUso;
  EXPECT_EQ(AtendePedidoPadrao({"-h"}, soUso, saidaUso), 0);
  EXPECT_EQ(saidaUso.str(), kPrograma.Uso);
}

TEST(AtendePedidoPadrao, VersionPrintsOneLineWithTheProjectVersionAndTheProgramsOwn) {
  std::ostringstream saida;
  EXPECT_EQ(AtendePedidoPadrao({"--version"}, kPrograma, saida), 0);
  EXPECT_EQ(saida.str(), std::string("Prog ") + VersaoProjeto() + "\n");

  TProgramaLinhaComando comPropria = kPrograma;
  comPropria.VersaoPropria = "v.1.02ab (xx)";
  std::ostringstream saidaPropria;
  EXPECT_EQ(AtendePedidoPadrao({"--version"}, comPropria, saidaPropria), 0);
  EXPECT_EQ(saidaPropria.str(), std::string("Prog ") + VersaoProjeto() + " (v.1.02ab (xx))\n");
  // The comparisons above take the version from the same function on both sides, so they would
  // pass with an empty one; this line would not.
  EXPECT_NE(std::string(VersaoProjeto()).find('.'), std::string::npos);
}

TEST(AtendePedidoPadrao, WithoutARequestNothingIsPrintedAndTheProgramGoesOn) {
  std::ostringstream saida;
  EXPECT_FALSE(AtendePedidoPadrao({"-install", "x"}, kPrograma, saida).has_value());
  EXPECT_TRUE(saida.str().empty());
}

TEST(RecusaLinhaComando, NamesTheProgramAndTheReasonThenShowsTheUsageWithCodeTwo) {
  std::ostringstream erros;
  EXPECT_EQ(RecusaLinhaComando(kPrograma, "opção desconhecida: -y", erros), 2);
  EXPECT_EQ(erros.str(), "Prog: opção desconhecida: -y\nUso: Prog [-x]\n");
}

}  // namespace
