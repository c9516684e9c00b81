/*
 * Exercises the operator's start and stop, the stop request file, the log and panel buttons, and
 * the window's hiding, by calling the panel's handlers directly. The outcome is read from what the
 * fixture recorded: starts, cursors, timer changes, message boxes and log lines. Starts and checks
 * run as tasks, so AguardaTarefas or VerificaEAguarda has to come before their results are read,
 * while the stop has finished when its handler returns. A manual stop leaves StatusAPI.txt behind,
 * which holds off the automatic start until the operator runs the issuer again.
 */
#include <algorithm>

#include "PanelTest.h"
#include "platform/Platform.Ini.h"
#include "platform/Platform.Paths.h"

namespace {

// The path in UTF-8, the form in which starts and log lines are compared.
std::string Emissor(const TempDir& pPasta) { return platform::Utf8FromPath(pPasta.path() / "fiscald.exe"); }

struct CasoProcessos {
  int processos;
  bool inicia;
};

void PrintTo(const CasoProcessos& caso, std::ostream* saida) { *saida << caso.processos << " running"; }

class ProcessLimitTest : public PanelTest, public ::testing::WithParamInterface<CasoProcessos> {};

// The limit is two: with 0 or 1 processes the click starts another, with 2 or 5 it is refused.
TEST_P(ProcessLimitTest, TheOperatorStartsWithFewerThanTwoProcesses) {
  processos = GetParam().processos;
  Cria();

  painel->btnExecutarClick();
  painel->AguardaTarefas();

  EXPECT_EQ(nomesContados, std::vector<std::string>{"fiscald.exe"});
  // The pair is the same for a start and for a refusal, so the window does not keep the busy
  // cursor when nothing was started.
  EXPECT_EQ(tela.cursores, (std::vector<std::string>{"janela ocupada", "janela normal"}));
  if (GetParam().inicia) {
    EXPECT_EQ(Iniciados(), std::vector<std::string>{Emissor(pasta)});
    // After a start the mark stays false; it is the refusal below that sets it.
    EXPECT_FALSE(painel->APIRodando());
    EXPECT_EQ(log.Conta("Executando API: " + Emissor(pasta)), 1);
    // The start task races the starting display; either may come last.
    EXPECT_NE(std::find(tela.status.begin(), tela.status.end(), "Iniciando sistema. Aguarde..."), tela.status.end());
  } else {
    EXPECT_TRUE(Iniciados().empty());
    EXPECT_TRUE(painel->APIRodando());
    bool achou = false;
    for (const auto& linha : log.Linhas())
      if (linha.Texto == "O aplicativo já está em execução.") achou = linha.Remetente == "*";
    // False when the line is missing, and also when its last occurrence has another sender.
    EXPECT_TRUE(achou);
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, ProcessLimitTest,
                         ::testing::Values(CasoProcessos{0, true}, CasoProcessos{1, true}, CasoProcessos{2, false},
                                           CasoProcessos{5, false}),
                         [](const auto& caso) { return std::to_string(caso.param.processos) + "Running"; });

TEST_F(PanelTest, RunWithTheAPIAvailableDoesNothing) {
  api.OnLine({});
  Cria();
  VerificaEAguarda();
  // Drops the names counted so far, so the check below sees only what ExecutarAPI does. With the
  // issuer available it returns before counting processes.
  nomesContados.clear();

  painel->ExecutarAPI();

  EXPECT_TRUE(nomesContados.empty());
  EXPECT_TRUE(Iniciados().empty());
}

TEST_F(PanelTest, OperatorStopsThenRunsRecordWrittenAndDeleted) {
  api.OnLine({});
  Cria();
  VerificaEAguarda();
  const TDateTime antes = relogio.Now();

  painel->btnFinalizarAPIClick();

  EXPECT_EQ(api.Chamadas("FinalizaAPI"), 1);
  // The stop waits ten seconds on the fixture's clock before going on.
  EXPECT_EQ(MilliSecondsBetween(relogio.Now(), antes), 10000);
  // Read back from the disk: the status 0 and the moment of the stop, once as separate date and
  // time and once joined.
  const platform::IniFile registro(pasta / "StatusAPI.txt");
  EXPECT_EQ(registro.ReadString("STATUS", "STATUSAPI", ""), "0");
  EXPECT_EQ(registro.ReadString("STATUS", "DATASTATUS", ""), "10/03/2026");
  EXPECT_EQ(registro.ReadString("STATUS", "HORASTATUS", ""), "10:00:30");
  EXPECT_EQ(registro.ReadString("STATUS", "DATAHORASTATUS", ""), "10/03/2026 10:00:30");
  EXPECT_EQ(UltimoEstado(), kTelaOnLine);
  EXPECT_EQ(tela.cursores, (std::vector<std::string>{"aplicacao ocupada", "aplicacao normal"}));
  // Guards the index size() - 2 below, which would wrap around on a list of fewer than two states.
  ASSERT_GE(tela.estados.size(), 2u);
  TEstadoTela duranteAEspera = kTelaOnLine;
  duranteAEspera.FinalizarAPIHabilitado = false;
  EXPECT_EQ(tela.estados[tela.estados.size() - 2], duranteAEspera) << "the stop button is off during the wait";

  // The issuer stopped; the operator starts it again.
  api.Silenciosa();
  VerificaEAguarda();
  EXPECT_TRUE(Iniciados().empty()) << "the manual stop holds off the automatic start";

  painel->btnExecutarClick();
  painel->AguardaTarefas();

  // The operator's start takes back the manual stop, so the record goes; left there, it would keep
  // holding off the automatic start.
  EXPECT_FALSE(std::filesystem::exists(pasta / "StatusAPI.txt"));
  EXPECT_EQ(Iniciados(), std::vector<std::string>{Emissor(pasta)});
  // The status timer is off once, between two times on, so it is running again after the
  // operator's start.
  EXPECT_EQ(tela.tmrStatus, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(UltimoEstado(), TelaIniciando("Executar", true));

  const auto textos = log.Textos();
  const std::vector<std::string> parada = {"Finalizando a API para atualizar a versão.", "Aguardando a API finalizar.",
                                           "Grava informações de fechamento manual da API."};
  // Looks for the three lines next to each other and in this order, whatever stands around them.
  // The record is thus written after the wait, not before it.
  EXPECT_NE(std::search(textos.begin(), textos.end(), parada.begin(), parada.end()), textos.end());
  EXPECT_EQ(log.Conta("Iniciando API pelo botão Executar"), 1);
  EXPECT_EQ(log.Conta("Apaga informações de fechamento manual da API."), 1);
}

TEST_F(PanelTest, StopRequestFileEndsTheIssuerAndClosesOriel) {
  Cria();
  // Without the file the handler does nothing, so the timer may call it as often as it likes.
  painel->tmrFinalizaEmissorTimer();
  EXPECT_EQ(aplicacao.terminacoes, 0);
  EXPECT_EQ(api.Chamadas("FinalizaAPI"), 0);

  api.SetUrlBase(kEnderecoEmissor);  // the stop request uses the address last set
  std::filesystem::create_directories(pasta / "pdvroot");
  WriteWholeFile(pasta / "pdvroot" / "finalizaemissor.txt", "");
  const TDateTime antes = relogio.Now();

  painel->tmrFinalizaEmissorTimer();

  // The request is used up; a file left in place would close Oriel again at its next start.
  EXPECT_FALSE(std::filesystem::exists(pasta / "pdvroot" / "finalizaemissor.txt"));
  EXPECT_EQ(api.Enderecos("FinalizaAPI"), std::vector<std::string>{kEnderecoEmissor});
  EXPECT_EQ(MilliSecondsBetween(relogio.Now(), antes), 10000);
  EXPECT_EQ(aplicacao.terminacoes, 1);
  EXPECT_FALSE(painel->FinalizandoAPI());
  EXPECT_FALSE(std::filesystem::exists(pasta / "StatusAPI.txt")) << "no manual stop record on this path";
  EXPECT_EQ(tela.cursores, (std::vector<std::string>{"aplicacao ocupada", "aplicacao normal"}));
  // The whole log is compared, so a line about a manual stop would also make the test fail.
  EXPECT_EQ(log.Textos(),
            (std::vector<std::string>{"Finalizando a API para atualizar a versão.", "Aguardando a API finalizar."}));
}

TEST_F(PanelTest, AfterTheStopRequestACheckDoesNotRestartTheIssuer) {
  Cria();
  std::filesystem::create_directories(pasta / "pdvroot");
  WriteWholeFile(pasta / "pdvroot" / "finalizaemissor.txt", "");

  painel->tmrFinalizaEmissorTimer();
  // Stops here if the request had no effect, since the check below would then prove nothing.
  ASSERT_EQ(aplicacao.terminacoes, 1);
  // A check that was waiting on the window while the stop request ran now finds the issuer gone.
  VerificaEAguarda();

  EXPECT_EQ(painel->StatusAPI(), TStatusAPI::Indisponivel);
  // A silent issuer with no process is normally started by the check; once Oriel has been told to
  // close, that start must not happen.
  EXPECT_TRUE(Iniciados().empty());
  EXPECT_EQ(log.Conta("Executando API pelo VerificaStatusAPI (Indisponivel)"), 0);
}

TEST_F(PanelTest, OpenPanelOpensTheAddressAndViewLogOpensOrWarns) {
  Cria();

  // The first click finds no file and warns. The second, after the file was written, opens it
  // without another box, so the count of boxes stays at 1.
  painel->btnLogClick();
  EXPECT_EQ(caixas.Textos(), std::vector<std::string>{"Arquivo de log não localizado na pasta log."});
  EXPECT_EQ(caixas.Caixas()[0].Tipo, TTipoMensagem::Alerta);

  std::filesystem::create_directories(pasta / "log");
  WriteWholeFile(pasta / "log" / "nfce-api.log", "linha");
  painel->btnLogClick();
  painel->btnAbrirPainelClick();

  EXPECT_EQ(abertos, (std::vector<std::string>{platform::Utf8FromPath(pasta.path() / "log" / "nfce-api.log"),
                                               kEnderecoEmissor}));
  EXPECT_EQ(caixas.Caixas().size(), 1u);
}

TEST_F(PanelTest, CloseHidesAndADoubleClickOnTheTrayShows) {
  Cria();
  // False refuses the close: the window is hidden and the panel lives on behind the tray icon.
  EXPECT_FALSE(painel->FormCloseQuery());
  EXPECT_FALSE(tela.visivel);
  painel->TrayIcon1DblClick();
  EXPECT_TRUE(tela.visivel);
  EXPECT_TRUE(painel->dbgStatusKeyDown(TTecla::Delete));
  EXPECT_FALSE(painel->dbgStatusKeyDown(TTecla::Enter));
}

}  // namespace

namespace {

// A record the system refuses to delete (a folder with something inside stands for it).
TEST_F(PanelTest, RunWithARecordThatCannotBeDeletedResumesTheCheckAndLogsOnce) {
  Cria();
  std::filesystem::create_directory(pasta / "StatusAPI.txt");
  // The file inside is what makes the folder hard to delete; std::filesystem::remove would take an
  // empty folder away.
  WriteWholeFile(pasta / "StatusAPI.txt" / "preso", "x");

  painel->btnExecutarClick();
  painel->AguardaTarefas();

  ASSERT_FALSE(tela.tmrStatus.empty());
  // The failure comes while the check is suspended for the start, so the timer has to be turned on
  // again on this road too.
  EXPECT_TRUE(tela.tmrStatus.back()) << "the status check must not stay off";
  EXPECT_EQ(log.ContaErrosCom("Não foi possível apagar"), 1);
  ASSERT_EQ(caixas.Caixas().size(), 1u);
  EXPECT_EQ(caixas.Caixas()[0].Tipo, TTipoMensagem::Erro);
}

TEST_F(PanelTest, ATaskThatDoesNotStartIsLoggedAndDoesNotBlockTheNext) {
  std::atomic<bool> recusa{true};
  TAmbientePainel ambiente = Ambiente();
  ambiente.IniciaThread = [&recusa](std::function<void()> pCorpo) {
    if (recusa) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return std::thread(std::move(pCorpo));
  };
  api.OnLine({});
  // Built by hand instead of by Cria so that the changed environment goes in, which is why
  // FormCreate is called here as well.
  painel = std::make_unique<TfrmPainel>(tela, ui, aplicacao, dialogo, std::move(ambiente));
  painel->FormCreate();

  EXPECT_NO_THROW(painel->tmrStatusTimer());
  EXPECT_NO_THROW(painel->btnAtualizarClick());
  // One line for the timer and one for the button; neither lets the exception out of its handler.
  EXPECT_EQ(log.ContaErrosCom("Não foi possível iniciar uma tarefa"), 2);
  // A mark left by the refused start would make the next check believe that one is still running.
  EXPECT_FALSE(painel->EmConsulta());

  recusa = false;
  VerificaEAguarda();
  // The two refused attempts did not reach the issuer; only the third did.
  EXPECT_EQ(api.Chamadas("StatusAPI"), 1);
}

TEST_F(PanelTest, ViewLogOpensOnlyARegularFile) {
  Cria();
  // A folder with the log's name: existing is not enough, and the click warns as if nothing were
  // there.
  std::filesystem::create_directories(pasta / "log" / "nfce-api.log");

  painel->btnLogClick();

  EXPECT_EQ(caixas.Textos(), std::vector<std::string>{"Arquivo de log não localizado na pasta log."});
  EXPECT_TRUE(abertos.empty());
}

}  // namespace
