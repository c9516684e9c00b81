/*
 * Checks what TFuncoes reports about the machine: names, memory, processor, address, system
 * folder, serials and services. The real values differ between machines, so most tests check a
 * range, a format or the agreement of two calls instead of a fixed value. Where the environment
 * decides the answer, VariavelAmbiente sets it for one scope and restores it on leaving.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <regex>
#include <unistd.h>

#include "foundation/Util.Exception.h"
#include "helpers/Util.Funcoes.h"
#include "platform/Platform.Paths.h"

namespace {

// Sets an environment variable for one test and puts back what was there.
class VariavelAmbiente {
 public:
  // A null valor removes the variable instead of setting it. The old value is read before the
  // change and copied into a string, because the pointer from getenv may not survive setenv.
  VariavelAmbiente(const char* nome, const char* valor) : nome_(nome) {
    if (const char* antes = std::getenv(nome)) anterior_ = antes;
    if (valor)
      setenv(nome, valor, 1);
    else
      unsetenv(nome);
  }
  ~VariavelAmbiente() {
    if (anterior_)
      setenv(nome_, anterior_->c_str(), 1);
    else
      unsetenv(nome_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* nome_;
  // Empty means the variable did not exist before. The destructor then removes it, which is
  // different from leaving it set to an empty text.
  std::optional<std::string> anterior_;
};

TEST(FuncoesMaquinaTest, NamesOfTheMachineAndTheUserComeFromTheEnvironmentOrTheSystem) {
  const TFuncoes& f = TFuncoes::get();
  // Zero filled and passed one byte short, so the name ends in a zero byte even if gethostname
  // cuts it.
  char nomeSistema[256] = {};
  gethostname(nomeSistema, sizeof nomeSistema - 1);
  EXPECT_EQ(f.NomeComputador(), nomeSistema);
  {
    VariavelAmbiente hostname("HOSTNAME", "caixa-07");
    EXPECT_EQ(f.RetornaNomeMaquina(), "caixa-07");
  }
  {
    // With the variable gone, the name has to come from the system, the same one gethostname gave.
    VariavelAmbiente hostname("HOSTNAME", nullptr);
    EXPECT_EQ(f.RetornaNomeMaquina(), nomeSistema);
  }
  {
    VariavelAmbiente usuario("USER", "operador");
    EXPECT_EQ(f.RetornaNomeUsuarioMaquina(), "operador");
  }
  EXPECT_FALSE(f.UsuarioLogadoWindows().empty());
}

TEST(FuncoesMaquinaTest, MemoryFiguresArePlausible) {
  const TFuncoes& f = TFuncoes::get();
  const int total = f.RetornaTotalMemoriaRAMEmMegabytes();
  const int uso = f.RetornaUsoMemoriaRAMEmMegabytes();
  EXPECT_GT(total, 64);
  EXPECT_GE(uso, 0);
  EXPECT_LE(uso, total);
}

TEST(FuncoesMaquinaTest, ProcessorAndSystemAreNamedAndTheProcessorUseIsAPercentage) {
  const TFuncoes& f = TFuncoes::get();
  // The text compared is the one that stands for a failed reading, so any other model name passes.
  EXPECT_NE(f.RetornaModeloCPU(), "Erro ao obter informações da CPU");
  const std::string sistema = f.RetornaSistemaOperacionalMaquina();
  EXPECT_FALSE(sistema.empty());
  EXPECT_FALSE(sistema.starts_with("Erro: ")) << sistema;
  const int uso = f.RetornaPorcetagemUsoCPU();
  EXPECT_GE(uso, 0);
  EXPECT_LE(uso, 100);
}

TEST(FuncoesMaquinaTest, TheLocalAddressIsDottedOrEmpty) {
  const std::string ip = TFuncoes::get().RetornaIPLocalMaquina();
  // An empty address is accepted, since a machine may have no network; the pattern checks the
  // form, not that each part is at most 255.
  if (!ip.empty()) {
    EXPECT_TRUE(std::regex_match(ip, std::regex(R"(\d{1,3}(\.\d{1,3}){3})"))) << ip;
  }
}

TEST(FuncoesMaquinaTest, TheSystemFolderHoldsTheCLibraryThisProcessLoaded) {
  const std::string pasta = TFuncoes::get().PathSystem();
  ASSERT_TRUE(pasta.ends_with("/")) << pasta;
  // libc.so.6 is the glibc name of the C library, so this test expects a glibc system.
  EXPECT_TRUE(std::filesystem::exists(platform::PathFromUtf8(pasta + "libc.so.6"))) << pasta;
}

TEST(FuncoesMaquinaTest, TheVolumeSerialIsEightHexadecimalDigitsAndTheDiskSerialFallsBackToIt) {
  const TFuncoes& f = TFuncoes::get();
  const std::string volume = f.SerialVolume();
  if (!volume.empty()) {
    EXPECT_TRUE(std::regex_match(volume, std::regex("[0-9A-F]{8}"))) << volume;
  }
  const std::string disco = f.SerialSmart();
  // The disk's own serial wins and the volume's is used only when that one is empty. If both are
  // empty, the expected result is empty too.
  EXPECT_EQ(f.SerialNumHd(), disco.empty() ? volume : disco);
}

TEST(FuncoesServicosTest, WithoutAServiceManagerTheStateIsUnknownAndNothingIsAccepted) {
  // Points the system bus at a socket path that is not there, so the calls cannot reach a service
  // on the machine running the tests.
  VariavelAmbiente barramento("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/oriel-test-bus");
  const TFuncoes& f = TFuncoes::get();
  EXPECT_EQ(f.VerificaServico("postgresql"), TStatusServico::ssIndefinido);
  EXPECT_FALSE(f.IniciarServico("postgresql"));
  EXPECT_FALSE(f.PararServico("postgresql"));
}

}  // namespace
