// Prometheus's own checker accepts the file as written.
#include <gtest/gtest.h>

#include <filesystem>

#include "LogDoTeste.h"
#include "ManualClock.h"
#include "ProcessoFilho.h"
#include "Service.Metricas.Publicacao.h"
#include "TempDir.h"
#include "platform/Platform.Paths.h"

namespace {

// Sends one status check, one issuer start and one rolled-back update through the publisher, so a
// single lint run sees what all three kinds of event leave in the file.
TEST(PromtoolTest, CheckMetricsAcceptsTheWrittenFile) {
  const char* promtool = "/usr/bin/promtool";
  if (!std::filesystem::exists(promtool)) GTEST_SKIP() << "promtool is not installed (scripts/setup.sh installs it)";
  TempDir pasta;
  LogDoTeste log;
  ManualClock relogio(EncodeDateTime({2026, 3, 10, 10, 0, 30, 0}));
  TIdentidadeMetricas identidade;
  identidade.Loja = "Loja \"Centro\" \\ 1";  // quotes and a backslash escaped in the label
  identidade.VersaoOriel = "3.1.0.7";
  identidade.VersaoEmissor = [] { return std::string("2.4.0.10"); };
  auto publicacao = PublicacaoMetricasDaImplantacao({platform::Utf8FromPath(pasta.path()), "", identidade.Loja},
                                                    kArquivoMetricas, identidade, relogio, log.Arquivo());
  TVerificacaoStatus verificacao;
  verificacao.EmissorRespondeu = true;
  verificacao.Filiais = {{"11222333000144", "Loja A", 2, 1, "05/04/2026", 9}};
  verificacao.Duracao = std::chrono::milliseconds(120);
  publicacao->StatusVerificado(verificacao);
  publicacao->EmissorIniciadoPeloOriel();
  publicacao->AtualizacaoConcluida({"ATUALIZACAO_API", "2.4.0.10", "2.5.0.0", TDesfechoAtualizacao::Revertida});

  const auto arquivo = pasta / kArquivoMetricas;
  // The shell is there for the redirections: promtool check metrics reads from standard input, and
  // 2>&1 joins its error stream to the output examined below. The single quotes keep a temporary
  // path containing spaces in one piece.
  ProcessoFilho verificador(
      "/bin/sh", {"-c", std::string(promtool) + " check metrics < '" + platform::Utf8FromPath(arquivo) + "' 2>&1"});
  // Collected before the exit code is checked, because that check prints it when it fails.
  const std::string saida = verificador.SaidaCompleta();
  EXPECT_EQ(verificador.EsperaTermino(std::chrono::seconds(30)), 0) << saida;
  // Exit code 0 is not enough here: a run that ends well but prints a remark still fails the test.
  EXPECT_EQ(saida, "") << "promtool's lint found something";
}

}  // namespace
