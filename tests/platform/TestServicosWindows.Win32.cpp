#include <gtest/gtest.h>

#include <windows.h>
// The system's header makes StartService a name of its own.
#undef StartService

#include <random>
#include <stdexcept>
#include <string>
#include <utility>

#include "TempDir.h"
#include "platform/Platform.Paths.h"
#include "platform/Platform.ServiceHost.h"
#include "platform/Platform.ServiceInstall.h"
#include "platform/Platform.Services.h"
#include "platform/Platform.SharedLibrary.h"

// Removes the service at the end of the test, whatever stopped it, so the prefix keeps no trace.
class ServicoDoTeste {
 public:
  explicit ServicoDoTeste(std::string nome) : nome_(std::move(nome)) {}
  ~ServicoDoTeste() {
    if (platform::QueryServiceState(nome_) != platform::ServiceState::NotInstalled) {
      try {
        platform::UninstallService(nome_, {});
      } catch (const platform::ServiceInstallError& erro) {
        ADD_FAILURE() << "the test's service stays installed: " << erro.what();
      }
    }
  }
  ServicoDoTeste(const ServicoDoTeste&) = delete;
  ServicoDoTeste& operator=(const ServicoDoTeste&) = delete;

 private:
  std::string nome_;
};

TEST(WindowsServicesTest, InstalledStoppedAndRemovedThroughTheServiceManager) {
  // Wine gives the same process numbers run after run, and a run cut short leaves its service: the
  // service manager refuses a second service of the same display name as well as of the same name.
  const std::string nome = "OrielTeste" + std::to_string(std::random_device{}());
  const platform::ServiceDefinition servico{nome, "Oriel Teste " + nome, platform::ExecutablePath(), "", ""};
  EXPECT_EQ(platform::QueryServiceState(nome), platform::ServiceState::NotInstalled);
  const ServicoDoTeste removidoNoFim(nome);
  platform::InstallService(servico, {});
  EXPECT_EQ(platform::QueryServiceState(nome), platform::ServiceState::Stopped);
  EXPECT_THROW(platform::InstallService(servico, {}), platform::ServiceInstallError);
  platform::UninstallService(nome, {});
  EXPECT_EQ(platform::QueryServiceState(nome), platform::ServiceState::NotInstalled);
  EXPECT_THROW(platform::UninstallService(nome, {}), platform::ServiceInstallError);
  EXPECT_FALSE(platform::StartService(nome));
  EXPECT_FALSE(platform::StopService(nome));
}

TEST(WindowsServicesTest, NoDefinitionElsewhereThanInTheServiceManager) {
  const TempDir pasta;
  const platform::ServiceDefinition servico{"OrielTesteFora", "Oriel", platform::ExecutablePath(), "", ""};
  EXPECT_THROW(platform::InstallService(servico, pasta.path()), platform::ServiceInstallError);
  EXPECT_THROW(platform::InstallService({"OrielTesteFora", "Oriel", "relativo.exe", "", ""}, {}),
               std::invalid_argument);
}

TEST(WindowsServicesTest, AProgramNotStartedByTheServiceManagerRunsNothingAsAService) {
  bool executado = false;
  EXPECT_FALSE(platform::RunAsService("OrielTeste", [&] { executado = true; }));
  EXPECT_FALSE(executado);
}

TEST(WindowsLibraryTest, LoadedWhenPresentAndNamedWhenMissing) {
  const platform::SharedLibrary kernel("kernel32.dll");
  EXPECT_NE(kernel.Symbol("GetCurrentProcessId"), nullptr);
  EXPECT_EQ(kernel.Symbol("OrielFuncaoQueNaoExiste"), nullptr);
  try {
    platform::SharedLibrary ausente("oriel-biblioteca-ausente.dll");
    ADD_FAILURE() << "a missing library loaded";
  } catch (const std::runtime_error& erro) {
    EXPECT_NE(std::string(erro.what()).find("oriel-biblioteca-ausente.dll"), std::string::npos) << erro.what();
  }
}
