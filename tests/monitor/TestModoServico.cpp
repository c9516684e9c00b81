/*
 * Covers two steps: deciding whether the service account or Oriel itself starts the issuer, and
 * building the start function that follows from that decision. The first part feeds a service
 * state, a user and a folder owner to the decision and reads its log line. The second gives a
 * guard the resulting start function, with fakes that record which route was taken.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Controller.GuardaEmissor.h"
#include "LogDoTeste.h"
#include "ManualClock.h"
#include "Oriel.ModoServico.Decisao.h"
#include "TempDir.h"
#include "platform/Platform.Paths.h"

namespace {

using platform::ServiceState;

// The table needs two ids that differ from each other and from the 0 of its root case.
constexpr platform::UserId kServiceAccount = 990;
constexpr platform::UserId kOperator = 1001;

// With the starter stopped or running, porServico is true unless usuario equals donoDaPasta: 1001
// against 990 gives true, 990 against 990 gives false. A state of NotInstalled or Unknown gives
// false even for 1001 against 990.
struct CasoModo {
  const char* nome;
  ServiceState estado;
  platform::UserId usuario;
  // Without a value the owner is unknown, which counts as another account, so the service is still
  // used.
  std::optional<platform::UserId> donoDaPasta;
  bool porServico;
  const char* trechoDoLog;
};

void PrintTo(const CasoModo& caso, std::ostream* saida) { *saida << caso.nome; }

class ServiceModeTest : public ::testing::TestWithParam<CasoModo> {};

// The service account does the work only when the starter is installed and Oriel runs as another
// account than the folder's owner; whatever the case, one INFO line says which.
TEST_P(ServiceModeTest, DecidesOnceWithOneInfoLine) {
  const CasoModo& caso = GetParam();
  LogDoTeste log;
  std::vector<std::string> consultados;
  // Stands in for the service manager: it notes the name asked for and returns the state of the
  // case.
  const TAmbienteModoServico ambiente{[&](const std::string& pServico) {
                                        consultados.push_back(pServico);
                                        return caso.estado;
                                      },
                                      caso.usuario, caso.donoDaPasta};

  EXPECT_EQ(DecideModoServico(ambiente, log.Arquivo()).PorServico, caso.porServico);

  // Comparing the whole list also catches a second query, not just a wrong name.
  EXPECT_EQ(consultados, std::vector<std::string>{"VeltraNFCeStarter"});
  const auto linhas = log.Linhas();
  ASSERT_EQ(linhas.size(), 1u);
  EXPECT_EQ(linhas[0].Nivel, "INFO");
  EXPECT_NE(linhas[0].Texto.find(caso.trechoDoLog), std::string::npos) << linhas[0].Texto;
}

INSTANTIATE_TEST_SUITE_P(Cases, ServiceModeTest,
                         ::testing::Values(CasoModo{"OperatorWithTheStarterStopped", ServiceState::Stopped, kOperator,
                                                    kServiceAccount, true, "ficam com a conta do serviço"},
                                           CasoModo{"OperatorWithTheStarterRunning", ServiceState::Running, kOperator,
                                                    kServiceAccount, true, "ficam com a conta do serviço"},
                                           CasoModo{"RootWithTheStarterInstalled", ServiceState::Stopped, 0,
                                                    kServiceAccount, true, "ficam com a conta do serviço"},
                                           CasoModo{"FolderWithoutAKnownOwner", ServiceState::Stopped, kOperator,
                                                    std::nullopt, true, "ficam com a conta do serviço"},
                                           CasoModo{"TheServiceAccountItself", ServiceState::Stopped, kServiceAccount,
                                                    kServiceAccount, false,
                                                    "conta do serviço VeltraNFCeStarter; o monitor inicia"},
                                           CasoModo{"NoServiceInstalled", ServiceState::NotInstalled, kOperator,
                                                    kServiceAccount, false, "sem o serviço VeltraNFCeStarter"},
                                           CasoModo{"NoServiceManagerAnswers", ServiceState::Unknown, kOperator,
                                                    kServiceAccount, false, "não respondeu"}),
                         [](const auto& caso) { return std::string(caso.param.nome); });

// A fake service manager and a recorded program start, to see which one the issuer's start uses.
class IssuerLauncherTest : public ::testing::Test {
 protected:
  // Both fakes capture this, so the returned function must not outlive the fixture. They write to
  // servicos and programas, and a test tells the route taken by which list is filled.
  TIniciaPrograma Iniciador(bool pPorServico) {
    return IniciadorDoEmissor(
        TModoServico{pPorServico},
        [this](const std::string& pServico, std::string& pMotivo) {
          servicos.push_back(pServico);
          // An empty recusa means that the service manager accepts; otherwise its text becomes the
          // reason and the result is false.
          if (!recusa.empty()) pMotivo = recusa;
          return recusa.empty();
        },
        [this](const std::string& pPrograma) {
          programas.push_back(pPrograma);
          // Reports a fixed successful start, so no process is launched and the path is all that
          // is kept.
          return platform::StartResult{true, "", platform::kShellStarted, 4242};
        });
  }

  // The guard gets pointers to the fixture's clock and log, which therefore have to live longer
  // than it does. The folder is a temporary one and contains no issuer, which does not matter
  // because both start routes are fakes.
  TGuardaEmissor Guarda(bool pPorServico) {
    TAmbienteEmissor ambiente;
    ambiente.PastaAplicacao = pasta.path();
    ambiente.Relogio = &relogio;
    ambiente.Log = &log.Arquivo();
    ambiente.IniciaPrograma = Iniciador(pPorServico);
    return TGuardaEmissor(std::move(ambiente), nullptr);
  }

  // The path the guard is expected to build from its application folder, in UTF-8 as it appears in
  // the recorded start and in the error line.
  std::string Emissor() const { return platform::Utf8FromPath(pasta.path() / "fiscald.exe"); }

  TempDir pasta;
  ManualClock relogio{0};
  LogDoTeste log;
  std::string recusa;
  std::vector<std::string> servicos;
  std::vector<std::string> programas;
};

TEST_F(IssuerLauncherTest, WithTheServiceAccountTheStarterIsAskedAndNothingRunsAsTheOperator) {
  // The guard is a temporary and is gone after this statement; the checks below read what the
  // fakes left in the fixture.
  Guarda(true).Inicia();

  EXPECT_EQ(servicos, std::vector<std::string>{"VeltraNFCeStarter"});
  EXPECT_TRUE(programas.empty());
  EXPECT_EQ(log.ContaErrosCom("Não foi possível iniciar"), 0);
}

TEST_F(IssuerLauncherTest, WithoutTheServiceAccountOrielStartsTheIssuerItself) {
  Guarda(false).Inicia();

  EXPECT_EQ(programas, std::vector<std::string>{Emissor()});
  EXPECT_TRUE(servicos.empty());
}

TEST_F(IssuerLauncherTest, ARefusalOfTheServiceManagerIsOneErrorLineWithItsReason) {
  recusa = "Access denied";

  Guarda(true).Inicia();

  // A refusal must not fall back to starting the issuer under the operator's account.
  EXPECT_TRUE(programas.empty());
  // The line joins the program's path, the service's name and the reason set above, so a reason
  // lost on the way from the fake to the log would bring the count to 0.
  EXPECT_EQ(log.ContaErrosCom("Não foi possível iniciar " + Emissor() +
                              ": o gerenciador de serviços recusou iniciar VeltraNFCeStarter: Access denied"),
            1);
  // Together with the count above, this shows that the error is the whole log, with no further
  // line about the same refusal.
  EXPECT_EQ(log.Linhas().size(), 1u);
}

}  // namespace
