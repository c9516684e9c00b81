// The update's staging records and its versions record in folders whose names have accents and
// blanks: written beside what they describe and read back from there.
#include <gtest/gtest.h>

#include <filesystem>

#include "Pacote.Ficha.h"
#include "PastaAcentuada.h"
#include "Versoes.Instaladas.h"
#include "update/Pacote.Verificacao.h"
#include "platform/Platform.Paths.h"

TEST(AccentedFolderRecordsTest, StagedFileRecordIsWrittenBesideItAndMatches) {
  PastaAcentuada pasta;
  const std::filesystem::path novos = pasta / "VERSOES_N";
  std::filesystem::create_directories(novos);
  const std::filesystem::path pacote = novos / platform::PathFromUtf8("fiscald ação.exe");
  WriteWholeFile(pacote, "executável novo");
  // Size and hash are measured from the file just written, so the package has to exist before the
  // record is built.
  const TFichaPacote ficha{"fiscald", "2.0.0", std::filesystem::file_size(pacote), Sha256DoArquivo(pacote),
                           "https://127.0.0.1/fiscald.zip"};

  GravaFicha(pacote, ficha);

  // The record's name is the package's full name plus .verificado, with the .exe kept.
  EXPECT_TRUE(std::filesystem::is_regular_file(novos / platform::PathFromUtf8("fiscald ação.exe.verificado")));
  const auto lida = LeFicha(pacote);
  // Stops here when no record was read, because the lines below dereference it.
  ASSERT_TRUE(lida.has_value());
  EXPECT_EQ(lida->Versao, "2.0.0");
  EXPECT_TRUE(ConfereComFicha(pacote, *lida));
}

TEST(AccentedFolderRecordsTest, VersionsRecordIsReadBackFromTheFolder) {
  PastaAcentuada pasta;
  const std::filesystem::path antigas = pasta / "VERSOES_OLD";
  std::filesystem::create_directories(antigas);

  GravaVersoesProduto(antigas, "fiscald", {"2.0.0", "1.9.0", ""});

  // Comparing the entire list fails on a misplaced record or a second file, and not just on a
  // missing one.
  EXPECT_EQ(pasta.Arquivos(), std::vector<std::string>{"VERSOES_OLD/fiscald.versao"});
  const TVersoesProduto lidas = LeVersoesProduto(antigas, "fiscald");
  EXPECT_EQ(lidas.Instalada, "2.0.0");
  EXPECT_EQ(lidas.Anterior, "1.9.0");
}
