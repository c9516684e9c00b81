/*
 * Runs the command-line handler on argument lists and checks its exit code and what it writes to
 * two string streams standing in for standard output and standard error. Help and version end with
 * 0, an unknown option ends with 2, and an empty result lets start-up continue.
 */
#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "Oriel.Inicializacao.h"
#include "Oriel.LinhaComando.h"

namespace {

// An empty NaSaida or NosErros means that the stream must stay empty; any other text need only
// occur somewhere in it.
struct CasoLinhaOriel {
  std::vector<std::string> Argumentos;
  std::optional<int> Saida;  // none: Oriel goes on to start
  const char* NaSaida;       // expected on standard output
  const char* NosErros;      // expected on standard error
};

void PrintTo(const CasoLinhaOriel& caso, std::ostream* saida) {
  *saida << "Oriel";
  for (const std::string& argumento : caso.Argumentos) *saida << ' ' << argumento;
}

class OrielCommandLineTest : public ::testing::TestWithParam<CasoLinhaOriel> {};

TEST_P(OrielCommandLineTest, AnswersHelpAndVersionRefusesUnknownOptionsAndLetsTheRestStart) {
  const CasoLinhaOriel& caso = GetParam();
  std::ostringstream saida;
  std::ostringstream erros;
  EXPECT_EQ(AtendeLinhaComandoOriel(caso.Argumentos, saida, erros), caso.Saida);
  EXPECT_NE(saida.str().find(caso.NaSaida), std::string::npos) << saida.str();
  EXPECT_NE(erros.str().find(caso.NosErros), std::string::npos) << erros.str();
  // Searching for an empty string succeeds at position 0 in any text, so the search above proves
  // nothing for these cases and silence needs its own check.
  if (!*caso.NaSaida) {
    EXPECT_TRUE(saida.str().empty()) << saida.str();
  }
  if (!*caso.NosErros) {
    EXPECT_TRUE(erros.str().empty()) << erros.str();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, OrielCommandLineTest,
    ::testing::Values(CasoLinhaOriel{{}, std::nullopt, "", ""},
                      CasoLinhaOriel{{kArgumentoAtualizacao}, std::nullopt, "", ""},
                      // Any other word counts as no argument at start-up, as it always did.
                      CasoLinhaOriel{{"update"}, std::nullopt, "", ""},
                      CasoLinhaOriel{{"--help"}, 0, "Uso: Oriel [Update]", ""}, CasoLinhaOriel{{"-h"}, 0, "Update", ""},
                      CasoLinhaOriel{{"Update", "--version"}, 0, kVersaoOriel, ""},
                      CasoLinhaOriel{{"--nao-existe"}, 2, "", "Oriel: opção desconhecida: --nao-existe\nUso:"},
                      CasoLinhaOriel{{"Update", "-x"}, 2, "", "opção desconhecida: -x"}));

}  // namespace
