/*
 * Runs the built programs as child processes and holds them to the same command line rules. Help
 * and version requests must answer on standard output with exit code 0, and an unknown option must
 * be refused on standard error with code 2. The parameterized test takes one program at a time
 * through the whole of kCasos, comparing exit code, both outputs and the content of the folder it
 * ran in. A second test covers the slash forms for the first two programs of the table.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "ProcessoFilho.h"
#include "TempDir.h"
#include "platform/Platform.Paths.h"

namespace {

constexpr auto kLimite = std::chrono::seconds(30);

struct Programa {
  const char* Nome;        // as it names itself
  const char* Executavel;  // the build's file
};

// The order matters: the test of the slash forms picks Oriel and Kindler as entries 0 and 1.
const Programa kProgramas[] = {{"Oriel", ORIEL_EXE},
                               {"Kindler", KINDLER_EXE},
                               {"ConfiguraBanco", CONFIGURABANCO_EXE},
                               {"fiscald.exe", FISCALD_EXE},
                               {"versoesd", VERSOESD_EXE}};

enum class Esperado { Ajuda, Versao, Recusa };

struct Caso {
  std::vector<std::string> Argumentos;
  Esperado Resultado;
};

const Caso kCasos[] = {
    {{"--help"}, Esperado::Ajuda},
    {{"-h"}, Esperado::Ajuda},
    {{"--version"}, Esperado::Versao},
    {{"--nao-existe"}, Esperado::Recusa},
    {{"--nao-existe", "--help"}, Esperado::Ajuda},  // a request for help wins over what is wrong
    {{"-install", "--version"}, Esperado::Versao},  // and over what would otherwise be done
};

std::string Descreve(const Programa& programa, const Caso& caso) {
  std::string texto = programa.Nome;
  for (const std::string& argumento : caso.Argumentos) texto += " " + argumento;
  return texto;
}

void PrintTo(const Programa& programa, std::ostream* saida) { *saida << programa.Nome; }

class CommandLineConventionsTest : public ::testing::TestWithParam<Programa> {};

// Each program runs from a folder of its own, so whatever it would start (a log, a unit, a state
// file, a port file) shows up there.
TEST_P(CommandLineConventionsTest, HelpAndVersionPrintAndStartNothingAndAnUnknownOptionEndsWithTwo) {
  const Programa& programa = GetParam();
  TempDir pasta;
  // The captured outputs go to a second folder, so that they don't count as files the program
  // created in its own.
  TempDir saidas;
  const std::filesystem::path executavel =
      pasta / platform::Utf8FromPath(platform::PathFromUtf8(programa.Executavel).filename());
  std::filesystem::copy_file(programa.Executavel, executavel);

  // The cases share one folder, so a file left by one of them is reported again under those that
  // follow; the first failure is the one to look at.
  for (const Caso& caso : kCasos) {
    SCOPED_TRACE(Descreve(programa, caso));
    ProcessoFilho processo(executavel, caso.Argumentos,
                           {.PastaTrabalho = pasta.path(),
                            .ArquivoSaida = saidas / "stdout.txt",
                            .ArquivoErros = saidas / "stderr.txt",
                            .SemTela = true});
    ASSERT_TRUE(processo.Iniciou());
    // An empty result, with no exit code, equals neither 0 nor 2, so it fails the comparisons
    // below.
    const auto codigo = processo.EsperaTermino(kLimite);
    const std::string saida = ReadWholeFile(saidas / "stdout.txt");
    const std::string erros = ReadWholeFile(saidas / "stderr.txt");
    switch (caso.Resultado) {
      case Esperado::Ajuda:
        EXPECT_EQ(codigo, 0);
        EXPECT_NE(saida.find("Uso:"), std::string::npos) << saida;
        EXPECT_NE(saida.find("--version"), std::string::npos) << saida;
        EXPECT_NE(saida.find(programa.Nome), std::string::npos) << saida;
        EXPECT_EQ(erros, "");
        break;
      case Esperado::Versao:
        EXPECT_EQ(codigo, 0);
        EXPECT_TRUE(saida.starts_with(std::string(programa.Nome) + " " + VERSAO_PROJETO)) << saida;
        // The first newline must be the last character, which means exactly one line. Empty output
        // would pass this check, since npos equals 0 - 1 in size_t; it is the starts_with above
        // that rejects it.
        EXPECT_EQ(saida.find('\n'), saida.size() - 1) << saida;
        EXPECT_EQ(erros, "");
        break;
      case Esperado::Recusa:
        EXPECT_EQ(codigo, 2);
        // A refusal leaves standard output empty, so a caller reading it never takes the usage
        // text for a result.
        EXPECT_EQ(saida, "");
        EXPECT_TRUE(erros.starts_with(std::string(programa.Nome) + ": ")) << erros;
        EXPECT_NE(erros.find("--nao-existe"), std::string::npos) << erros;
        EXPECT_NE(erros.find("Uso:"), std::string::npos) << erros;
        break;
    }
    std::vector<std::string> criados;
    // The copied executable is the only entry expected here; the names of the others are gathered
    // so that the failure message can list them.
    for (const auto& entrada : std::filesystem::directory_iterator(pasta.path()))
      if (entrada.path() != executavel) criados.push_back(platform::Utf8FromPath(entrada.path().filename()));
    EXPECT_TRUE(criados.empty()) << "started something: " << ::testing::PrintToString(criados);
  }
}

// Kindler and Oriel also take their switches after "/", as Windows programs do, and say so.
TEST(CommandLineConventionsTest, KindlerAndOrielAnswerTheWindowsFormsOfHelpAndVersion) {
  TempDir saidas;
  for (const Programa& programa : {kProgramas[0], kProgramas[1]}) {
    // The loop variable is a std::string, not the literal's pointer, so the comparison with
    // "/Version" below is by content. The mixed spellings check that case is ignored.
    for (const std::string pedido : {"/?", "/help", "/HELP", "/Version"}) {
      SCOPED_TRACE(std::string(programa.Nome) + " " + pedido);
      ProcessoFilho processo(programa.Executavel, {pedido},
                             {.PastaTrabalho = saidas.path(),
                              .ArquivoSaida = saidas / "stdout.txt",
                              .ArquivoErros = saidas / "stderr.txt",
                              .SemTela = true});
      ASSERT_TRUE(processo.Iniciou());
      EXPECT_EQ(processo.EsperaTermino(kLimite), 0);
      const std::string saida = ReadWholeFile(saidas / "stdout.txt");
      if (pedido == "/Version") {
        EXPECT_TRUE(saida.starts_with(std::string(programa.Nome) + " " + VERSAO_PROJETO)) << saida;
      } else {
        EXPECT_NE(saida.find("Uso:"), std::string::npos) << saida;
        EXPECT_NE(saida.find("/?"), std::string::npos) << saida;
      }
      EXPECT_EQ(ReadWholeFile(saidas / "stderr.txt"), "");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, CommandLineConventionsTest, ::testing::ValuesIn(kProgramas),
                         [](const ::testing::TestParamInfo<Programa>& programa) {
                           // GoogleTest takes only letters, digits and underscores in these names,
                           // so "fiscald.exe" becomes "fiscaldexe".
                           std::string nome = programa.param.Nome;
                           std::erase(nome, '.');
                           return nome;
                         });

}  // namespace
