// The update cycle as a state machine: its state written after every step and taken up at the
// next start, the health check that ends what it started, every wait on the monotonic clock.
#include "Oriel.CicloUnico.h"
#include "Oriel.ModoServico.h"
#include "PainelAtualizacaoTeste.h"

namespace {

using namespace std::chrono_literals;

// A pending step as a cycle stopped by a crash left it.
TEstadoCiclo Pendente(TEtapaAtualizacao pEtapa, std::int64_t pProcesso = 0) {
  TEstadoCiclo estado{.Etapa = pEtapa,
                      .Produto = kComplementoApi,
                      .VersaoAnterior = "3.1.0",
                      .VersaoNova = AtualizacaoRoteirizada::kVersaoNova};
  estado.Processo = pProcesso;
  return estado;
}

class UpdateStateTest : public PanelUpdateTest {
 protected:
  // The issuer's swap happened (by the records) and a cycle stopped at `pEstado` left it.
  void DeixaTrocaInterrompida(const TEstadoCiclo& pEstado) {
    atualizacao.emissorNovo = true;
    ASSERT_TRUE(atualizacao.AtualizaVersaoLocalBaixada(Emissor(), ""));
    Registro().Grava(pEstado);
  }
  // The new issuer runs and never answers, and a request to stop does nothing to it.
  void EmissorNovoTravado() {
    processos = 1;
    api.AoFinalizar = [] { return true; };
    api.AoStatus = [this] { return atualizacao.Conta("Restaura " + Emissor()) > 0 && processos > 0; };
  }
  std::string VersaoApi() { return atualizacao.VersaoInstalada(kComplementoApi); }
};

// A new issuer that runs without answering and ignores the request to stop was left running
// after the rollback, and the old one was never started beside it.
TEST_F(UpdateStateTest, AHungNewIssuerIsEndedByItsProcessIdAndThePreviousOneAnswersAgain) {
  atualizacao.emissorNovo = true;
  CriaComAtualizacao(19, 0);
  api.AoFinalizar = [this] {  // the old issuer ends when asked; the new one never does
    if (atualizacao.Conta("Atualiza " + Emissor()) == 0) processos = 0;
    return true;
  };
  api.AoStatus = [this] { return atualizacao.Conta("Restaura " + Emissor()) > 0 && processos > 0; };

  CicloEAguarda();

  const std::vector<std::string> inicios = Iniciados();
  ASSERT_EQ(inicios.size(), 2u) << "the new issuer, then the previous one";
  EXPECT_EQ(Encerrados(), std::vector<std::string>{Emissor() + " " + std::to_string(kPrimeiroPid)});
  EXPECT_EQ(atualizacao.Conta("Restaura " + Emissor()), 1);
  EXPECT_EQ(VersaoApi(), "3.1.0");
  EXPECT_EQ(log.ContaErrosCom("A nova versão do Veltra NFC-e não finalizou em 10 segundos após o pedido e foi "
                              "encerrada (processo " +
                              std::to_string(kPrimeiroPid) + ")."),
            1);
  EXPECT_EQ(log.ContaErrosCom("A versão anterior do Veltra NFC-e não respondeu"), 0);
  EXPECT_EQ(Registro().Le().Etapa, TEtapaAtualizacao::Revertido);
  const auto atualizacoes = ouvinte.Atualizacoes();
  ASSERT_EQ(atualizacoes.size(), 1u);
  EXPECT_EQ(atualizacoes[0].Produto, kComplementoApi);
  EXPECT_EQ(atualizacoes[0].VersaoAnterior, "3.1.0");
  EXPECT_EQ(atualizacoes[0].VersaoNova, AtualizacaoRoteirizada::kVersaoNova);
  EXPECT_EQ(atualizacoes[0].Desfecho, TDesfechoAtualizacao::Revertida);
}

// After a status check found the issuer up, the panel's start did nothing during the post-swap
// check: only the next check started the new issuer, and a short limit rolled a good one back.
TEST_F(UpdateStateTest, TheNewIssuerIsStartedAtOnceAfterTheSwapAndItsAnswerEndsTheCheck) {
  atualizacao.emissorNovo = true;
  CriaComAtualizacao(19, 0);
  const auto antes = relogio.Monotonic();

  // The first status check finds the issuer on line ("Disponivel") and runs the cycle.
  VerificaEAguarda();

  EXPECT_EQ(Iniciados(), std::vector<std::string>{Emissor()});
  EXPECT_EQ(relogio.ElapsedSince(antes), 10000ms + 2000ms) << "the stop's wait, then one pause";
  EXPECT_EQ(atualizacao.Conta("Restaura " + Emissor()), 0);
  EXPECT_EQ(Registro().Le(), (TEstadoCiclo{.Etapa = TEtapaAtualizacao::Concluido,
                                           .Produto = kComplementoApi,
                                           .VersaoAnterior = "3.1.0",
                                           .VersaoNova = AtualizacaoRoteirizada::kVersaoNova,
                                           .Processo = 0,
                                           .Momento = relogio.Now()}));
  ASSERT_EQ(ouvinte.Atualizacoes().size(), 1u);
  EXPECT_EQ(ouvinte.Atualizacoes()[0].Desfecho, TDesfechoAtualizacao::Instalada);
}

// The limit was measured on the time of day: a step of the machine's clock during the wait made
// a good issuer look dead (forward) or gave a dead one an hour more (back).
class ClockStep : public UpdateStateTest, public ::testing::WithParamInterface<std::chrono::hours> {};

TEST_P(ClockStep, DuringTheHealthCheckChangesNothing) {
  atualizacao.emissorNovo = true;
  CriaComAtualizacao(19, 0);
  // The new issuer answers from its fourth check; the clock is set at the first.
  std::atomic<int> verificacoes{0};
  api.AoStatus = [this, &verificacoes] {
    if (atualizacao.Conta("Atualiza " + Emissor()) == 0) return processos > 0;
    if (++verificacoes == 1) relogio.Step(GetParam());
    return verificacoes >= 4;
  };

  CicloEAguarda();

  EXPECT_EQ(atualizacao.Conta("Restaura " + Emissor()), 0);
  EXPECT_EQ(VersaoApi(), AtualizacaoRoteirizada::kVersaoNova);
  EXPECT_EQ(Registro().Le().Etapa, TEtapaAtualizacao::Concluido);
}

INSTANTIATE_TEST_SUITE_P(Steps, ClockStep, ::testing::Values(1h, -1h), [](const auto& passo) {
  return passo.param.count() > 0 ? std::string("OneHourForward") : std::string("OneHourBack");
});

// Killed during the health check, Oriel was restarted and started the broken issuer again and
// again without ever rolling it back.
TEST_F(UpdateStateTest, AHealthCheckPendingAtStartGoesOnAndRollsBackWhenDue) {
  DeixaTrocaInterrompida(Pendente(TEtapaAtualizacao::VerificacaoSaude, 4321));
  EmissorNovoTravado();
  const auto antes = relogio.Monotonic();

  CriaComAtualizacao(10, 0);
  painel->AguardaTarefas();

  EXPECT_GE(relogio.ElapsedSince(antes), kLimiteEmissor) << "the new issuer had its whole limit again";
  EXPECT_EQ(Encerrados(), std::vector<std::string>{Emissor() + " 4321"});
  EXPECT_EQ(atualizacao.Conta("Restaura " + Emissor()), 1);
  EXPECT_EQ(atualizacao.Conta("Recusa " + std::string(kComplementoApi)), 1);
  EXPECT_EQ(VersaoApi(), "3.1.0");
  EXPECT_EQ(Iniciados(), std::vector<std::string>{Emissor()}) << "the previous issuer, once";
  EXPECT_EQ(Registro().Le().Etapa, TEtapaAtualizacao::Revertido);
  EXPECT_FALSE(painel->Atualizando());
}

// What the next start does with each step a cycle can be stopped at; the issuer always ends up
// answering, and the version recorded is the one that runs.
struct CasoRetomada {
  const char* Nome;
  TEtapaAtualizacao Etapa;
  bool Trocado;        // the new executable is in place and recorded
  bool NovoResponde;   // the new issuer answers
  const char* Versao;  // recorded at the end
  TEtapaAtualizacao Final;
};

void PrintTo(const CasoRetomada& caso, std::ostream* saida) { *saida << caso.Nome; }

class Resume : public UpdateStateTest, public ::testing::WithParamInterface<CasoRetomada> {};

TEST_P(Resume, TheNextStartEndsWithAnIssuerThatAnswersAndTheRightVersionRecorded) {
  const CasoRetomada& caso = GetParam();
  if (caso.Trocado) {
    DeixaTrocaInterrompida(Pendente(caso.Etapa));
  } else {
    Registro().Grava(Pendente(caso.Etapa));
  }
  processos = 0;  // Oriel and the issuer went down together
  api.AoStatus = [this, responde = caso.NovoResponde] {
    const bool novo = VersaoApi() == AtualizacaoRoteirizada::kVersaoNova;
    return processos > 0 && (responde || !novo);
  };
  api.AoFinalizar = [this] {
    processos = 0;
    return true;
  };

  CriaComAtualizacao(10, 0);
  painel->AguardaTarefas();
  EXPECT_EQ(Registro().Le().Etapa, caso.Final);
  VerificaEAguarda();  // the next status check starts an issuer that is down

  EXPECT_EQ(VersaoApi(), caso.Versao);
  EXPECT_TRUE(painel->ValidaAPIOnLine()) << "an issuer answers";
}

INSTANTIATE_TEST_SUITE_P(Steps, Resume,
                         ::testing::Values(CasoRetomada{"Lookup", TEtapaAtualizacao::Consulta, false, true, "3.1.0",
                                                        TEtapaAtualizacao::Parado},
                                           CasoRetomada{"Staging", TEtapaAtualizacao::Preparo, false, true, "3.1.0",
                                                        TEtapaAtualizacao::Parado},
                                           CasoRetomada{"IssuerStopped", TEtapaAtualizacao::ParadaEmissor, false, true,
                                                        "3.1.0", TEtapaAtualizacao::Parado},
                                           CasoRetomada{"SwapNotDone", TEtapaAtualizacao::Instalacao, false, true,
                                                        "3.1.0", TEtapaAtualizacao::Parado},
                                           CasoRetomada{"SwapDoneNewAnswers", TEtapaAtualizacao::Instalacao, true, true,
                                                        "9.0", TEtapaAtualizacao::Concluido},
                                           CasoRetomada{"SwapDoneNewSilent", TEtapaAtualizacao::Instalacao, true, false,
                                                        "3.1.0", TEtapaAtualizacao::Revertido},
                                           CasoRetomada{"HealthCheckNewAnswers", TEtapaAtualizacao::VerificacaoSaude,
                                                        true, true, "9.0", TEtapaAtualizacao::Concluido},
                                           CasoRetomada{"HealthCheckNewSilent", TEtapaAtualizacao::VerificacaoSaude,
                                                        true, false, "3.1.0", TEtapaAtualizacao::Revertido},
                                           CasoRetomada{"RollbackCutShort", TEtapaAtualizacao::Revertido, true, false,
                                                        "3.1.0", TEtapaAtualizacao::Revertido}),
                         [](const auto& caso) { return std::string(caso.param.Nome); });

// A new Oriel said it was up first thing at start, before its services and its window: a crash
// right after left no Oriel running and the new version installed.
TEST_F(PanelUpdateTest, ANewOrielSaysItIsUpOnlyAfterItsFirstStatusCheck) {
  ambienteAjustado = [](TAmbientePainel& pAmbiente) { pAmbiente.Ciclo.IniciadaPelaAtualizacao = true; };
  api.OnLine({});
  CriaComAtualizacao(10, 0);
  EXPECT_FALSE(std::filesystem::exists(pasta / kSinalNovaCopia));

  VerificaEAguarda();
  EXPECT_TRUE(std::filesystem::exists(pasta / kSinalNovaCopia));
}

// A new Oriel that comes up after the old one gave up on it ran beside the restored one.
TEST_F(PanelUpdateTest, ALateNewOrielIsEndedAfterTheRollback) {
  atualizacao.monitorNovo = true;
  novaCopiaSobe = false;
  CriaComAtualizacao(10, 0);

  CicloEAguarda();

  EXPECT_EQ(Encerrados(), std::vector<std::string>{Monitor() + " " + std::to_string(kPidNovaCopia)});
  EXPECT_EQ(atualizacao.Conta("Restaura " + Monitor()), 1);
  EXPECT_EQ(Registro().Le().Etapa, TEtapaAtualizacao::Revertido);
  EXPECT_EQ(aplicacao.terminacoes, 0);
}

// With the service account doing the updates, the operator's Oriel asks the service manager for
// the run and shows the state that run wrote; it swaps nothing itself.
TEST_F(PanelUpdateTest, WithTheServiceAccountDoingUpdatesOrielAsksForTheRunAndShowsItsState) {
  std::vector<std::string> pedidos;
  ambienteAjustado = [&pedidos](TAmbientePainel& pAmbiente) {
    pAmbiente.Ciclo.Modo.PorServico = true;
    pAmbiente.Ciclo.IniciaServico = [&pedidos](const std::string& pServico, std::string&) {
      pedidos.push_back(pServico);
      return true;
    };
  };
  atualizacao.emissorNovo = true;
  CriaComAtualizacao(19, 0);
  Registro().Grava(Pendente(TEtapaAtualizacao::VerificacaoSaude, 99));

  CicloEAguarda();

  EXPECT_EQ(pedidos, std::vector<std::string>{kServicoAtualizacao});
  EXPECT_TRUE(atualizacao.Chamadas().empty());
  EXPECT_EQ(painel->EstadoAtualizacao(), Pendente(TEtapaAtualizacao::VerificacaoSaude, 99));
  EXPECT_TRUE(Encerrados().empty());
}

// The service's run: one whole cycle without a window, the issuer swapped and started by the run
// itself; 0 when the cycle ran, 1 with one ERRO line when there is no update service to run.
TEST_F(PanelUpdateTest, TheRunWithoutAWindowSwapsAndStartsTheIssuerItselfAndSaysWhetherItRan) {
  atualizacao.emissorNovo = true;
  atualizacao.monitorNovo = true;
  relogio.Set(EncodeDateTime({2026, 3, 10, 9, 0, 0, 0}));  // before the best time: the timer chose the moment
  TAmbientePainel ambiente = Ambiente();
  ambiente.Ciclo.Atualizacao = &atualizacao;
  ambiente.Ciclo.Restauracao = &atualizacao;
  ambiente.Ciclo.ExecutavelMonitor = pasta / "Oriel";
  ambiente.Emissor.IniciaPrograma = [this](const std::string& pPrograma) {
    std::lock_guard lock(mutex);
    iniciados.push_back(pPrograma);
    processos = 1;
    return platform::StartResult{true, "", platform::kShellStarted, kPrimeiroPid};
  };
  api.AoStatus = [this] { return processos > 0; };

  EXPECT_EQ(RodaCicloUnico(ambiente), 0);

  EXPECT_EQ(atualizacao.VersaoInstalada(kComplementoApi), AtualizacaoRoteirizada::kVersaoNova);
  EXPECT_EQ(atualizacao.VersaoInstalada(kComplementoMonitor), AtualizacaoRoteirizada::kVersaoNova);
  EXPECT_EQ(Iniciados(), std::vector<std::string>{Emissor()});
  EXPECT_EQ(Registro().Le().Etapa, TEtapaAtualizacao::Concluido);
  EXPECT_EQ(ouvinte.Atualizacoes().size(), 2u);

  ambiente.Ciclo.Atualizacao = nullptr;
  EXPECT_EQ(RodaCicloUnico(ambiente), 1);
  EXPECT_EQ(log.ContaErrosCom("Atualização não realizada"), 1);
}

}  // namespace
