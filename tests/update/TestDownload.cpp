/*
 * Runs the update service's package download against loopback servers and checks how it ends: a
 * complete transfer, a refused handshake, an error status, a stalled peer, or a failure before any
 * request. A test usually starts a server, passes its address to RealizaDownload, then judges by
 * the return value, the log lines of each level and the file in the versions folder. The two
 * parameterized suites run one body over a table of cases. Limits in opcoes are set before the
 * call they must affect.
 */
#include <openssl/ssl.h>

#include "AtualizacaoTeste.h"
#include "ServidorHttpsTeste.h"
#include "SoqueteLocal.h"
#include "platform/Platform.Paths.h"

namespace {

// Opening of the error line for failures once the transfer has begun, HTTP error statuses
// included. A target file that cannot be created is logged without the "(SSL)", so the prefix
// tells the two stages apart.
constexpr const char* kErroSsl = "Erro ao realizar download de versão (SSL): ";

class DownloadTest : public AtualizacaoTeste {
 protected:
  // The file is named after the last segment of the address, so a request for ".../pacote.zip"
  // ends up here.
  std::string Pacote() const { return platform::Utf8FromPath(VersoesN() / "pacote.zip"); }
};

TEST_F(DownloadTest, VerifiedServerBodyStreamedIntoVersionsFolderWithProgressEveryTenthAndFlagCleared) {
  ServidorHttpsTeste servidor(pasta / "servidor.pem", pasta / "servidor.key");
  // The size is not a multiple of ten, so no tenth is a whole number of bytes, yet the last
  // progress line must still report 1000003 of 1000003.
  std::string corpo(1'000'003, '\0');
  // The pattern repeats every 256 bytes and takes every byte value, because 7 is odd: i = 38 gives
  // 266, stored as 10, a line feed. A text-mode write or a stop at a zero byte would show in the
  // comparison.
  for (std::size_t i = 0; i < corpo.size(); ++i) corpo[i] = static_cast<char>(i * 7);
  servidor.Publica("/documentos/VeltraNFCe/pacote.zip", corpo);
  const std::string url = servidor.Url("/documentos/VeltraNFCe/pacote.zip");
  // The folder is absent at the start, so the download itself has to create it.
  ASSERT_FALSE(std::filesystem::exists(VersoesN()));

  EXPECT_TRUE(Servico().RealizaDownload(url));

  EXPECT_EQ(ReadWholeFile(platform::PathFromUtf8(Pacote())), corpo);
  EXPECT_FALSE(Servico().RealizandoDownloadVersao());
  EXPECT_EQ(Conta("DEBUG", "Realizando download do arquivo " + url), 1);
  EXPECT_EQ(Conta("DEBUG", "Download do arquivo pacote.zip concluido."), 1);
  // Progress lines need a prefix of their own: whatever starts with "Download do arquivo " has to
  // be the closing line.
  for (const std::string& texto : Linhas("DEBUG"))
    if (texto.starts_with("Download do arquivo ")) {
      EXPECT_EQ(texto, "Download do arquivo pacote.zip concluido.");
    }
  std::vector<std::string> progresso;
  for (const std::string& texto : Linhas("DEBUG"))
    if (texto.starts_with("Progresso de pacote.zip: ")) progresso.push_back(texto);
  // Fatal on mismatch, because the loop below indexes ten entries: i = 0 expects 10% and i = 9
  // expects 100%.
  ASSERT_EQ(progresso.size(), 10u);
  for (int i = 0; i < 10; ++i)
    EXPECT_TRUE(progresso[i].starts_with("Progresso de pacote.zip: " + std::to_string((i + 1) * 10) + "% ("))
        << progresso[i];
  EXPECT_EQ(progresso.back(), "Progresso de pacote.zip: 100% (1000003 de 1000003 bytes).");
  EXPECT_TRUE(Linhas("ERRO").empty());
}

TEST_F(DownloadTest, ExistingPackageOfTheSameNameIsReplaced) {
  ServidorHttpsTeste servidor(pasta / "servidor.pem", pasta / "servidor.key");
  servidor.Publica("/documentos/VeltraNFCe/pacote.zip", "novo");
  std::filesystem::create_directories(VersoesN());
  // The old file has 5000 bytes and the new body 4, so writing without truncating would leave a
  // tail of 'a'.
  WriteWholeFile(platform::PathFromUtf8(Pacote()), std::string(5000, 'a'));

  EXPECT_TRUE(Servico().RealizaDownload(servidor.Url("/documentos/VeltraNFCe/pacote.zip")));
  EXPECT_EQ(ReadWholeFile(platform::PathFromUtf8(Pacote())), "novo");
}

// Servers the download must refuse during the TLS handshake. Those refused for another reason
// than their name carry every name the test reaches them by (Windows' TLS checks only "localhost").
constexpr const char* kNomesDoServidor = "IP:127.0.0.1,DNS:localhost";

// One server the client must turn down. Nome becomes the test's suffix, and a version of 0 leaves
// that bound at the library's default.
struct CasoTls {
  const char* Nome;
  // True: the certificate is issued by an authority created inside the test instead of the
  // fixture's ca.
  bool AutoridadeEstranha;
  const char* NomesDoCertificado;
  int VersaoMinima;
  int VersaoMaxima;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const CasoTls& caso, std::ostream* saida) { *saida << caso.Nome; }

class DownloadTlsRefused : public DownloadTest, public ::testing::WithParamInterface<CasoTls> {};

TEST_P(DownloadTlsRefused, OneSslErrorLineAndFalse) {
  const CasoTls& caso = GetParam();
  AutoridadeTeste estranha("CA estranha");
  (caso.AutoridadeEstranha ? estranha : ca)
      .EmiteServidor(caso.NomesDoCertificado, pasta / "caso.pem", pasta / "caso.key");
  // Equal minimum and maximum pin the server to a single protocol version, as in the last two
  // cases.
  ServidorHttpsTeste servidor(pasta / "caso.pem", pasta / "caso.key", {caso.VersaoMinima, caso.VersaoMaxima});
  servidor.Publica("/documentos/VeltraNFCe/pacote.zip", "conteudo");

  EXPECT_FALSE(Servico().RealizaDownload(servidor.Url("/documentos/VeltraNFCe/pacote.zip")));

  EXPECT_EQ(Conta("ERRO", kErroSsl), 1);
  // Together with the count above, this makes the SSL line the sole error: a second report of the
  // same failure would break it.
  EXPECT_EQ(Linhas("ERRO").size(), 1u);
  EXPECT_EQ(Conta("DEBUG", "Download do arquivo pacote.zip concluido."), 0);
  EXPECT_FALSE(Servico().RealizandoDownloadVersao());
  // Asserts just that the published body did not arrive, leaving open what else the target may
  // hold.
  EXPECT_NE(ReadWholeFile(platform::PathFromUtf8(Pacote())), "conteudo");
}

// Each row spoils one thing and keeps the rest good, so a refusal cannot come from a neighbouring
// cause: the issuer in the first, the names in the second, the protocol version in the last two.
INSTANTIATE_TEST_SUITE_P(Servers, DownloadTlsRefused,
                         ::testing::Values(CasoTls{"untrustedAuthority", true, kNomesDoServidor, 0, 0},
                                           CasoTls{"anotherServersName", false, "DNS:outro.exemplo", 0, 0},
                                           CasoTls{"onlyTls13", false, kNomesDoServidor, TLS1_3_VERSION,
                                                   TLS1_3_VERSION},
                                           CasoTls{"onlyTls10", false, kNomesDoServidor, TLS1_VERSION, TLS1_VERSION}),
                         [](const auto& caso) { return std::string(caso.param.Nome); });

// Answers that are not the package: the file never receives them.
struct CasoResposta {
  const char* Nome;
  int Status;
  const char* Trecho;  // part of the error line
};

void PrintTo(const CasoResposta& caso, std::ostream* saida) { *saida << caso.Nome; }

class DownloadAnswerRefused : public DownloadTest, public ::testing::WithParamInterface<CasoResposta> {};

TEST_P(DownloadAnswerRefused, StatusGivesOneSslLineAndNoBodyInTheFile) {
  const CasoResposta& caso = GetParam();
  ServidorHttpsTeste servidor(pasta / "servidor.pem", pasta / "servidor.key");
  servidor.Publica("/documentos/VeltraNFCe/outro.zip", "pacote de outro lugar");
  // The Location header goes out with each status but matters for 302: a client that followed it
  // would fetch outro.zip successfully and return true. The callback runs on the server's thread
  // during the download, while servidor is still alive.
  servidor.Responde("/documentos/VeltraNFCe/pacote.zip", caso.Status, "pagina de erro", [&](httplib::Response& r) {
    r.set_header("Location", servidor.Url("/documentos/VeltraNFCe/outro.zip"));
  });

  EXPECT_FALSE(Servico().RealizaDownload(servidor.Url("/documentos/VeltraNFCe/pacote.zip")));

  const auto erros = Linhas("ERRO");
  // Fatal, since erros[0] is read next.
  ASSERT_EQ(erros.size(), 1u);
  EXPECT_TRUE(erros[0].starts_with(kErroSsl)) << erros[0];
  EXPECT_NE(erros[0].find(caso.Trecho), std::string::npos) << erros[0];
  // Neither the error page nor the package behind the redirect may reach the file.
  EXPECT_EQ(ReadWholeFile(platform::PathFromUtf8(Pacote())), "");
}

INSTANTIATE_TEST_SUITE_P(Answers, DownloadAnswerRefused,
                         ::testing::Values(CasoResposta{"notFound", 404, "404"},
                                           CasoResposta{"serverError", 500, "500"},
                                           CasoResposta{"redirectNotFollowed", 302, "302"}),
                         [](const auto& caso) { return std::string(caso.param.Nome); });

TEST_F(DownloadTest, StalledTransferIsAbortedByTheLowSpeedLimit) {
  ServidorHttpsTeste servidor(pasta / "servidor.pem", pasta / "servidor.key");
  // Sends 1000 of the announced 1,000,000 bytes and then goes silent, far below the minimum speed
  // of 100,000 set next, so the one-second period has to end the call. The held connection is
  // released by the server's destructor.
  servidor.Trava("/documentos/VeltraNFCe/pacote.zip", 1'000'000, 1000);
  opcoes.VelocidadeMinima = 100'000;
  opcoes.PeriodoVelocidadeMinima = std::chrono::seconds(1);

  EXPECT_FALSE(Servico().RealizaDownload(servidor.Url("/documentos/VeltraNFCe/pacote.zip")));
  EXPECT_EQ(Conta("ERRO", kErroSsl), 1);
  EXPECT_FALSE(Servico().RealizandoDownloadVersao());
}

TEST_F(DownloadTest, ServerThatNeverAnswersTheHandshakeIsGivenUpAfterTheConnectTimeLimit) {
  // The connection is queued, the handshake never answered.
  SoqueteLocal mudo;
  ASSERT_TRUE(mudo.EscutaSemAceitar());
  // The system completes the TCP connection for a listening socket even if nobody accepts it, so
  // the limit has to cover the TLS handshake too; bounding the connection alone would leave this
  // call waiting.
  opcoes.TempoConexao = std::chrono::milliseconds(300);

  EXPECT_FALSE(Servico().RealizaDownload("https://127.0.0.1:" + std::to_string(mudo.Porta()) +
                                         "/documentos/VeltraNFCe/pacote.zip"));
  EXPECT_EQ(Conta("ERRO", kErroSsl), 1);
}

TEST_F(DownloadTest, AddressEndingWithSlashFailsToCreateTheTargetBeforeAnyRequest) {
  // With nothing after the last slash there is no file name to create.
  EXPECT_FALSE(Servico().RealizaDownload("https://127.0.0.1:1/documentos/VeltraNFCe/"));
  const auto erros = Linhas("ERRO");
  ASSERT_EQ(erros.size(), 1u);
  EXPECT_TRUE(erros[0].starts_with("Erro ao realizar download de versão: ")) << erros[0];
  // No request was announced, which places the failure before the network is used.
  EXPECT_EQ(Conta("DEBUG", "Realizando download do arquivo "), 0);
  EXPECT_FALSE(Servico().RealizandoDownloadVersao());
}

TEST_F(DownloadTest, VersionsFolderThatCannotBeCreatedIsReported) {
  // A plain file with the folder's name makes creating the directory fail.
  WriteWholeFile(VersoesN(), "um arquivo no lugar da pasta");
  EXPECT_FALSE(Servico().RealizaDownload("https://127.0.0.1:1/documentos/VeltraNFCe/pacote.zip"));
  EXPECT_EQ(Linhas("ERRO"), std::vector<std::string>{"Não foi possível criar diretório de novas versões."});
}

}  // namespace
