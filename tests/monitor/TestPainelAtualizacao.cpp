/*
 * Runs the panel's update cycle against a scripted issuer and a recording updater, then reads the
 * outcome from the calls, log lines, starts and restarts. The updater's and fixture's switches are
 * set first, CriaComAtualizacao builds the panel at a given hour, and CicloEAguarda runs one cycle
 * to its end. Within a cycle Oriel's version is checked before the issuer's, while the issuer's
 * waiting copy is looked at before Oriel's. A swapped program that does not come up within its
 * limit is put back and its version refused. Waits are measured on the fixture's clock, so limits
 * of minutes can be compared in milliseconds.
 */
#include "PainelAtualizacaoTeste.h"
#include "platform/Platform.Paths.h"

namespace {

// When the issuer's waiting copy replaces it, by time of day, first cycle and what the issuer says.
struct CasoDecisao {
  const char* Nome;
  int Hora, Minuto, Segundo;
  const char* MelhorHorario;  // as the issuer reports it
  bool PrimeiroCiclo;         // the window was shown and no cycle has ended since
  bool Ocupado;               // the issuer reports running processes
  bool ApiMuda;               // the issuer does not answer at all
  // The expected outcome. It also decides whether a stop request, a start and the two log lines of
  // the swap are expected.
  bool Substitui;
};

// Gives GoogleTest the case's name for its failure messages; without it the struct would be
// printed as raw bytes.
void PrintTo(const CasoDecisao& caso, std::ostream* saida) { *saida << caso.Nome; }

class IssuerDecision : public PanelUpdateTest, public ::testing::WithParamInterface<CasoDecisao> {};

TEST_P(IssuerDecision, IssuerReplacedOnlyWhenTheRulesAllow) {
  const CasoDecisao& caso = GetParam();
  api.InformaVersao("3.1.0", caso.MelhorHorario);
  // The process name is repeated in the busy line, which is why the check below looks for it as
  // the end of that line.
  if (caso.Ocupado) api.ListaProcessos(true, "Envio de lote 17");
  atualizacao.emissorNovo = true;
  CriaComAtualizacao(caso.Hora, caso.Minuto, caso.Segundo);
  if (caso.ApiMuda) {
    // Silent and not running: the stop request fails, and the copy is installed all the same.
    processos = 0;
    api.Silenciosa();
    // The issuer answers only while a process is counted: silent at 0 for the version query, then
    // answering once the start after the swap has raised the count. Without this the new issuer
    // would look hung and be rolled back.
    api.AoStatus = [this] { return processos > 0; };
  }
  // Showing the window is what marks the next cycle as the first one, so it comes after the
  // creation and before the cycle.
  if (caso.PrimeiroCiclo) painel->FormShow();

  CicloEAguarda();

  EXPECT_EQ(EmissorSubstituido(), caso.Substitui);
  // A stop request goes out only when the swap will follow; an issuer left in place must not be
  // disturbed, not even asked.
  EXPECT_EQ(api.Chamadas("FinalizaAPI") > 0, caso.Substitui);
  EXPECT_EQ(log.Conta(kLinhaOcupado + std::string("Envio de lote 17")), caso.Ocupado ? 1 : 0);
  if (caso.Substitui) {
    EXPECT_GE(log.Conta("Finalizando a API para atualizar a versão."), 1);
    EXPECT_EQ(log.Conta("Atualizando versão da API."), 1);
    EXPECT_FALSE(Iniciados().empty());
    // More than one start may be recorded, so the number is left open and the path of each is
    // checked.
    for (const std::string& iniciado : Iniciados()) EXPECT_EQ(iniciado, Emissor());
  } else {
    EXPECT_EQ(log.Conta("Finalizando a API para atualizar a versão."), 0);
  }
  EXPECT_FALSE(painel->Atualizando());
  // The end of the cycle clears the first-cycle mark whether or not the issuer was replaced, so
  // the exemption from the hour is used once.
  EXPECT_FALSE(painel->PrimeiraTentativaAtualizacao());
}

// The bounds are inclusive: for a best time of 22:30 the cycle at 22:29:59 waits and the one at
// 22:30:00 replaces. An empty or unreadable time counts as 18:00, so "meio-dia" waits at 17:59:59
// and is due at 18:00:00. The first cycle ignores the hour, as at 09:00. A busy issuer is left
// alone even at 20:00, when the hour alone would allow the swap.
INSTANTIATE_TEST_SUITE_P(
    Cases, IssuerDecision,
    ::testing::Values(CasoDecisao{"TwoPmNotTheFirstCycle", 14, 0, 0, "", false, false, false, false},
                      CasoDecisao{"SixPmSharp", 18, 0, 0, "", false, false, false, true},
                      CasoDecisao{"JustBeforeTheBestTime", 22, 29, 59, "22:30:00", false, false, false, false},
                      CasoDecisao{"AtTheBestTime", 22, 30, 0, "22:30", false, false, false, true},
                      CasoDecisao{"UnreadableBestTimeBeforeSixPm", 17, 59, 59, "meio-dia", false, false, false, false},
                      CasoDecisao{"UnreadableBestTimeAtSixPm", 18, 0, 0, "meio-dia", false, false, false, true},
                      CasoDecisao{"FirstCycleAtNineAm", 9, 0, 0, "", true, false, false, true},
                      CasoDecisao{"IssuerBusy", 20, 0, 0, "", false, true, false, false},
                      CasoDecisao{"SilentIssuerOnTheFirstCycle", 9, 0, 0, "", true, false, true, true}),
    [](const auto& caso) { return std::string(caso.param.Nome); });

// The whole list is compared, so the order counts too. The issuer's check carries the version it
// reported, 3.1.0, and Oriel's carries its own.
TEST_F(PanelUpdateTest, ChecksOrielThenTheIssuerWithTheVersionItReports) {
  CriaComAtualizacao(10, 0);
  CicloEAguarda();
  EXPECT_EQ(atualizacao.Chamadas(),
            (std::vector<std::string>{"Verifica 10 " + VersaoSistema + " ATUALIZACAO_MNT baixa",
                                      "Verifica 10 3.1.0 ATUALIZACAO_API baixa", "TemNova " + Emissor(),
                                      "TemNova " + platform::Utf8FromPath(pasta / "Oriel")}));
  EXPECT_EQ(aplicacao.terminacoes, 0);
  EXPECT_TRUE(reinicios.empty());
}

// Without a reported version there is nothing to compare for the issuer, so its check is left out:
// three calls instead of the four of a cycle with an answering issuer.
TEST_F(PanelUpdateTest, SilentIssuerGivesOneErrorAndNoIssuerCheckButOrielIsStillChecked) {
  api.Silenciosa();
  CriaComAtualizacao(10, 0);
  painel->FormShow();
  CicloEAguarda();
  EXPECT_EQ(log.Conta("Não foi possível obter informações da versão do Veltra NFC-e para atualização."), 1);
  EXPECT_EQ(atualizacao.Conta("Verifica 10 " + VersaoSistema + " ATUALIZACAO_MNT baixa"), 1);
  EXPECT_EQ(atualizacao.Chamadas().size(), 3u);
  // A cycle with a silent issuer still counts as the first attempt, and the best time stays at
  // 18:00.
  EXPECT_FALSE(painel->PrimeiraTentativaAtualizacao());
  EXPECT_DOUBLE_EQ(painel->MelhorHorarioAtualizacao(), EncodeTime(18, 0, 0, 0));
}

// At 14:00 the issuer's copy has to wait for 18:00, but Oriel's own swap has no such hour. Both
// copies are waiting, which shows that holding back one does not hold back the other.
TEST_F(PanelUpdateTest, NewOrielIsInstalledAndRestartedWithUpdateAtAnyHourWhileTheIssuerWaits) {
  atualizacao.monitorNovo = true;
  atualizacao.emissorNovo = true;
  CriaComAtualizacao(14, 0);

  CicloEAguarda();

  EXPECT_FALSE(EmissorSubstituido());
  EXPECT_EQ(reinicios, std::vector<std::string>{platform::Utf8FromPath(pasta / "Oriel") + " Update"});
  EXPECT_EQ(aplicacao.terminacoes, 1);
  EXPECT_EQ(log.Conta("Versão do monitor atualizada. Reiniciando sistema."), 1);
}

// 19:00 is past the default best time, so the hour allows the swap and only the process still
// running prevents it. Replacing it then would swap the executable under a live issuer.
TEST_F(PanelUpdateTest, IssuerStillRunningAfterTheStopRequestIsLeftForThisCycle) {
  api.AoFinalizar = [] { return true; };  // the issuer does not end
  atualizacao.emissorNovo = true;
  CriaComAtualizacao(19, 0);

  CicloEAguarda();

  EXPECT_EQ(log.Conta("Aguardando a API finalizar."), 1);
  EXPECT_FALSE(EmissorSubstituido());
  EXPECT_EQ(log.Conta("Atualizando versão da API."), 0);
  EXPECT_TRUE(Iniciados().empty());
}

TEST_F(PanelUpdateTest, TriggerWhileACycleRunsIsSkippedWithOneLine) {
  CriaComAtualizacao(10, 0);
  // Holds the updater inside its version check, so the later triggers surely fall within the
  // running cycle and not after it.
  atualizacao.Segura();
  painel->tmrVersaoTimer();
  ASSERT_TRUE(EsperaAte([&] { return atualizacao.Verificando(); }, std::chrono::seconds(10)));

  painel->tmrVersaoTimer();
  // A second way to trigger a cycle, direct instead of by the timer. It meets the same guard,
  // hence two skip lines below, one for each refused trigger.
  painel->AtualizaVersaoSistema();
  // The release has to come before the wait for the tasks, which otherwise could not finish.
  atualizacao.Libera();
  painel->AguardaTarefas();

  EXPECT_EQ(atualizacao.Conta("Verifica 10 " + VersaoSistema + " ATUALIZACAO_MNT baixa"), 1);
  EXPECT_EQ(log.Conta("Ciclo de atualização em andamento; este disparo foi ignorado."), 2);

  // The count goes from 1 to 2: the finished cycle gave up its mark, and the skipped triggers were
  // not queued for later.
  CicloEAguarda();
  EXPECT_EQ(atualizacao.Conta("Verifica 10 " + VersaoSistema + " ATUALIZACAO_MNT baixa"), 2);
}

TEST_F(PanelUpdateTest, CycleThatCouldNotStartDoesNotBlockTheNextOne) {
  std::atomic<bool> recusa{true};
  // Throws what std::thread itself throws when the system has no thread to give. The flag is
  // captured by reference, so clearing it later makes the same starter work.
  iniciaThread = [&recusa](std::function<void()> pCorpo) {
    if (recusa) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return std::thread(std::move(pCorpo));
  };
  CriaComAtualizacao(10, 0);
  EXPECT_NO_THROW(painel->tmrVersaoTimer());
  EXPECT_EQ(log.ContaErrosCom("Não foi possível iniciar uma tarefa"), 1);

  recusa = false;
  CicloEAguarda();
  EXPECT_EQ(atualizacao.Conta("Verifica 10 " + VersaoSistema + " ATUALIZACAO_MNT baixa"), 1);
  // No skip line means the refused start left no cycle marked as running; a mark left behind would
  // turn away the triggers that follow.
  EXPECT_EQ(log.Conta("Ciclo de atualização em andamento; este disparo foi ignorado."), 0);
}

TEST_F(PanelUpdateTest, FirstStatusCheckThatFindsTheIssuerStartsOneCycle) {
  api.AoStatus = [] { return false; };
  CriaComAtualizacao(10, 0);
  VerificaEAguarda();  // silent issuer: no cycle
  EXPECT_TRUE(atualizacao.Chamadas().empty());

  // A new panel is built, so the answering case does not lean on what the silent check left
  // behind.
  CriaComAtualizacao(10, 0);
  api.OnLine({});
  VerificaEAguarda();
  EXPECT_EQ(atualizacao.Conta("Verifica 10 " + VersaoSistema + " ATUALIZACAO_MNT baixa"), 1);
  // The second check also finds the issuer, yet the count stays at 1: only the first answer starts
  // a cycle, and later ones are left to the timer.
  VerificaEAguarda();
  EXPECT_EQ(atualizacao.Conta("Verifica 10 " + VersaoSistema + " ATUALIZACAO_MNT baixa"), 1);
}

// After the issuer's swap: how the new issuer behaves, and what the cycle does about it.
struct CasoSaude {
  const char* Nome;
  bool Sobe;      // a start leaves an issuer process running
  bool Responde;  // a running issuer answers the status check
  bool Restaura;  // the previous executable is put back
};

void PrintTo(const CasoSaude& caso, std::ostream* saida) { *saida << caso.Nome; }

class IssuerHealth : public PanelUpdateTest, public ::testing::WithParamInterface<CasoSaude> {};

// The hour is 19:00 so that the swap takes place in each case, and the cases differ only in what
// the new issuer does afterwards.
TEST_P(IssuerHealth, SwappedIssuerThatDoesNotAnswerWithinTheLimitIsRolledBackAndTheCycleEnds) {
  const CasoSaude& caso = GetParam();
  atualizacao.emissorNovo = true;
  emissorSobe = caso.Sobe;
  // The previous issuer, once put back, runs and answers.
  api.AoStatus = [this, responde = caso.Responde] {
    // With Responde false the answer stays false until "Restaura" is recorded; from then on the
    // restored issuer answers as soon as a process runs.
    return (responde || atualizacao.Conta("Restaura " + Emissor()) > 0) && processos > 0;
  };
  CriaComAtualizacao(19, 0);
  const TDateTime antes = relogio.Now();

  CicloEAguarda();

  ASSERT_TRUE(EmissorSubstituido());
  EXPECT_EQ(atualizacao.Conta("Restaura " + Emissor()), caso.Restaura ? 1 : 0);
  EXPECT_EQ(atualizacao.Conta("Recusa ATUALIZACAO_API"), caso.Restaura ? 1 : 0);
  EXPECT_EQ(log.ContaErrosCom("A nova versão do Veltra NFC-e não respondeu em 180 segundos; a versão "
                              "anterior foi restaurada de VERSOES_OLD e esta versão não será instalada novamente."),
            caso.Restaura ? 1 : 0);
  // Reading the limit as the 180 seconds of the log line, a rollback takes at least 10000 + 180000
  // = 190000 ms. The ceiling is 194000 ms when the new issuer ended at once, and 204000 ms when it
  // hung, since stopping it costs another 10000.
  const std::int64_t espera = MilliSecondsBetween(relogio.Now(), antes);
  if (caso.Restaura) {
    EXPECT_GE(espera, 10000 + kLimiteEmissor.count()) << "the stop's wait, then the whole limit";
    // Then the hung one's grace, and the previous one's start until it answers.
    EXPECT_LE(espera, 10000 + kLimiteEmissor.count() + 2000 + (caso.Sobe ? 10000 : 0) + 2000);
    EXPECT_EQ(log.ContaErrosCom("A versão anterior do Veltra NFC-e não respondeu"), 0);
    // One request comes before the swap. The second goes only to a new issuer that is still
    // running; one that ended as it started has nothing to stop.
    EXPECT_EQ(api.Chamadas("FinalizaAPI"), caso.Sobe ? 2 : 1) << "a hung new issuer is asked to stop";
  } else {
    // The start runs on a worker of its own, so a few pauses may pass before the issuer runs.
    EXPECT_LT(espera, 10000 + kLimiteEmissor.count()) << "the issuer answered within the limit";
  }
  EXPECT_FALSE(painel->Atualizando());
  EXPECT_FALSE(Iniciados().empty());
  for (const std::string& iniciado : Iniciados()) EXPECT_EQ(iniciado, Emissor());

  // The cycle ended: the next trigger runs a whole cycle again.
  atualizacao.emissorNovo = false;
  // With no copy waiting, this cycle checks versions and swaps nothing, so the count of 2 below is
  // one check for each cycle.
  CicloEAguarda();
  EXPECT_EQ(atualizacao.Conta("Verifica 10 " + VersaoSistema + " ATUALIZACAO_MNT baixa"), 2);
  EXPECT_EQ(log.Conta("Ciclo de atualização em andamento; este disparo foi ignorado."), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, IssuerHealth,
                         ::testing::Values(CasoSaude{"Answers", true, true, false},
                                           CasoSaude{"EndsAsItStarts", false, false, true},
                                           CasoSaude{"RunsWithoutAnswering", true, false, true}),
                         [](const auto& caso) { return std::string(caso.param.Nome); });

TEST_F(PanelUpdateTest, IssuerLeftAsItWasEndsTheWaitOnceItRuns) {
  atualizacao.emissorNovo = true;
  CriaComAtualizacao(14, 0);  // before the best time: no swap
  const TDateTime antes = relogio.Now();

  CicloEAguarda();

  EXPECT_FALSE(EmissorSubstituido());
  // The clock did not move at all: neither the stop's wait nor the wait for a new issuer applies
  // when no swap was made.
  EXPECT_EQ(MilliSecondsBetween(relogio.Now(), antes), 0);
  EXPECT_EQ(atualizacao.Conta("Restaura " + Emissor()), 0);
}

// Oriel's own swap: the new copy is started with "Update" and must say it is up within its limit.
struct CasoNovaCopia {
  const char* Nome;
  bool Inicia;
  bool Sobe;
  const char* Motivo;  // in the ERRO line when Oriel puts itself back; empty when it ends
};

void PrintTo(const CasoNovaCopia& caso, std::ostream* saida) { *saida << caso.Nome; }

class NewMonitorCopy : public PanelUpdateTest, public ::testing::WithParamInterface<CasoNovaCopia> {};

// Oriel may end only after the new copy has reported itself up; ending earlier could leave the
// machine with no monitor running.
TEST_P(NewMonitorCopy, OrielEndsOnlyWhenTheNewCopyIsUpOtherwiseItPutsItselfBack) {
  const CasoNovaCopia& caso = GetParam();
  atualizacao.monitorNovo = true;
  novaCopiaInicia = caso.Inicia;
  novaCopiaSobe = caso.Sobe;
  CriaComAtualizacao(10, 0);
  const TDateTime antes = relogio.Now();

  CicloEAguarda();

  const std::string monitor = platform::Utf8FromPath(pasta / "Oriel");
  EXPECT_EQ(reinicios, std::vector<std::string>{monitor + " Update"});
  // An empty Motivo stands for success and turns the expectations around: one termination and no
  // rollback, against no termination and one rollback.
  const bool termina = std::string(caso.Motivo).empty();
  EXPECT_EQ(aplicacao.terminacoes, termina ? 1 : 0);
  EXPECT_EQ(atualizacao.Conta("Restaura " + monitor), termina ? 0 : 1);
  EXPECT_EQ(atualizacao.Conta("Recusa ATUALIZACAO_MNT"), termina ? 0 : 1);
  EXPECT_EQ(log.ContaErrosCom(std::string("A nova versão do monitor ") + caso.Motivo +
                              "; a versão anterior foi restaurada de VERSOES_OLD, esta versão não será instalada "
                              "novamente e o monitor segue em execução."),
            termina ? 0 : 1);
  // The signal file is gone after success and failure alike; one left behind could be taken for
  // the answer of a later copy.
  EXPECT_FALSE(std::filesystem::exists(pasta / kSinalNovaCopia));
  if (caso.Inicia && !caso.Sobe) {
    // Only a copy that started and stayed silent has to use up the whole limit.
    EXPECT_GE(MilliSecondsBetween(relogio.Now(), antes), kLimiteMonitor.count());
  }

  // Still running, Oriel keeps checking.
  if (!termina) {
    // Cleared so that the second cycle does not install the copy again; the two checks counted are
    // then one for each cycle.
    atualizacao.monitorNovo = false;
    CicloEAguarda();
    EXPECT_EQ(atualizacao.Conta("Verifica 10 " + VersaoSistema + " ATUALIZACAO_MNT baixa"), 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, NewMonitorCopy,
                         ::testing::Values(CasoNovaCopia{"ComesUp", true, true, ""},
                                           CasoNovaCopia{"DoesNotAnswer", true, false, "não respondeu em 60 segundos"},
                                           CasoNovaCopia{"DoesNotStart", false, false,
                                                         "não pôde ser iniciada: sem memória"}),
                         [](const auto& caso) { return std::string(caso.param.Nome); });

}  // namespace
