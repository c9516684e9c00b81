// A package becomes installable only whole and checked; anything refused leaves VERSOES_N as it was.
#include <openssl/evp.h>

#include "AtualizacaoTeste.h"
#include "ParDeChaves.h"
#include "ServidorHttpsTeste.h"
#include "ZipTeste.h"
#include "platform/Platform.Owners.h"
#include "platform/Platform.Paths.h"
#include "update/Pacote.Verificacao.h"

namespace {

namespace fs = std::filesystem;

// The service is given the server's /documentos/ as its base address, and the folder after it is
// the description that PublicaVersao announces by default. A package published under this path is
// thus the one the service asks for; a test that announces another description would ask
// elsewhere.
constexpr const char* kCaminho = "/documentos/VeltraNFCe/";

// Tests on this fixture publish bytes on the local HTTPS server, set the site's answer with
// PublicaVersao and then run a check with Verifica. Changes to opcoes are made before a test's
// first call to Servico(); keep that order in new cases.
class PackageTest : public AtualizacaoTeste {
 protected:
  // The base class is built first, so pasta already exists when the server is given its
  // certificate and key. The address goes into download in the body because it is known only once
  // servidor has been constructed.
  PackageTest() : servidor(pasta / "servidor.pem", pasta / "servidor.key") { download = servidor.Url("/documentos/"); }

  void PublicaVersao(const std::string& versao, const std::string& nome, const std::string& descricao = "VeltraNFCe") {
    // The lambda runs after this method has returned, so it captures its strings by copy; captured
    // references would dangle. It ignores its arguments and gives the same answer to each query
    // until the next PublicaVersao replaces it.
    roteiro = [=](int, const std::string&) { return ItemPublicado(versao, nome, descricao); };
  }
  // The default local version, 1.0, is older than the versions these tests publish, so a check
  // that stops early does so for the reason under test and not because the issuer is up to date.
  void Verifica(const std::string& local = "1.0") { Servico().VerificaAtualizacao(10, local, "ATUALIZACAO_API", true); }

  // The names in VERSOES_N, hidden temporary ones included.
  std::vector<std::string> Conteudo() {
    std::vector<std::string> nomes;
    // directory_iterator throws on a missing folder. A missing VERSOES_N therefore counts as an
    // empty one, and a test that expects an empty list accepts both.
    if (fs::exists(VersoesN()))
      for (const auto& item : fs::directory_iterator(VersoesN()))
        nomes.push_back(platform::Utf8FromPath(item.path().filename()));
    // The order in which a directory is iterated is unspecified, so the names are sorted before
    // they are compared with a fixed list.
    std::sort(nomes.begin(), nomes.end());
    return nomes;
  }

  ServidorHttpsTeste servidor;
};

struct CasoDownload {
  const char* nome;
  std::function<void(ServidorHttpsTeste&, TOpcoesDownload&)> prepara;
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name in
// its messages; without it, it would dump the bytes of the struct.
void PrintTo(const CasoDownload& caso, std::ostream* saida) { *saida << caso.nome; }

class FailedDownloadTest : public PackageTest, public ::testing::WithParamInterface<CasoDownload> {};

// Before, a failed transfer left a partial or empty package under its name, which was installed.
TEST_P(FailedDownloadTest, LeavesTheFolderAsItWasWithOneErrorLine) {
  fs::create_directories(VersoesN());
  // A package of the same name is already there, so the test notices a failed transfer that
  // truncates, replaces or deletes the earlier file, and not just one that adds a new file.
  WriteWholeFile(VersoesN() / "pacote.zip", "o pacote de antes");
  GetParam().prepara(servidor, opcoes);

  EXPECT_FALSE(Servico().RealizaDownload(servidor.Url(std::string(kCaminho) + "pacote.zip")));

  EXPECT_EQ(Linhas("ERRO").size(), 1u);
  // Conteudo() lists hidden names too, so a temporary file left by the transfer would fail this
  // line even with pacote.zip intact.
  EXPECT_EQ(Conteudo(), std::vector<std::string>{"pacote.zip"});
  EXPECT_EQ(ReadWholeFile(VersoesN() / "pacote.zip"), "o pacote de antes");
}

// The first case prepares nothing: no package is published at the address asked for, which is the
// failure itself.
INSTANTIATE_TEST_SUITE_P(Cases, FailedDownloadTest,
                         ::testing::Values(CasoDownload{"notFound", [](ServidorHttpsTeste&, TOpcoesDownload&) {}},
                                           CasoDownload{"cutShortAndStalled",
                                                        [](ServidorHttpsTeste& s, TOpcoesDownload& o) {
                                                          s.Trava("/documentos/VeltraNFCe/pacote.zip", 100000, 5000);
                                                          o.VelocidadeMinima = 100000;
                                                          o.PeriodoVelocidadeMinima = std::chrono::seconds(1);
                                                        }},
                                           CasoDownload{"aboveTheSizeLimit",
                                                        [](ServidorHttpsTeste& s, TOpcoesDownload& o) {
                                                          s.Publica("/documentos/VeltraNFCe/pacote.zip",
                                                                    std::string(5000, 'g'));
                                                          // The published body has 5000 bytes, one more than
                                                          // this limit, so the case fails if the limit is
                                                          // applied even one byte too loosely.
                                                          o.TamanhoMaximoDownload = 4999;
                                                        }}),
                         [](const auto& caso) { return std::string(caso.param.nome); });

struct CasoArquivo {
  const char* nome;
  std::vector<EntradaZip> entradas;
  bool corrompe;  // flips a byte of the stored entry "fiscald.exe"
  std::uint64_t maximoEntradas;
  const char* trecho;  // part of the error line
};

void PrintTo(const CasoArquivo& caso, std::ostream* saida) { *saida << caso.nome; }

class RefusedFileTest : public PackageTest, public ::testing::WithParamInterface<CasoArquivo> {};

// Before, a corrupt entry was left half written and installed; nothing bounded what an archive
// unpacked to.
TEST_P(RefusedFileTest, LeavesNothingAndOneErrorLine) {
  const CasoArquivo& caso = GetParam();
  CriaZip(pasta / "publicado.zip", caso.entradas);
  std::string bytes = ReadWholeFile(pasta / "publicado.zip");
  // The text can be found in the archive because this entry is stored uncompressed. Offset 3 is
  // the 'u' of "issuer", and flipping bit 0x20 makes it 'U': the length stays the same, so the
  // checksum is what has to catch the change.
  if (caso.corrompe) bytes[bytes.find("issuer novo") + 3] ^= 0x20;
  servidor.Publica(std::string(kCaminho) + "fiscald.zip", bytes);
  opcoes.MaximoEntradas = caso.maximoEntradas;
  PublicaVersao("2.0", "fiscald.zip");

  Verifica();

  // The two flags part here: the archive arrived whole, so it counts as downloaded, but its
  // extraction failed, so it is not ready to install.
  EXPECT_TRUE(Servico().TemNovaVersaoBaixada());
  EXPECT_FALSE(Servico().NovaVersaoBaixadaProntaParaAtualizacao());
  // Neither the archive nor anything unpacked from it may stay. In the corrupt case leiame.txt
  // comes before the bad entry and is intact, so this also shows that entries already extracted
  // are removed.
  EXPECT_EQ(Conteudo(), std::vector<std::string>{});
  const auto erros = Linhas("ERRO");
  ASSERT_EQ(erros.size(), 1u);
  EXPECT_TRUE(erros[0].starts_with("Falha ao extrair arquivo. ")) << erros[0];
  EXPECT_NE(erros[0].find(caso.trecho), std::string::npos) << erros[0];
}

// Each case breaks one rule. The second holds a single entry of 64 << 20 = 67108864 zero bytes,
// which packs to a tiny fraction of that, while its limit of 100 entries stays out of the way. The
// third has three small entries against a limit of two.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedFileTest,
    ::testing::Values(CasoArquivo{"corruptEntry",
                                  {{"leiame.txt", "primeiro"}, {"fiscald.exe", "issuer novo", 0, false, true}},
                                  true,
                                  100,
                                  "CRC"},
                      CasoArquivo{"expandsTooFar", {{"fiscald.exe", std::string(64 << 20, '\0')}}, false, 100, "vezes"},
                      CasoArquivo{"tooManyEntries", {{"a", "1"}, {"b", "2"}, {"c", "3"}}, false, 2, "entradas"}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// A spoofed answer could fetch any path of the site.
TEST_F(PackageTest, AFolderOrNameThatIsNotOneSafeSegmentIsRefusedBeforeAnyRequest) {
  // The pairs cover a folder that climbs out with "..", a folder that is just "..", a file name
  // with a space and an empty folder. Each has one bad half and one acceptable half, so both
  // halves must be checked.
  for (const auto& [descricao, nome] : std::vector<std::pair<std::string, std::string>>{
           {"fiscald/../../outro", "fiscald.zip"}, {"..", "fiscald.zip"}, {"fiscald", "a b.zip"}, {"", "x.zip"}}) {
    PublicaVersao("2.0", nome, descricao);
    Verifica();
    EXPECT_FALSE(Servico().TemNovaVersaoBaixada()) << descricao << " " << nome;
  }
  // The counts cover the whole loop: four pairs, one error each, and no download begun for any of
  // them.
  EXPECT_EQ(Conta("ERRO", "Falha ao obter informações de nova versão. Motivo: "), 4);
  EXPECT_EQ(Conta("DEBUG", "Realizando download do arquivo "), 0);
}

// Before, a link planted in VERSOES_N redirected the download.
TEST_F(PackageTest, AVersionsFolderThatIsALinkIsRefused) {
#ifdef _WIN32
  GTEST_SKIP() << "Linux only: links are planted with std::filesystem, which mingw's library cannot do";
#endif
  fs::create_directories(pasta / "outro");
  fs::create_directory_symlink(pasta / "outro", VersoesN());
  servidor.Publica(std::string(kCaminho) + "fiscald.exe", "issuer novo");
  PublicaVersao("2.0", "fiscald.exe");

  Verifica();

  // The link's target started empty, so a file here would mean that the download had been written
  // through the link.
  EXPECT_TRUE(fs::is_empty(pasta / "outro"));
  EXPECT_EQ(Conta("ERRO", "Atualização recusada: a pasta " + platform::Utf8FromPath(VersoesN()) + " é um link"), 1);
}

TEST_F(PackageTest, AVersionsFolderOthersCanWriteIsRefused) {
#ifdef _WIN32
  GTEST_SKIP() << "Linux only: the folder is opened to others through permission bits, which Windows does not keep";
#endif
  fs::create_directories(VersoesN());
  // The add option keeps the folder's other permission bits, so write access for others is the one
  // thing that changes.
  fs::permissions(VersoesN(), fs::perms::others_write, fs::perm_options::add);
  PublicaVersao("2.0", "fiscald.exe");
  Verifica();
  EXPECT_EQ(Conta("ERRO", "Atualização recusada: "), 1);
  EXPECT_EQ(Conta("DEBUG", "Realizando download do arquivo "), 0);
}

TEST_F(PackageTest, AMissingVersionsFolderIsCreatedOwnerOnly) {
  servidor.Publica(std::string(kCaminho) + "fiscald.exe", "issuer novo");
  PublicaVersao("2.0", "fiscald.exe");
  Verifica();
  EXPECT_TRUE(Servico().NovaVersaoBaixadaProntaParaAtualizacao());
#ifdef _WIN32
  // Windows keeps no permission bits: its access list lets nobody else in.
  const auto outros = platform::FileAccessOfOthers(VersoesN());
  ASSERT_TRUE(outros.has_value());
  EXPECT_FALSE(outros->Read || outros->Write);
#else
  // The comparison is exact: owner_all is mode 0700, so a single bit for the group or for others
  // fails the test.
  EXPECT_EQ(fs::status(VersoesN()).permissions(), fs::perms::owner_all);
#endif
}

struct CasoAssinatura {
  const char* nome;
  const char* assinaVersao;   // the version the site signed; null: no signature published
  const char* assinaProduto;  // the product the site signed it for
  bool aceito;
};

void PrintTo(const CasoAssinatura& caso, std::ostream* saida) { *saida << caso.nome; }

class SignatureTest : public PackageTest, public ::testing::WithParamInterface<CasoAssinatura> {};

// With a key set, only a package whose signature covers its digest, name, version and the product
// asked about is unpacked: a package signed for the issuer is no answer about Oriel, nor the reverse.
TEST_P(SignatureTest, OnlyAPackageSignedForItsNameVersionAndProductIsStaged) {
  const CasoAssinatura& caso = GetParam();
  const ParDeChaves chaves;
  // Setting the public key is what makes a signature required; the other tests of this file leave
  // it unset and publish no signature. The pair is generated anew for each case.
  opcoes.ChavePublica = chaves.PublicaBase64();
  CriaZip(pasta / "publicado.zip", {{"fiscald.exe", "issuer novo"}});
  servidor.Publica(std::string(kCaminho) + "fiscald.zip", ReadWholeFile(pasta / "publicado.zip"));
  // The signature is published beside the package under its name plus ".sig". Digest and file name
  // are right in each signed case, so a refusal comes from the version or product alone: a message
  // signed for 1.9 does not match the 2.0 that the site announces.
  if (caso.assinaVersao)
    servidor.Publica(std::string(kCaminho) + "fiscald.zip.sig",
                     chaves.Assina(MensagemAssinada(Sha256DoArquivo(pasta / "publicado.zip"), "fiscald.zip",
                                                    caso.assinaVersao, caso.assinaProduto)));
  PublicaVersao("2.0", "fiscald.zip");

  Verifica();

  EXPECT_EQ(Servico().NovaVersaoBaixadaProntaParaAtualizacao(), caso.aceito);
  EXPECT_EQ(fs::exists(VersoesN() / "fiscald.exe"), caso.aceito);
  EXPECT_EQ(Conta("ERRO", "Pacote fiscald.zip recusado: assinatura inválida ou ausente"), caso.aceito ? 0 : 1);
  if (!caso.aceito) {
    EXPECT_EQ(Conteudo(), std::vector<std::string>{});
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SignatureTest,
                         ::testing::Values(CasoAssinatura{"signed", "2.0", "ATUALIZACAO_API", true},
                                           CasoAssinatura{"signedForAnotherVersion", "1.9", "ATUALIZACAO_API", false},
                                           CasoAssinatura{"signedForAnotherProduct", "2.0", "ATUALIZACAO_MNT", false},
                                           CasoAssinatura{"unsigned", nullptr, "", false}),
                         [](const auto& caso) { return std::string(caso.param.nome); });

// Installed once, a version is never installed again; refused after a failed start, it is not
// downloaded again until a newer one is published.
TEST_F(PackageTest, InstalledAndRefusedVersionsAreNotTakenAgain) {
  const fs::path instalado = pasta / "fiscald.exe";
  WriteWholeFile(instalado, "issuer 1.0");
  // The file dates rise with the versions: the installed file has the base moment, the 2.0 entry
  // is 10 seconds later and the 3.0 entry 20.
  platform::SetFileModificationTime(instalado, std::chrono::system_clock::from_time_t(kMomentoDoPacote));
  CriaZip(pasta / "v2.zip", {{"fiscald.exe", "issuer 2.0", kMomentoDoPacote + 10}});
  servidor.Publica(std::string(kCaminho) + "fiscald-2.zip", ReadWholeFile(pasta / "v2.zip"));
  PublicaVersao("2.0", "fiscald-2.zip");

  Verifica();
  ASSERT_TRUE(Servico().AtualizaVersaoLocalBaixada(platform::Utf8FromPath(instalado), ""));
  EXPECT_EQ(ReadWholeFile(instalado), "issuer 2.0");

  // The record of the last installation decides here, not the version passed in: 2.0 is newer than
  // the reported 1.0 but equal to the recorded 2.0, so it is not offered.
  Verifica("1.0");  // the issuer may still report its old version
  EXPECT_FALSE(Servico().TemNovaVersaoDisponivel());
  EXPECT_EQ(Conta("DEBUG", "A Versão Web 2.0 não é mais nova que a última instalada (2.0)."), 1);

  // Restoring brings back the old file and refusing marks 2.0 as unwanted; they are two separate
  // calls. The next check's log line names the refused version instead of the last installed one,
  // which shows which record stopped it.
  ASSERT_TRUE(Servico().RestauraVersaoAnterior(platform::Utf8FromPath(instalado)));
  Servico().RecusaVersaoInstalada("ATUALIZACAO_API");
  EXPECT_EQ(ReadWholeFile(instalado), "issuer 1.0");
  Verifica("1.0");
  EXPECT_FALSE(Servico().TemNovaVersaoDisponivel());
  EXPECT_EQ(Conta("DEBUG", "A Versão Web 2.0 não é mais nova que a versão recusada 2.0."), 1);

  CriaZip(pasta / "v3.zip", {{"fiscald.exe", "issuer 3.0", kMomentoDoPacote + 20}});
  servidor.Publica(std::string(kCaminho) + "fiscald-3.zip", ReadWholeFile(pasta / "v3.zip"));
  PublicaVersao("3.0", "fiscald-3.zip");
  Verifica("1.0");
  EXPECT_TRUE(Servico().NovaVersaoBaixadaProntaParaAtualizacao());
  EXPECT_TRUE(Servico().AtualizaVersaoLocalBaixada(platform::Utf8FromPath(instalado), ""));
  EXPECT_EQ(ReadWholeFile(instalado), "issuer 3.0");
  // The backup holds 1.0 and not 2.0, because the restore had put 1.0 back in place before 3.0
  // replaced it.
  EXPECT_EQ(ReadWholeFile(pasta / "VERSOES_OLD" / "OLD-fiscald.exe"), "issuer 1.0");
}

}  // namespace
