// The textfile collector's file: replaced whole after every event, never through a link.
#include <gtest/gtest.h>

#include <filesystem>

#include "AmostrasMetricas.h"
#include "LogDoTeste.h"
#include "ManualClock.h"
#include "Service.Metricas.Publicacao.h"
#include "TempDir.h"
#include "platform/Platform.Paths.h"

namespace {

namespace fs = std::filesystem;

// The publisher built by a test is a local of the test body, so it is destroyed before the clock
// and the log it was given, which belong to the fixture.
class PublicacaoMetricasTest : public ::testing::Test {
 protected:
  // The argument is filled as folder, address, shop name. The shop travels in it alone, as
  // identidade.Loja stays empty here.
  std::unique_ptr<TPublicacaoMetricas> Publicacao(TImplantacao::Monitoramento pMonitoramento) {
    TIdentidadeMetricas identidade;
    identidade.VersaoOriel = "3.1.0.7";
    return PublicacaoMetricasDaImplantacao(pMonitoramento, kArquivoMetricas, identidade, relogio, log.Arquivo());
  }

  static TVerificacaoStatus Verificacao(bool pRespondeu) {
    TVerificacaoStatus verificacao;
    verificacao.EmissorRespondeu = pRespondeu;
    return verificacao;
  }

  TempDir pasta;
  LogDoTeste log;
  ManualClock relogio{EncodeDateTime({2026, 3, 10, 10, 0, 30, 0})};
};

// A shop name by itself asks for no publishing, and the factory answers with null instead of an
// idle object, so callers have to test the pointer.
TEST_F(PublicacaoMetricasTest, NoneWithoutFolderOrAddress) { EXPECT_EQ(Publicacao({"", "", "Loja"}), nullptr); }

TEST_F(PublicacaoMetricasTest, TheFileFollowsEveryEventReadableByTheExportersAccount) {
  auto publicacao = Publicacao({platform::Utf8FromPath(pasta.path()), "", "Loja Norte"});
  ASSERT_NE(publicacao, nullptr);
  const fs::path arquivo = pasta / kArquivoMetricas;

  // Each event is read back at once with no waiting, so the write must be complete when the call
  // returns. The gauge goes 1 and then 0, which shows that the second write replaced the first.
  publicacao->StatusVerificado(Verificacao(true));
  EXPECT_EQ(ValorDe(ReadWholeFile(arquivo), "veltra_nfce_issuer_up", {{"loja", "Loja Norte"}}), 1);
  publicacao->StatusVerificado(Verificacao(false));
  EXPECT_EQ(ValorDe(ReadWholeFile(arquivo), "veltra_nfce_issuer_up"), 0);
  publicacao->EmissorIniciadoPeloOriel();
  EXPECT_EQ(ValorDe(ReadWholeFile(arquivo), "veltra_nfce_issuer_starts_total"), 1);
  publicacao->AtualizacaoConcluida({"ATUALIZACAO_API", "1", "2", TDesfechoAtualizacao::Revertida});
  EXPECT_EQ(ValorDe(ReadWholeFile(arquivo), "veltra_nfce_update_last_outcome", {{"outcome", "rolled_back"}}), 1);

  // Lists the folder after four writes; a leftover temporary file would appear as a second name
  // and break the equality.
  std::vector<std::string> nomes;
  for (const auto& entrada : fs::directory_iterator(pasta.path()))
    nomes.push_back(platform::Utf8FromPath(entrada.path().filename()));
  EXPECT_EQ(nomes, std::vector<std::string>{kArquivoMetricas}) << "no temporary file is left behind";
#ifndef _WIN32
  // perms::all is 0777, so the mask drops the set-id and sticky bits. What remains must be exactly
  // 0644, which lets an exporter under another account read the file but not change it.
  EXPECT_EQ(fs::status(arquivo).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
#endif
  EXPECT_EQ(log.Conteudo(), "");
}

TEST_F(PublicacaoMetricasTest, TheShopIsTheHostNameUnlessNamed) {
  auto publicacao = Publicacao({platform::Utf8FromPath(pasta.path()), "", ""});
  publicacao->StatusVerificado(Verificacao(true));
  const auto amostras = LeAmostras(ReadWholeFile(pasta / kArquivoMetricas));
  // Stops the test here, since indexing the first sample of an empty list would be undefined.
  ASSERT_FALSE(amostras.empty());
  // The host name differs between machines, so the check is that the label is filled; at() throws
  // if it is missing altogether.
  EXPECT_FALSE(amostras[0].Rotulos.at("loja").empty());
}

#ifndef _WIN32
TEST_F(PublicacaoMetricasTest, ALinkInThePlaceOfTheFileIsRefusedAndToldOnceUntilAWriteSucceeds) {
  const fs::path alvo = pasta / "alvo.txt";
  WriteWholeFile(alvo, "intocado");
  fs::create_symlink(alvo, pasta / kArquivoMetricas);
  auto publicacao = Publicacao({platform::Utf8FromPath(pasta.path()), "", "Loja"});

  // Two failed writes in a row must give one log line, and the link's target must keep its text.
  publicacao->StatusVerificado(Verificacao(true));
  publicacao->StatusVerificado(Verificacao(true));
  EXPECT_EQ(ReadWholeFile(alvo), "intocado");
  EXPECT_EQ(log.ContaErrosCom("Métricas não gravadas"), 1);

  // With the link gone the next write succeeds, and that success is what arms the message again:
  // the count stays at 1 through this step and reaches 2 with the next link.
  fs::remove(pasta / kArquivoMetricas);
  publicacao->StatusVerificado(Verificacao(true));
  EXPECT_FALSE(fs::is_symlink(pasta / kArquivoMetricas));
  EXPECT_EQ(ValorDe(ReadWholeFile(pasta / kArquivoMetricas), "veltra_nfce_issuer_up"), 1);

  fs::remove(pasta / kArquivoMetricas);
  fs::create_symlink(alvo, pasta / kArquivoMetricas);
  publicacao->StatusVerificado(Verificacao(true));
  EXPECT_EQ(log.ContaErrosCom("Métricas não gravadas"), 2) << "a new failure after a success is told again";
  EXPECT_EQ(ReadWholeFile(alvo), "intocado");
}
#endif

// The folder is not created on the publisher's own initiative: both checks fail, one line is
// logged and the path still does not exist.
TEST_F(PublicacaoMetricasTest, AMissingFolderIsToldOnce) {
  auto publicacao = Publicacao({platform::Utf8FromPath(pasta / "falta"), "", "Loja"});
  publicacao->StatusVerificado(Verificacao(true));
  publicacao->StatusVerificado(Verificacao(true));
  EXPECT_EQ(log.ContaErrosCom("Métricas não gravadas"), 1);
  EXPECT_FALSE(fs::exists(pasta / "falta"));
}

}  // namespace
