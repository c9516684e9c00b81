/*
 * Checks the number that tells how starting a program went, first from errno values alone and then
 * through real starts in a temporary folder. Arquivo makes the files to start, with chosen content
 * and permissions, and StartProgramDetached reports the outcome. A failed start gives one of the
 * small codes, a pid of 0 and an error naming the program; a successful one gives a number above
 * 32 and the pid of the running process.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sys/wait.h>

#include "platform/Platform.Shell.h"
#include "EsperaAte.h"
#include "TempDir.h"
#include "platform/Platform.Paths.h"

namespace {

struct CasoErro {
  int Erro;
  // Decides between the two numbers of ENOENT: 2 when the folder is there, 3 when it is not.
  bool PastaExiste;
  int Esperado;
};

void PrintTo(const CasoErro& caso, std::ostream* saida) {
  *saida << "errno " << caso.Erro << (caso.PastaExiste ? "" : " without its folder");
}

class ShellResultTest : public ::testing::TestWithParam<CasoErro> {};

TEST_P(ShellResultTest, NumbersAFailedStartTheWayTheWindowsShellDoes) {
  EXPECT_EQ(platform::ShellResultForError(GetParam().Erro, GetParam().PastaExiste), GetParam().Esperado);
}

INSTANTIATE_TEST_SUITE_P(Errors, ShellResultTest,
                         ::testing::Values(CasoErro{ENOENT, true, 2}, CasoErro{ENOENT, false, 3},
                                           CasoErro{ENOTDIR, true, 3}, CasoErro{EACCES, true, 5},
                                           CasoErro{EPERM, true, 5}, CasoErro{ENOEXEC, true, 11},
                                           CasoErro{ENOMEM, true, 8}, CasoErro{EAGAIN, true, 8}));

std::filesystem::path Arquivo(const TempDir& pasta, const std::string& nome, const std::string& conteudo,
                              std::filesystem::perms permissoes) {
  const auto arquivo = pasta / nome;
  WriteWholeFile(arquivo, conteudo);
  // Replaces the whole mode after the write, so the umask has no say in which execute bits the
  // file ends up with.
  std::filesystem::permissions(arquivo, permissoes);
  return arquivo;
}

TEST(StartProgramDetachedResultTest, EachWayAStartFailsHasItsNumber) {
  TempDir pasta;
  using std::filesystem::perms;
  const auto semExecucao = Arquivo(pasta, "semexecucao", "#!/bin/sh\n", perms::owner_read | perms::owner_write);
  // With neither a "#!" line nor an executable's header, the kernel answers ENOEXEC, number 11.
  // The length 24 is the text's 23 bytes in UTF-8 plus the literal's closing zero.
  const auto naoPrograma =
      Arquivo(pasta, "naoprograma", std::string("\x01\x02\x03 não é um programa", 24), perms::owner_all);
  // Root may run a file without the execute bit only when some execute bit is set; none is.
  const struct {
    std::string Programa;
    int Esperado;
  } casos[] = {{platform::Utf8FromPath(pasta / "fiscald.exe"), 2},
               {platform::Utf8FromPath(pasta / "faltando" / "fiscald.exe"), 3},
               {platform::Utf8FromPath(semExecucao), 5},
               {platform::Utf8FromPath(naoPrograma), 11}};
  for (const auto& caso : casos) {
    const platform::StartResult resultado = platform::StartProgramDetached(caso.Programa);
    EXPECT_FALSE(resultado.started) << caso.Programa;
    EXPECT_EQ(resultado.shellResult, caso.Esperado) << caso.Programa;
    EXPECT_EQ(resultado.pid, 0);
    EXPECT_NE(resultado.error.find(caso.Programa), std::string::npos);
  }
}

TEST(StartProgramDetachedResultTest, AStartedProgramIsAboveThirtyTwoAndNamesTheProcessItBecame) {
  TempDir pasta;
  const auto marca = pasta / "pid";
  // The script writes its own pid, $$, to the path given as its first argument, to be compared
  // with the pid reported.
  const auto script = Arquivo(pasta, "programa", "#!/bin/sh\necho $$ > \"$1\"\n", std::filesystem::perms::owner_all);
  const platform::StartResult resultado =
      platform::StartProgramDetached(platform::Utf8FromPath(script), {platform::Utf8FromPath(marca)});
  ASSERT_TRUE(resultado.started) << resultado.error;
  EXPECT_GT(resultado.shellResult, 32);
  // The shell creates the file before echo fills it, so the wait is for the closing newline:
  // std::stoi throws on empty text.
  ASSERT_TRUE(EsperaAte([&] { return ReadWholeFile(marca).ends_with("\n"); }, std::chrono::seconds(10)));
  EXPECT_EQ(std::stoi(ReadWholeFile(marca)), resultado.pid);
}

}  // namespace
