/*
 * Queries the version service through its WSDL address, against a site that listens inside the
 * test process. Each test writes the publications file into a temporary folder, builds a proxy
 * from the site's address and checks the item, the null result or the exception that comes back.
 * The fixture owns the folder, the log, the options and the site. The options have to be filled
 * before the site is built, and the site has to be open before its address is asked for.
 */
#include <gtest/gtest.h>

#include "TempDir.h"
#include "Versoesd.CertificadoSite.h"
#include "Versoesd.Site.h"
#include "update/WebServiceIntegrador1.h"

namespace {

// The client against the stand-in site, served in the test's process: its WSDL imports the
// service schema, which imports the model's; every element is qualified.
class VersoesdClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    opcoes_.Pasta = pasta_.path();
    // Port 0 lets the system pick a free port, so the tests take the address from the site instead
    // of composing it.
    opcoes_.Porta = 0;
    opcoes_.PortaDownload = 0;
    opcoes_.NamespaceServico = "http://servico.teste/versoes";
    opcoes_.NamespaceModelo = "http://modelo.teste/versoes";
    site_ = std::make_unique<TSiteVersoes>(opcoes_, CertificadoDoSite(opcoes_, log_), log_);
    std::string motivo;
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a site that
    // did not open.
    ASSERT_TRUE(site_->Abre(motivo)) << motivo;
    site_->IniciaEmSegundoPlano();
  }

  void Publica(const std::vector<TPublicacao>& publicacoes) {
    WriteWholeFile(pasta_ / kArquivoPublicacoes, PublicacoesParaJson(publicacoes));
  }

  // The defaults match Emissor: group 10. Each call builds a new proxy, so nothing the client
  // learned from one answer can serve the next.
  std::unique_ptr<ArquivoItem> Chama(const std::string& complemento, int grupo = 10) {
    return CriaProxyWebServiceIntegrador(true, site_->EnderecoWsdl(),
                                         {opcoes_.NamespaceServico, opcoes_.NamespaceModelo})
        ->retornaVersao(grupo, complemento);
  }

  static TPublicacao Emissor(const std::string& versao) {
    TPublicacao publicacao;
    publicacao.Grupo = 10;
    publicacao.Complemento = "ATUALIZACAO_API";
    publicacao.Versao = versao;
    publicacao.Descricao = "fiscald";
    publicacao.Nome = "fiscald <" + versao + ">.zip";  // a name that needs escaping in XML
    publicacao.Extensao = "zip";
    publicacao.Observacao = "emissor";
    publicacao.DataAlteracao = "2026-12-01T10:20:30";
    publicacao.IdArquivoItem = 42;
    publicacao.IdArquivoCabecalho = 3;
    publicacao.LocalArquivo = "documentos/fiscald";
    publicacao.Funcionario = "Bia";
    publicacao.Login = "bia";
    return publicacao;
  }

  // Declaration order matters: log_ is initialised from pasta_, and site_, declared last, is
  // destroyed first, while the log and the folder still exist.
  TempDir pasta_;
  TLogArquivo log_{"versoesd", pasta_ / "log", SystemClock()};
  TOpcoesVersoesd opcoes_;
  std::unique_ptr<TSiteVersoes> site_;
};

TEST_F(VersoesdClientTest, ThePublishedItemArrivesWithEveryField) {
  TPublicacao monitor = Emissor("v.29.07ea1");
  monitor.Complemento = "ATUALIZACAO_MNT";
  monitor.Descricao = "oriel";
  // The item asked for first is second in the list, so a lookup that just took the first entry
  // would fail here.
  Publica({monitor, Emissor("v.29.08aa0")});

  const std::unique_ptr<ArquivoItem> item = Chama("ATUALIZACAO_API");
  ASSERT_TRUE(item);
  EXPECT_EQ(item->versao, "v.29.08aa0");
  EXPECT_EQ(item->complemento, "ATUALIZACAO_API");
  // The raw angle brackets come back, which shows that the name was escaped on the way out and
  // unescaped on arrival.
  EXPECT_EQ(item->nome, "fiscald <v.29.08aa0>.zip");
  ASSERT_TRUE(item->arquivoCabecalho);
  EXPECT_EQ(item->arquivoCabecalho->descricao, "fiscald");
  EXPECT_EQ(item->arquivoCabecalho->id_arquivo_cabecalho, 3);
  EXPECT_EQ(item->arquivoCabecalho->observacao, "emissor");
  EXPECT_EQ(item->extensao, "zip");
  EXPECT_EQ(item->id_arquivo_item, 42);
  EXPECT_EQ(item->local_arquivo, "documentos/fiscald");
  ASSERT_TRUE(item->data_alteracao);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", *item->data_alteracao), "2026-12-01 10:20:30");
  ASSERT_TRUE(item->usuario);
  EXPECT_EQ(item->usuario->funcionario, "Bia");
  EXPECT_EQ(item->usuario->login, "bia");

  const std::unique_ptr<ArquivoItem> doMonitor = Chama("ATUALIZACAO_MNT");
  ASSERT_TRUE(doMonitor);
  EXPECT_EQ(doMonitor->versao, "v.29.07ea1");
  ASSERT_TRUE(doMonitor->arquivoCabecalho);
  EXPECT_EQ(doMonitor->arquivoCabecalho->descricao, "oriel");
}

TEST_F(VersoesdClientTest, NothingPublishedForTheGroupAndComplementIsNoItem) {
  Publica({Emissor("1")});
  // Each call misses on one half of the key only: here the complement, then the group.
  EXPECT_EQ(Chama("ATUALIZACAO_MNT"), nullptr);
  EXPECT_EQ(Chama("ATUALIZACAO_API", 11), nullptr);
  // A missing publications file counts as nothing published, not as an error.
  std::filesystem::remove(pasta_ / kArquivoPublicacoes);
  EXPECT_EQ(Chama("ATUALIZACAO_API"), nullptr);
}

TEST_F(VersoesdClientTest, ThePublicationsFileIsReadAgainForEveryRequest) {
  Publica({Emissor("v.1")});
  EXPECT_EQ(Chama("ATUALIZACAO_API")->versao, "v.1");
  Publica({Emissor("v.2")});
  EXPECT_EQ(Chama("ATUALIZACAO_API")->versao, "v.2");
}

TEST_F(VersoesdClientTest, APublicationThatAsksForAFaultGivesItsTextAsTheError) {
  TPublicacao comFalha = Emissor("v.3");
  comFalha.Falha = "Serviço em manutenção até as 14h";
  Publica({comFalha});
  try {
    Chama("ATUALIZACAO_API");
    // Reached only when the call returns normally. An exception of another type is not caught
    // here, and gtest reports it as a failure.
    FAIL() << "no error";
  } catch (const EFalhaServicoVersao& erro) {
    EXPECT_STREQ(erro.what(), "Serviço em manutenção até as 14h");
  }
}

TEST_F(VersoesdClientTest, ADeploymentWithOtherNamespacesIsToldWhichSettingDiffers) {
  try {
    // Only the service namespace is wrong. The message has to name that setting and quote the
    // value the site really uses.
    CriaProxyWebServiceIntegrador(true, site_->EnderecoWsdl(), {"http://outro/", opcoes_.NamespaceModelo})
        ->retornaVersao(10, "ATUALIZACAO_API");
    FAIL() << "no error";
  } catch (const EFalhaServicoVersao& erro) {
    const std::string motivo = erro.what();
    EXPECT_NE(motivo.find("NAMESPACE_SERVICO"), std::string::npos) << motivo;
    EXPECT_NE(motivo.find(opcoes_.NamespaceServico), std::string::npos) << motivo;
  }
}

}  // namespace
