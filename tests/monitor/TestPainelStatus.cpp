/*
 * Runs the panel's status check against a fake API, clock, screen and process count, and looks at
 * what reaches the grid, the status text, the log and the issuer's start. Each test prepares the
 * answers and calls Cria before it triggers a check; VerificaEAguarda lets the check end before
 * anything is asserted. Answers changed between two checks take effect at the next one, which is
 * how the tests compare a good check with a failing one. The last test calls the timer and button
 * handlers itself, so that requests overlap.
 */
#include <future>

#include "PanelTest.h"
#include "platform/Platform.Paths.h"

namespace {

// The three branches cover the known codes 1 and 2 and the unknown ones: the third has status 3
// and environment 0, and both must read "Não definido" in the normal colour.
TEST_F(PanelTest, CheckWithTheAPIOnLineFillsTheGridAndShowsOnLine) {
  api.OnLine({Filial("111", 1, 1), Filial("222", 2, 2), Filial("333", 3, 0)});
  Cria();

  VerificaEAguarda();

  EXPECT_EQ(painel->StatusAPI(), TStatusAPI::Disponivel);
  EXPECT_FALSE(painel->EmConsulta());
  EXPECT_FALSE(painel->AbrindoMonitor());
  EXPECT_EQ(UltimoEstado(), kTelaOnLine);
  // The screen's texts in the order shown. The empty one at the end clears the line once the check
  // is over.
  EXPECT_EQ(tela.status,
            (std::vector<std::string>{"Aguardando a inicialização do Veltra NFC-e",
                                      "Verificando se o sistema está on-line", "Verificando status das filiais", ""}));

  ASSERT_EQ(tela.linhas.size(), 3u);
  EXPECT_EQ(tela.linhas[1].Status, "Contingência Off-Line");
  EXPECT_EQ(tela.linhas[1].TipoAmbiente, "Homologação");
  EXPECT_EQ(CorTextoCelula(tela.linhas[1], "Status"), TCorTextoCelula::Amarelo);
  EXPECT_EQ(tela.linhas[2].Status, "Não definido");
  EXPECT_EQ(tela.linhas[2].TipoAmbiente, "Não definido");
  EXPECT_EQ(CorTextoCelula(tela.linhas[2], "TipoAmbiente"), TCorTextoCelula::Normal);
  EXPECT_EQ(tela.linhas[0].Empresa, "Loja 111");
  EXPECT_EQ(tela.linhaAtual, 1);

  EXPECT_TRUE(Iniciados().empty());
  EXPECT_EQ(api.Enderecos("StatusAPI"), std::vector<std::string>{kEnderecoEmissor});
  EXPECT_EQ(api.Enderecos("ConsultaStatusEmissaoEmpresas"), std::vector<std::string>{kEnderecoEmissor});
  const auto linhas = log.Linhas();
  // The whole log is compared, in order, so a line added to or removed from a good check must be
  // changed here too.
  const std::vector<std::string> esperadas = {"Verificando se o sistema está on-line",
                                              "ValidaAPIOnLine: " + std::string(kEnderecoEmissor),
                                              "TStatusAPI.Disponivel",
                                              "Verificando status das filiais",
                                              "MontaGridStatusEmpresas",
                                              "retornoStatusEmissao: 3"};
  EXPECT_EQ(log.Textos(), esperadas);
  for (const auto& linha : linhas) EXPECT_EQ(linha.Remetente, "TfrmPainel") << linha.Texto;
}

// Rows count from 1 and 0 means no row. Row 5 of six survives a refresh; when the list shrinks to
// three it becomes 3, the last one; with an empty list it becomes 0.
TEST_F(PanelTest, TheOperatorsRowStaysSelectedOrMovesToTheLast) {
  std::vector<FilialRoteirizada> seis;
  for (int i = 1; i <= 6; ++i) seis.push_back(Filial(std::to_string(i), 1, 1));
  api.OnLine(seis);
  Cria();
  VerificaEAguarda();
  ASSERT_EQ(tela.linhaAtual, 1);

  tela.linhaAtual = 5;
  VerificaEAguarda();
  EXPECT_EQ(tela.linhaAtual, 5);

  api.OnLine({Filial("1", 1, 1), Filial("2", 1, 1), Filial("3", 1, 1)});
  VerificaEAguarda();
  EXPECT_EQ(tela.linhas.size(), 3u);
  EXPECT_EQ(tela.linhaAtual, 3);

  api.OnLine({});
  VerificaEAguarda();
  EXPECT_TRUE(tela.linhas.empty());
  EXPECT_EQ(tela.linhaAtual, 0);
  EXPECT_EQ(log.Conta("retornoStatusEmissao: 0"), 1);
}

// The refused answer also brings a branch, "9", which must not be shown: the row is still "1" and
// the grid was filled just once. Each message has its own carriage return before it, so the joined
// text begins with one.
TEST_F(PanelTest, RefusedValidationJoinsTheMessagesWithCarriageReturnsAndKeepsTheGrid) {
  api.OnLine({Filial("1", 1, 1)});
  Cria();
  VerificaEAguarda();

  api.OnLine({Filial("9", 2, 2)}, false, {"Certificado vencido", "Banco fora"});
  VerificaEAguarda();

  EXPECT_EQ(log.Conta("\rCertificado vencido\rBanco fora"), 1);
  ASSERT_EQ(tela.linhas.size(), 1u);
  EXPECT_EQ(tela.linhas[0].CNPJ, "1");
  EXPECT_EQ(tela.grids, 1);
}

// An error raised by the status call is handled apart from a plain "no answer": the state becomes
// Indisponivel and the issuer is started, but the screen keeps showing on line.
TEST_F(PanelTest, StatusAPIRaisingKeepsTheScreenAndStartsTheIssuerWithoutAProcess) {
  api.OnLine({Filial("1", 1, 1)});
  Cria();
  VerificaEAguarda();
  ASSERT_EQ(UltimoEstado(), kTelaOnLine);

  api.StatusComErro("Falha no método: METODO_STATUS_API. Motivo: pane no banco");
  VerificaEAguarda();

  EXPECT_EQ(UltimoEstado(), kTelaOnLine);
  EXPECT_EQ(painel->StatusAPI(), TStatusAPI::Indisponivel);
  EXPECT_EQ(Iniciados(), std::vector<std::string>{platform::Utf8FromPath(pasta.path() / "fiscald.exe")});
  int erros = 0;
  for (const auto& linha : log.Linhas()) {
    if (linha.Nivel != "ERRO") continue;
    ++erros;
    EXPECT_EQ(linha.Remetente, "TfrmPainel");
    EXPECT_NE(linha.Texto.find("pane no banco"), std::string::npos) << linha.Texto;
  }
  EXPECT_EQ(erros, 1);
  EXPECT_EQ(api.Chamadas("ConsultaStatusEmissaoEmpresas"), 1) << "only the first check asked";
}

TEST_F(PanelTest, SilentAPIStartsTheIssuerOnlyWithoutAnyProcess) {
  processos = 1;
  Cria();

  VerificaEAguarda();

  EXPECT_TRUE(Iniciados().empty());
  EXPECT_EQ(UltimoEstado(), kTelaIndisponivel);

  processos = 0;
  // Taken after the first check and before the second, so the 2000 ms measured below belong to the
  // check that starts the issuer.
  const TDateTime antes = relogio.Now();
  VerificaEAguarda();

  EXPECT_EQ(Iniciados().size(), 1u);
  EXPECT_EQ(log.Conta("Executando API pelo VerificaStatusAPI (Indisponivel)"), 1);
  EXPECT_EQ(MilliSecondsBetween(relogio.Now(), antes), 2000) << "the worker pauses after a start";
  EXPECT_EQ(tela.status.back(), "Iniciando sistema. Aguarde...");
}

// A missing address does not stop the check: it runs with an empty one, gets no answer and so
// leads to a start of the issuer.
TEST_F(PanelTest, WithoutSettingsAndCancelledChecksWithAnEmptyAddressAndStartsTheIssuer) {
  std::filesystem::remove(pasta / "Oriel.ini");
  Cria();

  painel->FormActivate();  // the dialog opens and the operator cancels it
  painel->AguardaTarefas();

  EXPECT_EQ(dialogo.aberturas, 1);
  EXPECT_EQ(painel->Configuracoes().EnderecoAPI, "");
  EXPECT_EQ(log.Conta("ValidaAPIOnLine: "), 1);
  EXPECT_EQ(UltimoEstado(), kTelaIniciandoEmissor);
  EXPECT_EQ(Iniciados(), std::vector<std::string>{platform::Utf8FromPath(pasta.path() / "fiscald.exe")});
}

// Two promises replace sleeps: chegou tells that the worker is inside the status call, and libera
// keeps it there, so both clicks surely fall within the running check.
TEST_F(PanelTest, ASecondRequestDuringACheckStartsNoOther) {
  std::promise<void> libera;
  std::shared_future<void> liberado = libera.get_future().share();
  std::promise<void> chegou;
  // Atomic because the worker increments it while the test's thread reads it.
  std::atomic<int> pedidos{0};
  api.OnLine({});
  api.AoStatus = [&] {
    // Only the first call signals and blocks. A second set_value on the same promise would throw.
    if (pedidos++ == 0) {
      chegou.set_value();
      liberado.wait();
    }
    return true;
  };
  Cria();

  painel->tmrStatusTimer();
  chegou.get_future().wait();
  painel->btnAtualizarClick();
  painel->btnAtualizarClick();
  EXPECT_TRUE(painel->EmConsulta());
  // Must come before AguardaTarefas, which would otherwise wait for a worker that is itself
  // waiting for this release.
  libera.set_value();
  painel->AguardaTarefas();

  // Still 1 after every task has ended: the two clicks were dropped, not queued for later.
  EXPECT_EQ(pedidos.load(), 1);
  painel->btnAtualizarClick();
  painel->AguardaTarefas();
  EXPECT_EQ(pedidos.load(), 2) << "a check that ended lets the next one run";
}

}  // namespace
