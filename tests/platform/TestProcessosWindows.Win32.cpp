/*
 * Runs real Windows processes through the platform layer and checks how they are counted, ended,
 * collected and read from. Where a test needs a process that stays alive, it starts the helper's
 * program with a filter inside ComEvento, and the child's side blocks on a named event taken from
 * the environment. The parent waits until the count shows the child, ends it by its process number
 * and looks at the count again. The remaining checks run cmd.exe for its output and exit code, and
 * start a detached program for the shell's result numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "EsperaAte.h"
#include "FilhoDoTeste.Win32.h"
#include "platform/Platform.Ascii.h"
#include "platform/Platform.Commands.h"
#include "platform/Platform.ProcessControl.h"
#include "platform/Platform.Processes.h"
#include "platform/Platform.Shell.h"
#include "platform/Platform.Paths.h"

namespace {

constexpr std::chrono::seconds kLimite{30};

// Takes a fresh count each time the condition runs, because a process appears and goes in its own
// time. The comparison is exact, so a second process of the same name fails it just as a missing
// one does.
bool Contado(const FilhoDoTeste& filho, int quantos) {
  return EsperaAte([&] { return platform::CountProcessesNamed(filho.Nome()) == quantos; }, kLimite);
}

}  // namespace

// The child's side: not a test of its own, skipped unless a test started it.
TEST(WindowsTestChild, WaitsForTheParentsSignal) {
  const char* evento = std::getenv(FilhoDoTeste::kVariavelEvento);
  if (!evento) GTEST_SKIP() << "only run as the child of a Windows process test";
  // SYNCHRONIZE is the one right a wait needs. Opening does not create the event, so it must exist
  // before the child gets here.
  const HANDLE sinal = OpenEventA(SYNCHRONIZE, FALSE, evento);
  ASSERT_NE(sinal, nullptr);
  WaitForSingleObject(sinal, INFINITE);
  CloseHandle(sinal);
}

TEST(WindowsProcessesTest, AnEndedChildIsNotCountedWhileItsHandleIsStillOpen) {
  FilhoDoTeste filho;
  const platform::SpawnResult iniciado = filho.ComEvento([&] {
    return platform::SpawnChild({filho.Caminho(), FilhoDoTeste::kFiltro});
  });
  ASSERT_GT(iniciado.pid, 0) << iniciado.error;
  ASSERT_TRUE(Contado(filho, 1));
  // The name matches whatever its ASCII case, but a full path is not a name and counts nothing.
  EXPECT_EQ(platform::CountProcessesNamed(platform::AsciiUpper(filho.Nome())), 1);
  EXPECT_EQ(platform::CountProcessesNamed("C:\\x\\" + filho.Nome()), 0);
  EXPECT_FALSE(platform::ChildEnded(iniciado.pid, false));
  // Our own child runs for our account, which the trusted count takes.
  EXPECT_EQ(platform::CountProcessesNamed(filho.Nome(), platform::TrustedUsers()), 1);
  const auto vivos = platform::TakeProcessSnapshot();
  ASSERT_TRUE(vivos.has_value());
  const auto proprio = std::find_if(vivos->begin(), vivos->end(), [&](const auto& p) { return p.pid == iniciado.pid; });
  // The owner is read through this iterator next, so a missing entry has to stop the test here.
  ASSERT_NE(proprio, vivos->end());
  EXPECT_EQ(proprio->owner, platform::CurrentUser());

  platform::KillChildGroup(iniciado.pid);
  EXPECT_TRUE(platform::ChildEnded(iniciado.pid, true));
  // Not collected yet: the system keeps the ended process while we hold its handle.
  EXPECT_EQ(platform::CountProcessesNamed(filho.Nome()), 0);
  const auto snapshot = platform::TakeProcessSnapshot();
  ASSERT_TRUE(snapshot.has_value());
  for (const auto& processo : *snapshot) EXPECT_NE(processo.pid, iniciado.pid);
  // Collecting comes last, since the counts above need the ended child still uncollected. A killed
  // child gives 1 as its exit code.
  EXPECT_EQ(platform::ReapChild(iniciado.pid), 1);
}

TEST(WindowsProcessesTest, EndingAChildEndsWhatItStartedToo) {
  FilhoDoTeste filho;
  // The process number is that of cmd.exe, while the process counted is the one cmd.exe started. A
  // count of 0 after the kill therefore shows that it reached the grandchild too.
  const platform::SpawnResult interpretador = filho.ComEvento(
      [&] { return platform::SpawnCommandLine("cmd.exe /c \"" + filho.Caminho() + "\" " + FilhoDoTeste::kFiltro); });
  ASSERT_GT(interpretador.pid, 0) << interpretador.error;
  ASSERT_TRUE(Contado(filho, 1));
  platform::KillChildGroup(interpretador.pid);
  platform::ReapChild(interpretador.pid);
  EXPECT_TRUE(Contado(filho, 0));
}

TEST(WindowsProcessesTest, ACommandsOutputAndExitCodeComeBack) {
  platform::OutputPipe tubo;
  ASSERT_TRUE(tubo.Valid());
  platform::SpawnOptions opcoes;
  opcoes.output = platform::ChildOutput::ToDescriptor;
  opcoes.descriptor = tubo.WriteDescriptor();
  // Letters every OEM code page of Latin script has: the console's bytes come back as UTF-8.
  const platform::SpawnResult filho = platform::SpawnCommandLine("cmd.exe /c echo açúcar é bom& exit 3", opcoes);
  ASSERT_GT(filho.pid, 0) << filho.error;
  // A pipe reports its end only when no write handle is left open. With ours still open, the loop
  // below would not see the pipe close after cmd.exe has gone.
  tubo.CloseWriteEnd();
  std::string saida;
  bool fechado = false;
  while (!fechado) saida += tubo.Read(4096, 30'000, fechado);
  // Drops the line end that echo adds. If nothing but blanks came, npos + 1 wraps to 0 and the
  // comparison fails on an empty text instead of throwing.
  EXPECT_EQ(saida.substr(0, saida.find_last_not_of("\r\n ") + 1), "açúcar é bom");
  EXPECT_EQ(platform::ReapChild(filho.pid), 3);
  EXPECT_EQ(platform::RunAndWait({"cmd.exe", "/c", "exit 5"}, {platform::ChildOutput::Discard}), 5);
  // A program that cannot be started gives no value at all, which keeps it apart from one that ran
  // and returned a number.
  EXPECT_FALSE(platform::RunAndWait({"oriel-programa-que-nao-existe.exe"}).has_value());
}

TEST(ShellWindowsTest, StartsHiddenWithTheShellsOwnNumbers) {
  FilhoDoTeste filho;
  const platform::StartResult iniciado =
      filho.ComEvento([&] { return platform::StartProgramDetached(filho.Caminho(), {FilhoDoTeste::kFiltro}); });
  ASSERT_TRUE(iniciado.started) << iniciado.error;
  // ShellExecute's convention: numbers above 32 mean success, the others are error codes.
  EXPECT_GT(iniciado.shellResult, 32);
  ASSERT_GT(iniciado.pid, 0);
  ASSERT_TRUE(Contado(filho, 1));
  EXPECT_NE(platform::ProcessExecutablePath(iniciado.pid).find(filho.Nome()), std::string::npos);
  EXPECT_TRUE(platform::KillProcessTree(iniciado.pid));
  EXPECT_TRUE(Contado(filho, 0));

  const TempDir pasta;
  // The first path lacks only the file, the second its folder as well, and each has its own error
  // number.
  const struct {
    std::string programa;
    int numero;
  } falhas[] = {{platform::Utf8FromPath(pasta / "fiscald.exe"), platform::kShellFileNotFound},
                {platform::Utf8FromPath(pasta / "faltando" / "fiscald.exe"), platform::kShellPathNotFound}};
  for (const auto& falha : falhas) {
    const platform::StartResult recusado = platform::StartProgramDetached(falha.programa);
    EXPECT_FALSE(recusado.started) << falha.programa;
    EXPECT_EQ(recusado.shellResult, falha.numero) << falha.programa;
    EXPECT_NE(recusado.error.find(falha.programa), std::string::npos) << recusado.error;
  }
}
