/*
 * Checks what ExtraiArquivo does with each kind of input: a zip is unpacked, a rar is left alone,
 * another file is copied, and a damaged or hostile zip is refused whole. The tests put the input
 * in place, call the service with a destination and a flag asking for the archive's deletion, then
 * compare the files left, their dates and the log lines. The refusal suite also compares the test
 * folder's listing before and after, so a write outside the destination shows up.
 */
#include <chrono>

#include "AtualizacaoTeste.h"
#include "ZipTeste.h"
#include "platform/Platform.Paths.h"

namespace {

namespace fs = std::filesystem;

// Gives whole seconds, comparable with kMomentoDoPacote. The time is dereferenced directly, so the
// file must exist.
std::time_t Data(const fs::path& arquivo) {
  return std::chrono::system_clock::to_time_t(*platform::FileModificationTime(arquivo));
}

// Every path under a folder, relative to it.
std::vector<std::string> Conteudo(const fs::path& pasta) {
  std::vector<std::string> caminhos;
  for (const auto& item : fs::recursive_directory_iterator(pasta))
    caminhos.push_back(platform::GenericUtf8FromPath(fs::relative(item, pasta)));
  // Directory iteration has no defined order; sorting lets two listings be compared with ==.
  std::sort(caminhos.begin(), caminhos.end());
  return caminhos;
}

class ExtractionTest : public AtualizacaoTeste {
 protected:
  // The archives are written into this folder before the service runs, so it must exist first.
  ExtractionTest() { fs::create_directories(VersoesN()); }
  std::string Zip() const { return platform::Utf8FromPath(VersoesN() / "pacote.zip"); }
  // Ends with a slash, and the success line quotes it exactly so.
  std::string Destino() const { return platform::Utf8FromPath(VersoesN()) + "/"; }
};

TEST_F(ExtractionTest, ZipUnpackedWithFoldersAndRecordedDatesThenDeleted) {
  // The text file is dated an hour after the others, so stamping one date on everything would be
  // noticed. "docs/" is a folder entry, marked by its trailing slash.
  CriaZip(platform::PathFromUtf8(Zip()), {{"fiscald.exe", "executavel novo", kMomentoDoPacote},
                                          {"docs/", "", kMomentoDoPacote},
                                          {"docs/leia.txt", "leia", kMomentoDoPacote + 3600}});
  // At 26 characters against the new 15, the old content would leave a tail if the file were not
  // truncated.
  WriteWholeFile(VersoesN() / "fiscald.exe", "versao anterior mais longa");

  EXPECT_TRUE(Servico().ExtraiArquivo(Zip(), Destino(), true));

  EXPECT_EQ(ReadWholeFile(VersoesN() / "fiscald.exe"), "executavel novo");
  EXPECT_EQ(ReadWholeFile(VersoesN() / "docs/leia.txt"), "leia");
  EXPECT_EQ(Data(VersoesN() / "fiscald.exe"), kMomentoDoPacote);
  EXPECT_EQ(Data(VersoesN() / "docs/leia.txt"), kMomentoDoPacote + 3600);
  EXPECT_FALSE(fs::exists(platform::PathFromUtf8(Zip())));
  EXPECT_EQ(Linhas("DEBUG"), std::vector<std::string>{"O arquivo " + Zip() + " foi extraído na pasta " + Destino()});
}

TEST_F(ExtractionTest, ZipKeptWhenDeletionNotAskedAndExtensionMatchedInAnyCase) {
  const std::string zip = platform::Utf8FromPath(VersoesN() / "PACOTE.Zip");
  CriaZip(platform::PathFromUtf8(zip), {{"a.txt", "a"}});
  EXPECT_TRUE(Servico().ExtraiArquivo(zip, Destino(), false));
  EXPECT_TRUE(fs::exists(platform::PathFromUtf8(zip)));
  EXPECT_EQ(ReadWholeFile(VersoesN() / "a.txt"), "a");
}

// Archives that must not be unpacked; the benign entry first shows that nothing at all is written.
struct CasoMalicioso {
  const char* Nome;
  // Placed second in the archive, after a harmless file.
  EntradaZip Entrada;
};

void PrintTo(const CasoMalicioso& caso, std::ostream* saida) { *saida << caso.Nome; }

class ExtractionRefused : public ExtractionTest, public ::testing::WithParamInterface<CasoMalicioso> {};

TEST_P(ExtractionRefused, WholeArchiveRefusedWithOneLineAndNothingWritten) {
  CriaZip(platform::PathFromUtf8(Zip()), {{"inofensivo.txt", "ok"}, GetParam().Entrada});
  // Lists the whole test folder, not just the destination, because "../x" would land beside it.
  // The zip is in the listing too, so equality also proves that a refused archive is kept although
  // deletion was asked for.
  const auto antes = Conteudo(pasta.path());

  EXPECT_FALSE(Servico().ExtraiArquivo(Zip(), Destino(), true));

  const auto erros = Linhas("ERRO");
  ASSERT_EQ(erros.size(), 1u);
  EXPECT_TRUE(erros[0].starts_with("Falha ao extrair arquivo. ")) << erros[0];
  auto depois = Conteudo(pasta.path());
  // Names beginning with "log" are dropped from both listings, since logging during the call may
  // add files.
  std::erase_if(depois, [](const std::string& c) { return c.starts_with("log"); });
  auto esperado = antes;
  std::erase_if(esperado, [](const std::string& c) { return c.starts_with("log"); });
  EXPECT_EQ(depois, esperado);
  // An absolute entry would land outside the test folder, where the listings cannot see it.
  EXPECT_FALSE(fs::exists("/abs-oriel-teste"));
}

// Different spellings of an escape: "a/../../x" goes down one level and up two, ending one above
// the destination, while the backslash and drive forms are paths with special meaning on Windows.
INSTANTIATE_TEST_SUITE_P(Entries, ExtractionRefused,
                         ::testing::Values(CasoMalicioso{"parentFolder", {"../x", "fora"}},
                                           CasoMalicioso{"absolutePath", {"/abs-oriel-teste", "fora"}},
                                           CasoMalicioso{"backUpInTheMiddle", {"a/../../x", "fora"}},
                                           CasoMalicioso{"backslash", {"..\\x", "fora"}},
                                           CasoMalicioso{"driveLetter", {"C:/x", "fora"}},
                                           CasoMalicioso{"symbolicLink", {"atalho", "/etc", 0, true}}),
                         [](const auto& caso) { return std::string(caso.param.Nome); });

TEST_F(ExtractionTest, TruncatedArchiveAndNonZipAreExtractionFailures) {
  CriaZip(platform::PathFromUtf8(Zip()), {{"fiscald.exe", std::string(200'000, 'z') + "fim"}});
  const std::string completo = ReadWholeFile(platform::PathFromUtf8(Zip()));
  // A zip keeps its central directory at the end, so the first half has lost it.
  WriteWholeFile(platform::PathFromUtf8(Zip()), completo.substr(0, completo.size() / 2));
  WriteWholeFile(VersoesN() / "texto.zip", "isto não é um zip");

  EXPECT_FALSE(Servico().ExtraiArquivo(Zip(), Destino(), true));
  EXPECT_FALSE(Servico().ExtraiArquivo(platform::Utf8FromPath(VersoesN() / "texto.zip"), Destino(), true));

  EXPECT_EQ(Conta("ERRO", "Falha ao extrair arquivo. "), 2);
  // A failed extraction keeps the archive even with deletion requested.
  EXPECT_TRUE(fs::exists(platform::PathFromUtf8(Zip())));
  EXPECT_FALSE(fs::exists(VersoesN() / "fiscald.exe"));
}

TEST_F(ExtractionTest, RarIsLeftAloneWithoutALine) {
  const fs::path rar = VersoesN() / "pacote.RAR";
  WriteWholeFile(rar, "Rar!");
  EXPECT_FALSE(Servico().ExtraiArquivo(platform::Utf8FromPath(rar), Destino(), true));
  EXPECT_TRUE(fs::exists(rar));
  // Searches the whole log rather than one level, so a debug line naming the file would fail as
  // well.
  EXPECT_EQ(Log().find("pacote.RAR"), std::string::npos);
}

TEST_F(ExtractionTest, OtherFileCopiedWithItsDateAndAFileAlreadyInPlaceCounts) {
  const fs::path fora = pasta / "fiscald.exe";
  WriteWholeFile(fora, "binario");
  platform::SetFileModificationTime(fora, std::chrono::system_clock::from_time_t(kMomentoDoPacote));
  WriteWholeFile(VersoesN() / "fiscald.exe", "antigo");

  EXPECT_TRUE(Servico().ExtraiArquivo(platform::Utf8FromPath(fora), Destino(), true));
  EXPECT_EQ(ReadWholeFile(VersoesN() / "fiscald.exe"), "binario");
  EXPECT_EQ(Data(VersoesN() / "fiscald.exe"), kMomentoDoPacote);
  // The deletion flag does not apply to a file that was copied: the source stays.
  EXPECT_TRUE(fs::exists(fora));

  // Source and target are now the same file; truncating the target before reading would empty it.
  EXPECT_TRUE(Servico().ExtraiArquivo(platform::Utf8FromPath(VersoesN() / "fiscald.exe"), Destino(), true));
  EXPECT_EQ(ReadWholeFile(VersoesN() / "fiscald.exe"), "binario");
  EXPECT_TRUE(Linhas("ERRO").empty());
}

}  // namespace
