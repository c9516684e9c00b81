/*
 * Exercises the download side of the site over verified TLS: whole files, refused paths,
 * certificates, signatures and the faults a publication can ask for. Tests write packages and the
 * publications file into a temporary folder, start the site with Inicia and fetch from it with
 * BaixaHttps, trusting the CA file the site keeps there or one of their own. Addresses can be
 * formed only after the start, since the system picks the port. Two tests need no site: one maps
 * request paths to documents, the other corrupts a ZIP and reads it back through libzip.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "ClienteHttps.h"
#include "TempDir.h"
#include "ZipTeste.h"
#include "Versoesd.Defeitos.h"
#include "Versoesd.CertificadoSite.h"
#include "Versoesd.Downloads.h"
#include "Versoesd.Site.h"
#include "update/Pacote.Verificacao.h"
#include "foundation/Util.Clock.h"
#include "platform/Platform.Paths.h"

namespace {

// A site served in the test's process from a temporary folder, with ports chosen by the system.
class SiteDownloadsTest : public ::testing::Test {
 protected:
  // Without a certificate given, the one for the site comes from CertificadoDoSite, which needs
  // the folder already set in the options. It can be called again after site_.reset(): the folder
  // survives, so a second start finds the files the first one left.
  void Inicia(const TCertificadoPem* certificadoDado = nullptr) {
    opcoes_.Pasta = pasta_.path();
    opcoes_.Porta = 0;
    opcoes_.PortaDownload = 0;
    certificado_ = certificadoDado ? *certificadoDado : CertificadoDoSite(opcoes_, log_);
    site_ = std::make_unique<TSiteVersoes>(opcoes_, certificado_, log_);
    std::string motivo;
    ASSERT_TRUE(site_->Abre(motivo)) << motivo;
    site_->IniciaEmSegundoPlano();
  }

  void Publica(const std::string& relativo, const std::string& conteudo) {
    const std::filesystem::path arquivo = pasta_ / ("documentos/" + relativo);
    std::filesystem::create_directories(arquivo.parent_path());
    WriteWholeFile(arquivo, conteudo);
  }

  // Call it after Inicia: the port is unknown until the site opens, and it may change at a new
  // start.
  std::string Endereco(const std::string& host, const std::string& caminho) const {
    return "https://" + host + ":" + std::to_string(site_->PortaDownload()) + caminho;
  }

  std::filesystem::path CaDaPasta() const { return pasta_ / kArquivoCertificadoCa; }

  // log_ is initialised from pasta_, so the folder comes first; site_ comes last so that it is
  // destroyed before what it was built from.
  TempDir pasta_;
  TLogArquivo log_{"versoesd", pasta_ / "log", SystemClock()};
  TOpcoesVersoesd opcoes_;
  TCertificadoPem certificado_;
  std::unique_ptr<TSiteVersoes> site_;
};

TEST_F(SiteDownloadsTest, AFileIsDownloadedWholeOverVerifiedTlsByNameAndByAddress) {
  std::string conteudo(700 * 1024 + 13, '\0');  // several blocks and a partial one
  // The pattern repeats every 251 bytes (0, 138, 25, ...), which does not divide a power of two,
  // so blocks of such sizes that were swapped or repeated would change the content.
  for (std::size_t i = 0; i < conteudo.size(); ++i) conteudo[i] = static_cast<char>(i * 7919 % 251);
  Publica("fiscald/fiscald.zip", conteudo);
  Inicia();
  // Both forms are verified, so the site's certificate has to cover the name and the IP address.
  for (const std::string host : {"localhost", "127.0.0.1"}) {
    const ResultadoHttps resultado = BaixaHttps(Endereco(host, "/documentos/fiscald/fiscald.zip"), CaDaPasta());
    ASSERT_TRUE(resultado.Concluida) << host << ": " << resultado.Erro;
    EXPECT_EQ(resultado.Status, 200);
    EXPECT_TRUE(resultado.Corpo == conteudo) << host << ": " << resultado.Corpo.size() << " bytes";
  }
}

TEST_F(SiteDownloadsTest, WhatIsNotAPublishedFileIsNotFound) {
  Publica("fiscald/fiscald.zip", "zip");
  // Lies in the site's folder but outside documentos, so its text in an answer would show that a
  // path had escaped.
  WriteWholeFile(pasta_ / "segredo.txt", "fora da pasta de documentos");
  Inicia();
  for (const std::string caminho :
       {"/documentos/fiscald/outro.zip", "/documentos/fiscald", "/documentos/",
        "/documentos/fiscald/..%2F..%2Fsegredo.txt", "/segredo.txt", "/documentos/../segredo.txt"}) {
    const ResultadoHttps resultado = BaixaHttps(Endereco("localhost", caminho), CaDaPasta());
    // A 404 is still a completed transfer: Concluida speaks of the transport and Status of the
    // answer, so both are checked.
    EXPECT_TRUE(resultado.Concluida) << caminho << ": " << resultado.Erro;
    EXPECT_EQ(resultado.Status, 404) << caminho;
    EXPECT_EQ(resultado.Corpo.find("fora da pasta"), std::string::npos) << caminho;
  }
}

TEST_F(SiteDownloadsTest, TheTestAuthorityIsKeptAcrossStartsSoClientsKeepTrustingTheSite) {
  Inicia();
  const std::string primeira = ReadWholeFile(CaDaPasta());
  const std::string chave = ReadWholeFile(pasta_ / kArquivoChaveCa);
  // The CA's private key must be readable and writable by its owner alone, mode 0600. The mask
  // drops the special bits beyond the nine permission bits.
  EXPECT_EQ(std::filesystem::status(pasta_ / kArquivoChaveCa).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // The first site is destroyed before the second starts on the same folder.
  site_.reset();
  Publica("a/b.zip", "b");
  Inicia();
  // The comparison is by bytes: an authority issued anew under the same name would still break
  // clients that hold the old file.
  EXPECT_EQ(ReadWholeFile(CaDaPasta()), primeira);
  EXPECT_EQ(ReadWholeFile(pasta_ / kArquivoChaveCa), chave);
  EXPECT_EQ(BaixaHttps(Endereco("localhost", "/documentos/a/b.zip"), CaDaPasta()).Corpo, "b");
}

// Site certificates made the way the update service's tests make theirs: only the one issued by
// the trusted CA for the host asked for passes.
struct CasoCertificado {
  const char* nome;
  bool confiavel;  // issued by the CA the client trusts
  // Host names the certificate is issued for; the client always asks for localhost.
  std::vector<std::string> nomes;
  const char* erroEsperado;  // part of the refusal's words; empty: accepted
};

// gtest calls this to show the parameter in its messages; without it, it would print the raw bytes
// of the struct.
void PrintTo(const CasoCertificado& caso, std::ostream* saida) { *saida << caso.nome; }

class GivenCertificateTest : public SiteDownloadsTest, public ::testing::WithParamInterface<CasoCertificado> {};

TEST_P(GivenCertificateTest, TheClientAcceptsOnlyAVerifiedSite) {
  const CasoCertificado& caso = GetParam();
  const TCertificadoPem confiavel = CriaAutoridadeCertificadora("confiável");
  const TCertificadoPem estranha = CriaAutoridadeCertificadora("estranha");
  const TCertificadoPem site = EmiteCertificadoServidor(caso.confiavel ? confiavel : estranha, caso.nomes);
  // The client is given this CA in every case, including the one where the other authority signed
  // the site's certificate.
  WriteWholeFile(pasta_ / "confiavel.pem", confiavel.Certificado);
  Publica("p/x.zip", "x");
  // The certificate is copied into the fixture, so the pointer is needed only during the call.
  Inicia(&site);
  const ResultadoHttps resultado = BaixaHttps(Endereco("localhost", "/documentos/p/x.zip"), pasta_ / "confiavel.pem");
  const bool aceito = std::string(caso.erroEsperado).empty();
  EXPECT_EQ(resultado.Concluida, aceito) << resultado.Erro;
  // HasSubstr finds an empty text in any string, so this line tests something only for refusals;
  // the line above covers acceptance.
  EXPECT_THAT(resultado.Erro, ::testing::HasSubstr(caso.erroEsperado));
  // A refusal must come before any content: not one byte of the package may reach the caller.
  EXPECT_EQ(resultado.Corpo, aceito ? "x" : "");
}

// Each refused case breaks one condition: the first has the right name from the wrong authority,
// the second the right authority with another name. The lambda's results become part of the test
// names, which must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, GivenCertificateTest,
                         ::testing::Values(CasoCertificado{"Untrusted", false, {"localhost"}, "certificate"},
                                           CasoCertificado{"WrongHost", true, {"outro.example"}, "certificate"},
                                           CasoCertificado{"Trusted", true, {"localhost"}, ""}),
                         [](const auto& parametro) { return std::string(parametro.param.nome); });

TEST(DocumentOfThePath, KeepsRequestsInsideTheDocumentsFolder) {
  // A null second value means the path must give no document. Dot segments are refused even when
  // they would stay inside, as in a/../x.zip, and so are empty segments, a final slash and
  // backslashes. "/documentosx/" checks that the prefix is compared up to its slash.
  const std::pair<const char*, const char*> casos[] = {
      {"/documentos/fiscald/fiscald.zip", "fiscald/fiscald.zip"},
      {"/documentos/a/b/c.zip", "a/b/c.zip"},
      {"/documentos/x.zip", "x.zip"},
      {"/documentos/", nullptr},
      {"/documentos//x.zip", nullptr},
      {"/documentos/a/../x.zip", nullptr},
      {"/documentos/../x.zip", nullptr},
      {"/documentos/./x.zip", nullptr},
      {"/documentos/a/", nullptr},
      {"/documentos/a\\..\\x.zip", nullptr},
      {"/outros/x.zip", nullptr},
      {"/documentosx/y.zip", nullptr},
  };
  for (const auto& [caminho, esperado] : casos) {
    const auto documento = DocumentoDoCaminho(caminho);
    if (esperado == nullptr) {
      EXPECT_FALSE(documento.has_value()) << caminho;
    } else {
      ASSERT_TRUE(documento.has_value()) << caminho;
      // Compared in the generic form, with forward slashes, so the result does not depend on the
      // platform's separator.
      EXPECT_EQ(platform::GenericUtf8FromPath(*documento), esperado) << caminho;
    }
  }
}

}  // namespace

namespace {

// The site signs what it publishes with the key it keeps in its folder, whose public half it writes
// there for clients; a key made once is reused, owner-only.
TEST_F(SiteDownloadsTest, APublishedPackageComesWithItsSignatureForItsVersion) {
  Publica("fiscald/fiscald.zip", "o pacote");
  // Present in the folder but absent from the publications file, which is what the 404 further
  // down relies on.
  Publica("fiscald/solto.zip", "sem publicação");
  WriteWholeFile(pasta_ / kArquivoPublicacoes, R"({"publicacoes": [{"grupo": 10, "complemento": "ATUALIZACAO_API",
    "versao": "2.0", "descricao": "fiscald", "nome": "fiscald.zip"}]})");
  Inicia();
  const std::string chavePublica = ReadWholeFile(pasta_ / kArquivoChavePublica);
  ASSERT_FALSE(chavePublica.empty());
  // The signing key must have mode 0600 exactly.
  EXPECT_EQ(std::filesystem::status(pasta_ / kArquivoChaveAssinatura).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  const ResultadoHttps assinatura =
      BaixaHttps(Endereco("localhost", "/documentos/fiscald/fiscald.zip.sig"), CaDaPasta());
  ASSERT_TRUE(assinatura.Concluida) << assinatura.Erro;
  EXPECT_EQ(assinatura.Status, 200);
  // The hash is taken from the file on disk, so the signature is checked independently of a
  // package download.
  const std::string sha = Sha256DoArquivo(pasta_ / "documentos/fiscald/fiscald.zip");
  // The key is the file's first line; with no line break, find gives npos and substr keeps the
  // whole text.
  const std::string chave = chavePublica.substr(0, chavePublica.find('\n'));
  EXPECT_TRUE(
      AssinaturaConfere(chave, MensagemAssinada(sha, "fiscald.zip", "2.0", "ATUALIZACAO_API"), assinatura.Corpo));
  // The same package with only the version changed, then only the complement: both must fail,
  // which shows that the signature binds each of them and not just the bytes.
  EXPECT_FALSE(
      AssinaturaConfere(chave, MensagemAssinada(sha, "fiscald.zip", "2.1", "ATUALIZACAO_API"), assinatura.Corpo));
  EXPECT_FALSE(
      AssinaturaConfere(chave, MensagemAssinada(sha, "fiscald.zip", "2.0", "ATUALIZACAO_MNT"), assinatura.Corpo));
  // A signature covers a version and a complement, and this file has neither without a
  // publication.
  EXPECT_EQ(BaixaHttps(Endereco("localhost", "/documentos/fiscald/solto.zip.sig"), CaDaPasta()).Status, 404);

  site_.reset();
  Inicia();
  // A new key at each start would make clients holding the earlier public key refuse each later
  // package.
  EXPECT_EQ(ReadWholeFile(pasta_ / kArquivoChavePublica), chavePublica);
}

}  // namespace

namespace {

// Every fault the publications file can switch on for one package, as a client sees it; the
// other packages of the site are served whole.
struct CasoDefeito {
  // Placed in the JSON as it is, without escaping, and also used as the test's name.
  const char* defeito;
  bool concluida;           // the transfer itself ends well
  std::size_t recebidos;    // bytes of the package received
  long long declarado;      // the length the answer declared
  bool corpoIgualAoPacote;  // the bytes are the package's
};

void PrintTo(const CasoDefeito& caso, std::ostream* saida) { *saida << caso.defeito; }

class PackageFaultTest : public SiteDownloadsTest, public ::testing::WithParamInterface<CasoDefeito> {};

TEST_P(PackageFaultTest, ThePackageIsServedWithItsFaultAndTheOthersWhole) {
  const CasoDefeito& caso = GetParam();
  // 307207 bytes, all alike. This is no real ZIP, so the corruption fault must change the bytes
  // even when there is no entry to find.
  const std::string conteudo(300 * 1024 + 7, 'p');  // more than one block
  Publica("fiscald/fiscald.zip", conteudo);
  Publica("oriel/Oriel.zip", conteudo);
  WriteWholeFile(pasta_ / kArquivoPublicacoes,
                 std::string(R"({"publicacoes": [{"grupo": 10, "complemento": "ATUALIZACAO_API", "versao": "2.0",
                   "descricao": "fiscald", "nome": "fiscald.zip", "defeito": ")") +
                     caso.defeito + R"("}, {"grupo": 10, "complemento": "ATUALIZACAO_MNT", "versao": "3.0",
                   "descricao": "oriel", "nome": "Oriel.zip"}]})");
  Inicia();
  // The limits matter for the stalled transfer: below 1 byte per second for one second, the client
  // gives up instead of waiting on a connection that stays open.
  const ResultadoHttps resultado =
      BaixaHttps(Endereco("localhost", "/documentos/fiscald/fiscald.zip"), CaDaPasta(),
                 {.VelocidadeMinima = 1, .PeriodoVelocidadeMinima = std::chrono::seconds(1)});
  EXPECT_EQ(resultado.Concluida, caso.concluida) << resultado.Erro;
  EXPECT_EQ(resultado.Corpo.size(), caso.recebidos);
  EXPECT_EQ(resultado.TamanhoDeclarado, caso.declarado);
  EXPECT_EQ(resultado.Corpo == conteudo, caso.corpoIgualAoPacote);
  // The second package has the same content and no fault, so a fault that leaked to the whole site
  // would show here.
  EXPECT_EQ(BaixaHttps(Endereco("localhost", "/documentos/oriel/Oriel.zip"), CaDaPasta()).Corpo, conteudo);
}

// The first two faults send 153603 of the 307207 bytes, half rounded down, while declaring the
// full length. The third sends everything but declares 307208, so the bytes are right and the
// transfer still fails for the one that never comes. Corruption keeps the length and changes the
// content. The two signature faults leave the package untouched.
INSTANTIATE_TEST_SUITE_P(Faults, PackageFaultTest,
                         ::testing::Values(CasoDefeito{"corpo_cortado", false, 150 * 1024 + 3, 300 * 1024 + 7, false},
                                           CasoDefeito{"parado", false, 150 * 1024 + 3, 300 * 1024 + 7, false},
                                           CasoDefeito{"tamanho_errado", false, 300 * 1024 + 7, 300 * 1024 + 8, true},
                                           CasoDefeito{"zip_corrompido", true, 300 * 1024 + 7, 300 * 1024 + 7, false},
                                           CasoDefeito{"assinatura_errada", true, 300 * 1024 + 7, 300 * 1024 + 7, true},
                                           CasoDefeito{"sem_assinatura", true, 300 * 1024 + 7, 300 * 1024 + 7, true}),
                         [](const auto& parametro) { return std::string(parametro.param.defeito); });

// The signature the site gives is over the bytes it serves, for the published version, unless the
// fault is in the signature itself.
TEST_F(SiteDownloadsTest, TheSignatureFaultsAndTheCorruptEntrySignedAsServed) {
  struct Caso {
    const char* defeito;
    // Status of the answer to the .sig request, not of the package.
    long status;
    // Whether that answer verifies against the package as it was received.
    bool confere;
  };
  const Caso casos[] = {{"", 200, true},
                        {"zip_corrompido", 200, true},
                        {"assinatura_errada", 200, false},
                        {"sem_assinatura", 404, false}};
  const std::string pacote(4096, 'z');
  Publica("fiscald/fiscald.zip", pacote);
  // The site starts before any publications file exists; each round below writes a new one while
  // it runs, and the fault must take effect without a restart.
  Inicia();
  const std::string chavePublica = ReadWholeFile(pasta_ / kArquivoChavePublica);
  const std::string chave = chavePublica.substr(0, chavePublica.find('\n'));
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.defeito);
    WriteWholeFile(pasta_ / kArquivoPublicacoes,
                   std::string(R"({"publicacoes": [{"grupo": 10, "complemento": "ATUALIZACAO_API", "versao": "2.0",
                     "descricao": "fiscald", "nome": "fiscald.zip", "defeito": ")") +
                       caso.defeito + R"("}]})");
    const ResultadoHttps corpo = BaixaHttps(Endereco("localhost", "/documentos/fiscald/fiscald.zip"), CaDaPasta());
    const ResultadoHttps assinatura =
        BaixaHttps(Endereco("localhost", "/documentos/fiscald/fiscald.zip.sig"), CaDaPasta());
    // The missing signature passes this check too, since a 404 ends its transfer normally.
    ASSERT_TRUE(corpo.Concluida && assinatura.Concluida);
    EXPECT_EQ(assinatura.Status, caso.status);
    // The hash is of the body received, not of the file on disk. With the corrupt entry the two
    // differ, and the signature must match the altered bytes, so that the client gets past the
    // signature and meets the damage in the ZIP itself.
    EXPECT_EQ(
        AssinaturaConfere(chave, MensagemAssinada(Sha256DoTexto(corpo.Corpo), "fiscald.zip", "2.0", "ATUALIZACAO_API"),
                          assinatura.Corpo),
        caso.confere);
  }
}

TEST(CorrompeEntradaZip, ChangesOneByteOfTheFirstEntrysDataSoItsCrcFails) {
  TempDir pasta;
  std::string dados(20000, '\0');
  // A varied pattern with a period of 253 bytes, so the first 64 bytes serve as a mark for finding
  // the data inside the archive.
  for (std::size_t i = 0; i < dados.size(); ++i) dados[i] = static_cast<char>(i * 31 % 253);
  CriaZip(pasta / "p.zip", {{"fiscald.exe", dados, kMomentoDoPacote, false, true}});
  const std::string original = ReadWholeFile(pasta / "p.zip");
  const std::string corrompido = CorrompeEntradaZip(original);
  ASSERT_EQ(corrompido.size(), original.size());
  std::size_t diferentes = 0;
  // Position of the last byte that differs, which is the only one once the count is confirmed to
  // be 1.
  std::size_t onde = 0;
  for (std::size_t i = 0; i < original.size(); ++i)
    if (original[i] != corrompido[i]) ++diferentes, onde = i;
  EXPECT_EQ(diferentes, 1u);
  // Inside the stored entry's bytes, not in a header or the central directory.
  const std::size_t inicio = original.find(dados.substr(0, 64));
  // The data can be found as plain bytes only if the entry was stored without compression; the
  // 20000 bytes from there are the range where the change may fall.
  ASSERT_NE(inicio, std::string::npos);
  EXPECT_GE(onde, inicio);
  EXPECT_LT(onde, inicio + dados.size());

  WriteWholeFile(pasta / "c.zip", corrompido);
  int erro = 0;
  // ZIP_CHECKCONS adds stricter consistency checks on opening, so success here shows that the
  // archive's structure is still whole.
  zip_t* zip = zip_open((pasta / "c.zip").c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &erro);
  ASSERT_NE(zip, nullptr);
  zip_file_t* entrada = zip_fopen_index(zip, 0, 0);
  ASSERT_NE(entrada, nullptr);
  // libzip checks the CRC when the entry is read to its end.
  std::string bloco(4096, '\0');
  zip_int64_t lidos = 0;
  // Reads 4096 bytes at a time until zip_fread gives 0 at the end or -1 on an error; stopping
  // earlier would miss the CRC check.
  do {
    lidos = zip_fread(entrada, bloco.data(), bloco.size());
  } while (lidos > 0);
  // 0 would mean that the entry was read to its end without a complaint.
  EXPECT_EQ(lidos, -1);
  zip_fclose(entrada);
  // Closes the archive without writing anything back, after the entry opened from it.
  zip_discard(zip);
}

}  // namespace
