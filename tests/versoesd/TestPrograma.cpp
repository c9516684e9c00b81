/*
 * Runs the real executable as a child process and judges it from outside, by its exit code, its
 * output, its log and what it serves. The exit codes form the contract: 0 for help and for a stop
 * by SIGTERM, 1 for a certificate or key that cannot be used, 2 for bad options and 3 for a port
 * already taken. Each test gives the program a temporary folder, except the one for help, and lets
 * the system choose the ports.
 */
#include <gtest/gtest.h>

#include "ClienteHttps.h"
#include "ProcessoFilho.h"
#include "TempDir.h"
#include "Versoesd.CertificadoSite.h"
#include "platform/Platform.Paths.h"

namespace {

// Upper bound for each wait on a child, so that a hung program fails the test instead of blocking
// the run.
constexpr auto kLimite = std::chrono::seconds(20);

// Joins the log files in the order the directory yields them, which is unspecified, so callers can
// look for a text but not for its position.
std::string LogDaPasta(const std::filesystem::path& pasta) {
  std::string log;
  // directory_iterator throws on a folder that does not exist, and no log yet is a valid state.
  if (!std::filesystem::exists(pasta / "log")) return log;
  for (const auto& arquivo : std::filesystem::directory_iterator(pasta / "log")) log += ReadWholeFile(arquivo.path());
  return log;
}

TEST(VersoesdProgram, HelpExplainsTheOptionsAndExitsWithZero) {
  ProcessoFilho processo(VERSOESD_EXE, {"--help"});
  ASSERT_TRUE(processo.Iniciou());
  const std::string saida = processo.SaidaCompleta();
  EXPECT_EQ(processo.EsperaTermino(kLimite), 0);
  EXPECT_TRUE(saida.starts_with("versoesd - ")) << saida;
  for (const char* texto :
       {"--port", "--download-port", "--folder", "--cert", "--key", "versoesd-publicacoes.json",
        "/tarvosync/services/WebServiceIntegrador?wsdl", "/documentos/", "versoesd-ca.pem", "Exemplo"})
    EXPECT_NE(saida.find(texto), std::string::npos) << texto;
}

TEST(VersoesdProgram, AnOptionThatCannotBeUsedEndsWithCodeTwoAndSaysWhy) {
  TempDir pasta;
  const std::string folder = platform::Utf8FromPath(pasta.path());
  // Each case pairs the arguments with a text the output must contain. 70000 is above 65535, the
  // highest port, and also tries the "--option=value" form. A certificate given without its key
  // must be answered by naming --key, the option left out.
  const std::pair<std::vector<std::string>, const char*> casos[] = {
      {{"--bogus"}, "--bogus"},
      {{"--port"}, "--port"},
      {{"--port", "x", "--folder", folder}, "--port"},
      {{"--download-port=70000", "--folder", folder}, "--download-port"},
      {{"--folder", folder + "/nao-existe"}, "nao-existe"},
      {{"--folder", folder, "--cert", folder + "/site.pem"}, "--key"},
  };
  for (const auto& [argumentos, citado] : casos) {
    ProcessoFilho processo(VERSOESD_EXE, argumentos);
    ASSERT_TRUE(processo.Iniciou());
    const std::string saida = processo.SaidaCompleta();
    EXPECT_EQ(processo.EsperaTermino(kLimite), 2) << argumentos.front();
    EXPECT_NE(saida.find(citado), std::string::npos) << saida;
  }
}

TEST(VersoesdProgram, ServesBothPortsAnnouncedInOrderRefusesASecondCopyWithCodeThreeAndEndsCleanlyOnSigterm) {
  TempDir pasta;
  std::filesystem::create_directories(pasta / "documentos/fiscald");
  WriteWholeFile(pasta / "documentos/fiscald/fiscald.zip", "pacote");
  ProcessoFilho processo(VERSOESD_EXE,
                         {"--folder", platform::Utf8FromPath(pasta.path()), "--port", "0", "--download-port", "0"});
  ASSERT_TRUE(processo.Iniciou());
  // The waits follow the order of the announcements, plain port first and https second. Each
  // returns the port number, which is used below for the download and for the second copies.
  const auto porta = processo.EsperaLinha("listening on 127.0.0.1:", kLimite);
  ASSERT_TRUE(porta.has_value());
  const auto portaDownload = processo.EsperaLinha("https listening on 127.0.0.1:", kLimite);
  ASSERT_TRUE(portaDownload.has_value());

  // The client trusts the CA file found in the program's own folder, and asks for localhost
  // because the host name is verified too.
  const ResultadoHttps resultado = BaixaHttps("https://localhost:" + *portaDownload + "/documentos/fiscald/fiscald.zip",
                                              pasta / kArquivoCertificadoCa);
  EXPECT_TRUE(resultado.Concluida) << resultado.Erro;
  EXPECT_EQ(resultado.Corpo, "pacote");

  for (const auto& [opcao, valor] : {std::pair{"--port", *porta}, {"--download-port", *portaDownload}}) {
    // The last pair repeats an option already given as 0. The later value has to win, so each
    // round collides on one port while the other stays free.
    ProcessoFilho segunda(VERSOESD_EXE, {"--folder", platform::Utf8FromPath(pasta.path()), "--port", "0",
                                         "--download-port", "0", opcao, valor});
    ASSERT_TRUE(segunda.Iniciou());
    EXPECT_EQ(segunda.EsperaTermino(kLimite), 3) << opcao;
  }
  // The refused copies use the same folder as the first one, so their message is found in its log.
  EXPECT_NE(LogDaPasta(pasta.path()).find("a porta está em uso"), std::string::npos);
  EXPECT_TRUE(processo.Rodando());

  processo.EnviaSinal(SIGTERM);
  // Code 0 requires a normal exit: a process that did not handle SIGTERM would be killed by it.
  EXPECT_EQ(processo.EsperaTermino(kLimite), 0);
  // The log is read again after the exit, because the closing lines are written during the
  // shutdown.
  const std::string log = LogDaPasta(pasta.path());
  EXPECT_NE(log.find("Sinal SIGTERM recebido"), std::string::npos);
  EXPECT_NE(log.find("Servidor finalizado."), std::string::npos);
}

TEST(VersoesdProgram, ADamagedCertificateGivenEndsWithCodeOneNamingTheFile) {
  TempDir pasta;
  const TCertificadoPem autoridade = CriaAutoridadeCertificadora("teste");
  const TCertificadoPem outro = EmiteCertificadoServidor(autoridade, {"localhost"});
  WriteWholeFile(pasta / "site.pem", "não é PEM");
  WriteWholeFile(pasta / "site-chave.pem", outro.Chave);
  WriteWholeFile(pasta / "outro.pem", outro.Certificado);
  // A sound key, but the authority's, so it does not match the certificate in outro.pem.
  WriteWholeFile(pasta / "chave-errada.pem", autoridade.Chave);
  // In order: a certificate that is not PEM, a valid certificate with another's key, and a key
  // file that does not exist.
  const std::pair<const char*, const char*> casos[] = {
      {"site.pem", "site-chave.pem"}, {"outro.pem", "chave-errada.pem"}, {"outro.pem", "falta.pem"}};
  for (const auto& [certificado, chave] : casos) {
    ProcessoFilho processo(VERSOESD_EXE, {"--folder", platform::Utf8FromPath(pasta.path()), "--port", "0",
                                          "--download-port", "0", "--cert", platform::Utf8FromPath(pasta / certificado),
                                          "--key", platform::Utf8FromPath(pasta / chave)});
    ASSERT_TRUE(processo.Iniciou());
    const std::string saida = processo.SaidaCompleta();
    EXPECT_EQ(processo.EsperaTermino(kLimite), 1) << saida;
    // The output must name the certificate in the first two cases and the key in the last, where
    // the key file is the one missing.
    EXPECT_NE(saida.find(chave == std::string("falta.pem") ? chave : certificado), std::string::npos) << saida;
  }
}

}  // namespace
