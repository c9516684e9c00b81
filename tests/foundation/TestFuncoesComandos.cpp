/*
 * Runs real shell commands through TFuncoesComandos and checks their results, their captured
 * output and the registry of running commands. FinalizarProcessos_ExecComando ends whatever is
 * registered and, given a number that is not negative, also blocks new commands for that many
 * seconds. Its pauses go through an injected Clock, so no test waits for them in real time. Tests
 * of ending start a long command on a worker thread, wait until it is registered, end it from
 * another thread and then join.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "EsperaAte.h"
#include "ManualClock.h"
#include "TempDir.h"
#include "foundation/Util.Funcoes.Comandos.h"
#include "platform/Platform.Paths.h"

namespace {

using namespace std::chrono_literals;

// A clock whose pauses last until the test opens its gate, so the test can look at what holds
// during a pause of FinalizarProcessos_ExecComando.
class RelogioComPortao : public Clock {
 public:
  // Constant times are enough because these tests observe pauses, not the hour.
  TDateTime Now() const override { return 0; }
  MonotonicTime Monotonic() const override { return {}; }
  void Sleep(std::chrono::milliseconds duration) override {
    std::unique_lock trava(mutex_);
    // Recorded under the lock before the wait, so once EsperaPausa returns the caller knows a
    // thread has entered the pause. The wait releases the mutex, which lets Pausas and Abre
    // proceed meanwhile.
    pausas_.push_back(duration);
    // One condition variable serves both threads in a pause and threads waiting for one, so
    // everybody is woken and rechecks its own condition.
    mudou_.notify_all();
    mudou_.wait(trava, [&] { return aberto_; });
  }
  bool EsperaPausa(std::size_t quantas) {
    std::unique_lock trava(mutex_);
    // The real-time limit turns a pause that never comes into a false result instead of a hang.
    return mudou_.wait_for(trava, 20s, [&] { return pausas_.size() >= quantas; });
  }
  void Abre() {
    std::lock_guard trava(mutex_);
    // The gate never closes again: later pauses are still recorded but return at once.
    aberto_ = true;
    mudou_.notify_all();
  }
  std::vector<std::chrono::milliseconds> Pausas() {
    std::lock_guard trava(mutex_);
    return pausas_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable mudou_;
  std::vector<std::chrono::milliseconds> pausas_;
  bool aberto_ = false;
};

class FuncoesComandosTest : public ::testing::Test {
 protected:
  ManualClock relogio_{0};
  // Holds on to the clock, so relogio_ must be declared first; members are built in order and
  // destroyed in reverse.
  TFuncoesComandos comandos_{relogio_};
  TempDir pasta_;
};

TEST_F(FuncoesComandosTest, ACommandLineRunsThroughTheShellAndSucceedsOnlyWithExitCodeZero) {
  const auto marca = pasta_ / "marca";
  // The redirection and && work only if a shell interprets the line.
  EXPECT_TRUE(comandos_.ExecComando("echo feito > '" + platform::Utf8FromPath(marca) + "' && test -s '" +
                                    platform::Utf8FromPath(marca) + "'"));
  EXPECT_EQ(ReadWholeFile(marca), "feito\n");
  EXPECT_FALSE(comandos_.ExecComando("exit 3"));
  // The shell itself starts and then reports the missing program through a non-zero exit code.
  EXPECT_FALSE(comandos_.ExecComando("/nonexistent/programa"));
  EXPECT_TRUE(comandos_.ProcessosRegistrados_ExecComando().empty());
}

TEST_F(FuncoesComandosTest, CapturedOutputComesInPiecesOfAtMost4096BytesToTheCallbackAndTheFile) {
  const auto arquivo = pasta_ / "saida.txt";
  // Text already in the file must disappear, showing that the capture replaces the content and
  // does not append.
  WriteWholeFile(arquivo, "conteúdo antigo que some");
  std::vector<std::string> blocos;
  // More than 10000 bytes need at least three pieces of 4096. Error output joins the same stream,
  // so "erro" is expected as well.
  const bool ok = comandos_.ExecComandoECapturaSaida(
      "head -c 10000 /dev/zero | tr '\\0' 'a'; printf 'ação\\n'; echo erro >&2",
      [&](const std::string& texto) { blocos.push_back(texto); }, platform::Utf8FromPath(arquivo));
  EXPECT_TRUE(ok);
  std::string junto;
  for (const std::string& bloco : blocos) {
    // The limit is in bytes, so a piece may end inside an accented letter; only the joined text is
    // compared with the expected one.
    EXPECT_LE(bloco.size(), 4096u);
    EXPECT_FALSE(bloco.empty());
    junto += bloco;
  }
  EXPECT_EQ(junto, std::string(10000, 'a') + "ação\nerro\n");
  EXPECT_EQ(ReadWholeFile(arquivo), junto);
}

TEST_F(FuncoesComandosTest, CaptureWithoutCallbackOrFileStillReportsTheExitCode) {
  // A file name made of blanks means no file. Taken literally, it would create a file called "  "
  // in the current folder, which the last check rules out.
  EXPECT_TRUE(comandos_.ExecComandoECapturaSaida("echo ok", nullptr, "  "));
  EXPECT_FALSE(comandos_.ExecComandoECapturaSaida("echo falhou; exit 1", nullptr, ""));
  EXPECT_FALSE(std::filesystem::exists("  "));
}

TEST_F(FuncoesComandosTest, AnOutputFileThatCannotBeCreatedEndsTheCommandAndFails) {
  const auto marca = pasta_ / "marca";
  // The folder "faltando" does not exist, so the file cannot be created. The sleep comes before
  // the touch, so marca would appear only if the command were left running.
  EXPECT_FALSE(comandos_.ExecComandoECapturaSaida("sleep 30; touch '" + platform::Utf8FromPath(marca) + "'", nullptr,
                                                  platform::Utf8FromPath(pasta_ / "faltando" / "saida.txt")));
  EXPECT_TRUE(comandos_.ProcessosRegistrados_ExecComando().empty());
  // With WNOHANG, 0 would mean a child still running and a positive number one that had ended but
  // was not collected; -1 means there is no child at all.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a command was left running";
  EXPECT_FALSE(std::filesystem::exists(marca));
}

TEST_F(FuncoesComandosTest, ADescendantKeepingTheOutputOpenDoesNotHoldTheCapture) {
  std::string saida;
  // The background sleep inherits the output, so the pipe reaches its end only when that sleep
  // finishes, although the shell itself has already exited.
  EXPECT_TRUE(comandos_.ExecComandoECapturaSaida(
      "echo antes; sleep 5 & echo depois", [&](const std::string& texto) { saida += texto; }, ""));
  EXPECT_NE(saida.find("antes"), std::string::npos);
}

TEST_F(FuncoesComandosTest, ACallbackThatFailsEndsTheCommandAndLeavesNothingRegistered) {
  // exec replaces the shell with sleep, so the process started is the one that has to be ended.
  // The callback raises on the first output, and its exception must reach the caller after the
  // clean-up.
  EXPECT_THROW(comandos_.ExecComandoECapturaSaida(
                   "echo um; exec sleep 30", [](const std::string&) { throw std::runtime_error("falhou"); }, ""),
               std::runtime_error);
  EXPECT_TRUE(comandos_.ProcessosRegistrados_ExecComando().empty());
}

TEST_F(FuncoesComandosTest, RunningCommandsAreRegisteredWithTheirExecutable) {
  std::thread trabalhador([&] { comandos_.ExecComando("sleep 30"); });
  ASSERT_TRUE(EsperaAte([&] { return !comandos_.ProcessosRegistrados_ExecComando().empty(); }, 10s));
  const auto registro = comandos_.ProcessosRegistrados_ExecComando().front();
  EXPECT_GT(registro.ProcessInfo.ProcessId, 0);
  EXPECT_TRUE(registro.ProcessName.starts_with("/")) << registro.ProcessName;
  // Must come before the join, otherwise the worker would hold the test for the full 30 seconds.
  comandos_.FinalizarProcessos_ExecComando(-1);
  trabalhador.join();
}

TEST(FuncoesComandosEndingTest, WhileBlockedNothingStartsAndTheBlockEndsAfterTheGivenSeconds) {
  RelogioComPortao relogio;
  TFuncoesComandos comandos(relogio);
  TempDir pasta;
  // Starts as true so that only the ended command can make it false.
  std::atomic<bool> resultado{true};
  std::thread trabalhador([&] { resultado = comandos.ExecComando("sleep 30"); });
  ASSERT_TRUE(EsperaAte([&] { return !comandos.ProcessosRegistrados_ExecComando().empty(); }, 10s));

  std::thread finalizador([&] { comandos.FinalizarProcessos_ExecComando(5); });
  // Returns while the gate is still closed, so the command is ended before the first pause is over
  // and not after it.
  trabalhador.join();
  EXPECT_FALSE(resultado) << "an ended command does not report success";
  // Makes sure the ending thread is inside its pause, so the block is certainly in force for the
  // two refusals below.
  ASSERT_TRUE(relogio.EsperaPausa(1));
  const auto marca = pasta / "marca";
  EXPECT_FALSE(comandos.ExecComando("touch '" + platform::Utf8FromPath(marca) + "'"));
  EXPECT_FALSE(comandos.ExecComandoECapturaSaida("touch '" + platform::Utf8FromPath(marca) + "'", nullptr, ""));
  EXPECT_FALSE(std::filesystem::exists(marca));

  relogio.Abre();
  finalizador.join();
  // First one second after ending the commands, then the five seconds asked for, during which new
  // commands stay refused.
  EXPECT_EQ(relogio.Pausas(), (std::vector<std::chrono::milliseconds>{1s, 5s}));
  EXPECT_TRUE(comandos.ExecComando("touch '" + platform::Utf8FromPath(marca) + "'"));
  EXPECT_TRUE(std::filesystem::exists(marca));
}

TEST(FuncoesComandosEndingTest, ANegativeNumberEndsTheCommandsWithoutBlockingOrPausingAfterwards) {
  RelogioComPortao relogio;
  // Opened in advance so that pauses are recorded without holding this thread.
  relogio.Abre();
  TFuncoesComandos comandos(relogio);
  std::thread trabalhador([&] { comandos.ExecComando("sleep 30"); });
  ASSERT_TRUE(EsperaAte([&] { return !comandos.ProcessosRegistrados_ExecComando().empty(); }, 10s));
  comandos.FinalizarProcessos_ExecComando(-1);
  trabalhador.join();
  // Only the second after the ending is left; a negative number adds no blocking pause.
  EXPECT_EQ(relogio.Pausas(), (std::vector<std::chrono::milliseconds>{1s}));
  EXPECT_TRUE(comandos.ExecComando("true"));
}

TEST(FuncoesComandosEndingTest, EndingWithAnEmptyRegistryOnlyPausesForTheBlock) {
  RelogioComPortao relogio;
  relogio.Abre();
  TFuncoesComandos comandos(relogio);
  comandos.FinalizarProcessos_ExecComando(0);
  // With nothing to end, the one-second pause is skipped. Zero seconds still goes through the
  // clock as a pause of length zero.
  EXPECT_EQ(relogio.Pausas(), (std::vector<std::chrono::milliseconds>{0s}));
  EXPECT_TRUE(comandos.ExecComando("true"));
}

// While alive, no more descriptor can be opened in this process, so no output pipe can be made.
class SemDescritoresLivres {
 public:
  SemDescritoresLivres() {
    getrlimit(RLIMIT_NOFILE, &original_);
    // The lowest free descriptor: every one below it is taken.
    const int livre = open("/dev/null", O_RDONLY);
    close(livre);
    rlimit limite = original_;
    // The limit is one above the highest number allowed: with 0 to 5 taken, livre is 6 and a limit
    // of 6 admits nothing new. Descriptors already open keep working. Only the soft limit is
    // lowered, so the destructor can raise it back without privileges.
    limite.rlim_cur = static_cast<rlim_t>(livre);
    setrlimit(RLIMIT_NOFILE, &limite);
  }
  ~SemDescritoresLivres() { setrlimit(RLIMIT_NOFILE, &original_); }
  SemDescritoresLivres(const SemDescritoresLivres&) = delete;
  SemDescritoresLivres& operator=(const SemDescritoresLivres&) = delete;

 private:
  rlimit original_{};
};

// The ways a capture can be refused before its command runs; each one is a parameter of the test
// below.
enum class Recusa { Blocked, NoDescriptorForThePipe, CommandTooLongToStart };

const char* NomeDaRecusa(Recusa pRecusa) {
  switch (pRecusa) {
    case Recusa::Blocked:
      return "Blocked";
    case Recusa::NoDescriptorForThePipe:
      return "NoDescriptorForThePipe";
    case Recusa::CommandTooLongToStart:
      return "CommandTooLongToStart";
  }
  return "";
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the enum's namespace;
// failures then show a name instead of raw bytes.
void PrintTo(Recusa pRecusa, std::ostream* pSaida) { *pSaida << NomeDaRecusa(pRecusa); }

class RefusedCaptureTest : public ::testing::TestWithParam<Recusa> {
 protected:
  RelogioComPortao relogio_;
  TFuncoesComandos comandos_{relogio_};
  TempDir pasta_;
};

// A capture refused before its command runs leaves the output file as it was: an existing one
// keeps its text, a missing one is not created.
TEST_P(RefusedCaptureTest, LeavesTheOutputFileAsItWasAndRunsNothing) {
  const auto existente = pasta_ / "existente.txt", faltando = pasta_ / "faltando.txt", marca = pasta_ / "marca";
  WriteWholeFile(existente, "saída anterior");
  // marca appears only if a command really ran. The over-long variant adds its million characters
  // after " # ", which the shell treats as a comment, so its length is the only difference.
  const std::string comando = "touch '" + platform::Utf8FromPath(marca) + "'";
  // Longer than the system lets one argument of a new program be.
  const std::string recusado =
      GetParam() == Recusa::CommandTooLongToStart ? comando + " # " + std::string(1 << 20, 'x') : comando;
  // Both start as true, so the calls themselves have to report the refusal.
  bool comExistente = true, comFaltando = true;
  std::thread finalizador;
  if (GetParam() == Recusa::Blocked) {
    finalizador = std::thread([&] { comandos_.FinalizarProcessos_ExecComando(5); });
    // The registry is empty, so the first pause is the block itself; waiting for it guarantees
    // that the captures below meet the block.
    EXPECT_TRUE(relogio_.EsperaPausa(1));
  }
  {
    // The scope restores the descriptor limit before the files are read and the command is run
    // again, since both need new descriptors.
    std::optional<SemDescritoresLivres> limite;
    if (GetParam() == Recusa::NoDescriptorForThePipe) limite.emplace();
    comExistente = comandos_.ExecComandoECapturaSaida(recusado, nullptr, platform::Utf8FromPath(existente));
    comFaltando = comandos_.ExecComandoECapturaSaida(recusado, nullptr, platform::Utf8FromPath(faltando));
  }
  // Lets the blocked case finish its pause, and the join then ensures the block is over. In the
  // other cases nobody is waiting and opening changes nothing.
  relogio_.Abre();
  if (finalizador.joinable()) finalizador.join();
  EXPECT_FALSE(comExistente);
  EXPECT_FALSE(comFaltando);
  EXPECT_EQ(ReadWholeFile(existente), "saída anterior");
  EXPECT_FALSE(std::filesystem::exists(faltando));
  EXPECT_FALSE(std::filesystem::exists(marca));
  EXPECT_TRUE(comandos_.ProcessosRegistrados_ExecComando().empty());
  EXPECT_TRUE(comandos_.ExecComandoECapturaSaida(comando, nullptr, platform::Utf8FromPath(existente)))
      << "the refusal did not last";
  // touch prints nothing, so a capture that does run leaves the file empty, in contrast to the
  // refused ones.
  EXPECT_EQ(ReadWholeFile(existente), "");
}

INSTANTIATE_TEST_SUITE_P(Refusals, RefusedCaptureTest,
                         ::testing::Values(Recusa::Blocked, Recusa::NoDescriptorForThePipe,
                                           Recusa::CommandTooLongToStart),
                         [](const ::testing::TestParamInfo<Recusa>& caso) {
                           // Becomes the suffix of the test's name, where GoogleTest allows only
                           // letters, digits and underscores.
                           return std::string(NomeDaRecusa(caso.param));
                         });

// Workers keep running commands while another thread ends them: every command ends, none is
// left registered or running, and (under ThreadSanitizer) the registry shows no race.
TEST(FuncoesComandosConcurrencyTest, WorkersRunningCommandsWhileAnotherThreadEndsThem) {
  ManualClock relogio(0);
  TFuncoesComandos comandos(relogio);
  TempDir pasta;
  constexpr int kTrabalhadores = 6;
  std::atomic<bool> parar{false};
  std::atomic<int> executados{0};
  std::vector<std::thread> trabalhadores;
  for (int i = 0; i < kTrabalhadores; ++i)
    trabalhadores.emplace_back([&, i] {
      while (!parar) {
        // Even workers run plain commands and odd ones capture output, so both paths meet the
        // ending thread at the same time.
        if (i % 2 == 0)
          comandos.ExecComando("sleep 30");
        else
          comandos.ExecComandoECapturaSaida(
              "echo " + std::to_string(i) + "; sleep 30", [](const std::string&) {}, "");
        ++executados;
      }
    });
  for (int rodada = 0; rodada < 5; ++rodada) {
    // Waits until at least three commands are registered, so each round really has something to
    // end.
    ASSERT_TRUE(EsperaAte([&] { return comandos.ProcessosRegistrados_ExecComando().size() >= 3; }, 20s));
    // Rounds 0, 2 and 4 end without blocking; rounds 1 and 3 also pass through a block of zero
    // seconds.
    comandos.FinalizarProcessos_ExecComando(rodada % 2 == 0 ? -1 : 0);
  }
  parar = true;
  // The workers' last commands may still be starting: end them until every worker is back.
  std::atomic<bool> juntos{false};
  // One more ending would not be enough: a worker may have tested parar just before it was set and
  // register its 30-second sleep only afterwards.
  std::thread finalizador([&] {
    while (!juntos) {
      comandos.FinalizarProcessos_ExecComando(-1);
      std::this_thread::yield();
    }
  });
  for (std::thread& trabalhador : trabalhadores) trabalhador.join();
  // Set only after every worker is joined; stopping sooner could leave one waiting on its sleep.
  juntos = true;
  finalizador.join();
  EXPECT_TRUE(comandos.ProcessosRegistrados_ExecComando().empty());
  // Five rounds with at least three registered commands each give the 15.
  EXPECT_GE(executados, 15);
}

}  // namespace
