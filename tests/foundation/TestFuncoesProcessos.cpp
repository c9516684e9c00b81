/*
 * Checks how TFuncoes starts, finds, names and ends processes, using real children of the test.
 * ProcessoNomeado runs a copy of sleep under a chosen name, so searches by name hit only what the
 * test started. Estado reads /proc, and the two helpers built on it tell a running process from an
 * ended one. Starting and ending take effect with a delay, so the tests poll with EsperaAte before
 * they judge.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <sstream>
#include <unistd.h>

#include "EsperaAte.h"
#include "ProcessoFilho.h"
#include "TempDir.h"
#include "helpers/Util.Funcoes.h"
#include "platform/Platform.Paths.h"

namespace {

using namespace std::chrono_literals;

// A copy of `sleep` under a name of the test's own, running as a child of the test.
class ProcessoNomeado {
 public:
  // The child sleeps for 30 seconds, longer than the 10 second waits of the tests, so it does not
  // end by itself in the middle of one.
  ProcessoNomeado(const TempDir& pasta, const std::string& nome)
      : executavel_(Copia(pasta, nome)), processo_(executavel_, {"30"}) {}
  pid_t Pid() const { return processo_.Pid(); }
  const std::filesystem::path& Executavel() const { return executavel_; }
  ProcessoFilho& Processo() { return processo_; }

 private:
  static std::filesystem::path Copia(const TempDir& pasta, const std::string& nome) {
    // copy_file throws if the target already exists, so a name can be used once per folder. It
    // also copies the permissions, which keeps the copy executable.
    std::filesystem::copy_file("/bin/sleep", pasta / nome);
    return pasta / nome;
  }
  // Must stay declared before processo_: members are initialised in this order, and the process is
  // started from this path.
  std::filesystem::path executavel_;
  ProcessoFilho processo_;
};

// State and parent of a process from /proc; empty once it is gone.
std::optional<std::pair<char, pid_t>> Estado(pid_t pid) {
  const std::string estado = ReadWholeFile(platform::PathFromUtf8("/proc/" + std::to_string(pid) + "/stat"));
  // The line reads as id, name in parentheses, state, parent. The name may itself hold blanks or
  // parentheses, so the search starts from the end: in "12 (a) b) S 7" the last parenthesis is
  // followed by S at +2 and the parent 7 at +4.
  const auto fim = estado.rfind(')');
  if (fim == std::string::npos || estado.size() <= fim + 4) return std::nullopt;
  return std::make_pair(estado[fim + 2], static_cast<pid_t>(std::atol(estado.c_str() + fim + 4)));
}

bool Vivo(pid_t pid) {
  const auto estado = Estado(pid);
  // A zombie still has its /proc entry but no longer runs, so it counts as not alive.
  return estado && estado->first != 'Z';
}

// Ended, and not left for this process to collect (whoever adopted it does that).
bool TerminouSemZumbiNosso(pid_t pid) {
  const auto estado = Estado(pid);
  // A zombie whose parent is this process means that nobody here collected it, and that is the
  // case reported as false.
  return !estado || (estado->first == 'Z' && estado->second != getpid());
}

TEST(FuncoesProcessosTest, ProcessoExisteMatchesTheIdAndAPartOfTheExecutableNameInAnyCase) {
  TempDir pasta;
  ProcessoNomeado processo(pasta, "emissor-teste.exe");
  ASSERT_TRUE(processo.Processo().Iniciou());
  // Right after the start, /proc may not yet show the copied program as the child's executable, so
  // the name checks wait for its path.
  ASSERT_TRUE(EsperaAte(
      [&] {
        return TFuncoes::get().RetornaNomeProcessoDoPID(processo.Pid()) ==
               platform::Utf8FromPath(processo.Executavel());
      },
      10s));
  const TFuncoes& f = TFuncoes::get();
  // Both the name and the id must match. An empty name does not match although it is part of any
  // text, a negated id finds nothing, and the test's own id fails because its executable has
  // another name.
  const struct {
    std::string Nome;
    int Pid;
    bool Esperado;
  } casos[] = {{"emissor-teste.exe", processo.Pid(), true},
               {"EMISSOR", processo.Pid(), true},
               {"teste.EXE", processo.Pid(), true},
               {"outro.exe", processo.Pid(), false},
               {"", processo.Pid(), false},
               {"emissor-teste.exe", -processo.Pid(), false},
               {"emissor-teste.exe", static_cast<int>(getpid()), false}};
  for (const auto& caso : casos)
    EXPECT_EQ(f.ProcessoExiste(caso.Nome, caso.Pid), caso.Esperado) << caso.Nome << " " << caso.Pid;
}

TEST(FuncoesProcessosTest, TheExecutablePathOfAProcessIsEmptyWhenThereIsNone) {
  const TFuncoes& f = TFuncoes::get();
  const std::string proprio = platform::Utf8FromPath(std::filesystem::read_symlink("/proc/self/exe"));
  EXPECT_EQ(f.RetornaNomeProcessoDoPID(static_cast<int>(getpid())), proprio);
  EXPECT_EQ(f.RetornaNomeProcessoDoPID(static_cast<unsigned int>(getpid())), proprio);
  EXPECT_EQ(f.RetornaNomeProcessoDoProcessInformation({getpid(), getpid()}), proprio);
  EXPECT_EQ(f.RetornaNomeProcessoDoProcessInformation({}), "");
  EXPECT_EQ(f.RetornaNomeProcessoDoPID(-1), "");
  EXPECT_EQ(f.RetornaNomeProcessoDoPID(0), "");
  // A positive id far above the Linux limit for process ids, so no process can have it.
  EXPECT_EQ(f.RetornaNomeProcessoDoPID(0x7ffffff0), "");
}

TEST(FuncoesProcessosTest, CriaProcessoStartsTheCommandLineWithoutAShellAndLeavesNoZombie) {
  TempDir pasta;
  const auto script = pasta / "com espaco.sh";
  // The script writes each argument followed by a bar into a file named after the first one, which
  // makes the argument boundaries visible. The blank in its own name forces the command line to
  // quote it.
  WriteWholeFile(script, "#!/bin/sh\nprintf '%s|' \"$@\" > \"$1.saida\"\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  const auto alvo = pasta / "alvo";
  // Quotes keep the two blanks of one argument together and escaped quotes become literal ones.
  // $HOME, the semicolon and the backquotes have to arrive unchanged, since a shell would have
  // expanded or run them.
  const std::uint32_t pid =
      TFuncoes::get().CriaProcesso("\"" + platform::Utf8FromPath(script) + "\" " + platform::Utf8FromPath(alvo) +
                                   " \"dois  espacos\" $HOME;`true` \\\"q\\\"");
  ASSERT_GT(pid, 0u);
  // The shell creates the output file before printf fills it, so the wait is for the closing bar
  // and not for the file to exist.
  ASSERT_TRUE(EsperaAte(
      [&] { return ReadWholeFile(platform::PathFromUtf8(platform::Utf8FromPath(alvo) + ".saida")).ends_with("|"); },
      10s));
  EXPECT_EQ(ReadWholeFile(platform::PathFromUtf8(platform::Utf8FromPath(alvo) + ".saida")),
            platform::Utf8FromPath(alvo) + "|dois  espacos|$HOME;`true`|\"q\"|");
  EXPECT_TRUE(EsperaAte([&] { return TerminouSemZumbiNosso(static_cast<pid_t>(pid)); }, 10s))
      << "the ended program stays as our zombie";
}

TEST(FuncoesProcessosTest, CriaProcessoFindsProgramsInThePathAndGivesZeroWhenThereIsNone) {
  EXPECT_GT(TFuncoes::get().CriaProcesso("true"), 0u);
  EXPECT_EQ(TFuncoes::get().CriaProcesso("programa-que-nao-existe-em-lugar-algum"), 0u);
  EXPECT_EQ(TFuncoes::get().CriaProcesso("   "), 0u);
}

TEST(FuncoesProcessosTest, FinalizarProcessoPeloPIDEndsTheProcessAndItsDescendants) {
  TempDir pasta;
  const auto netos = pasta / "netos";
  // The shell starts two sleeps of its own and writes their ids.
  ProcessoFilho pai("/bin/sh", {"-c", "sleep 30 & echo $! >> '" + platform::Utf8FromPath(netos) +
                                          "'; sleep 30 & echo $! >> '" + platform::Utf8FromPath(netos) + "'; wait"});
  ASSERT_TRUE(pai.Iniciou());
  std::vector<pid_t> descendentes;
  ASSERT_TRUE(EsperaAte(
      [&] {
        std::istringstream linhas(ReadWholeFile(netos));
        // The file is read again on each poll, so ids from an earlier round have to go or they
        // would be counted twice.
        descendentes.clear();
        for (pid_t pid; linhas >> pid;) descendentes.push_back(pid);
        return descendentes.size() == 2;
      },
      10s));
  TFuncoes::get().FinalizarProcessoPeloPID(pai.Pid());
  // A negative result stands for the signal that ended the child; SIGKILL shows that it was killed
  // and did not finish normally.
  EXPECT_EQ(pai.EsperaTermino(10s), -SIGKILL);
  // The sleeps are children of the shell, not of this test, so it cannot wait for them and watches
  // /proc instead.
  for (pid_t pid : descendentes) EXPECT_TRUE(EsperaAte([&] { return !Vivo(pid); }, 10s)) << pid;
}

TEST(FuncoesProcessosTest, FinalizarProcessoPeloNomeEndsEveryProcessOfThatNameAndNoOther) {
  TempDir pasta;
  // The test's process id makes the name unique, because the call under test ends processes by
  // name and could otherwise hit those of a parallel run.
  const std::string nome = "alvo-" + std::to_string(getpid()) + ".exe";
  ProcessoNomeado primeiro(pasta, nome);
  // The second copy needs its own folder, as the same file name cannot be copied twice into one.
  // It also shows that the folder plays no part in the match.
  TempDir outraPasta;
  ProcessoNomeado segundo(outraPasta, nome);
  ProcessoNomeado outro(pasta, "poupado-" + std::to_string(getpid()));
  // Both have to be visible under the name before the kill, or one still starting could escape it.
  ASSERT_TRUE(EsperaAte([&] { return TFuncoes::get().QuantidaProcessoRodando(nome) == 2; }, 10s));

  std::string nomeMaiusculo = nome;
  for (char& c : nomeMaiusculo) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The upper-case form must find the lower-case processes, so the match ignores case.
  TFuncoes::get().FinalizarProcessoPeloNome(nomeMaiusculo);
  EXPECT_EQ(primeiro.Processo().EsperaTermino(10s), -SIGKILL);
  EXPECT_EQ(segundo.Processo().EsperaTermino(10s), -SIGKILL);
  EXPECT_TRUE(outro.Processo().Rodando());
}

TEST(FuncoesProcessosTest, WithoutADisplayThereIsNoWindowAndNothingToFocus) {
  const char* tela = std::getenv("DISPLAY");
  // Copied before unsetenv, since the pointer from getenv may no longer be valid afterwards. The
  // null check on tela later decides whether there is anything to restore.
  const std::string anterior = tela ? tela : "";
  unsetenv("DISPLAY");
  EXPECT_EQ(TFuncoes::get().GetHWNDFromPID(static_cast<std::uint32_t>(getpid())), 0u);
  // This call and the next have no result to check; the test only requires that they return
  // without a display.
  TFuncoes::get().SetaFocoProcessoExterno(12345);
  TFuncoes::get().LigaDesligaCapsLock(true);
  if (tela) setenv("DISPLAY", anterior.c_str(), 1);
}

}  // namespace
