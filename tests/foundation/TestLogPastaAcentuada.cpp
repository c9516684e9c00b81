// The log in a folder whose name has accents and blanks: its lines reach a file inside that folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "LinhasDoLog.h"
#include "PastaAcentuada.h"
#include "foundation/Util.Clock.h"
#include "foundation/Util.LogArquivo.h"
#include "platform/Platform.Paths.h"

TEST(AccentedFolderLogTest, LinesReachAFileInsideTheFolder) {
  PastaAcentuada pasta;
  const std::filesystem::path pastaLog = pasta / "log";
  TLogArquivo log("Kindler", pastaLog, SystemClock());
  log.Info(nullptr, "Iniciando em São João");
  log.Flush();

  // The log gives its name as UTF-8 text, so it is converted to a path before the file system sees
  // it.
  const std::filesystem::path arquivo = platform::PathFromUtf8(log.NomeLog());
  ASSERT_TRUE(std::filesystem::is_regular_file(arquivo)) << log.NomeLog();
  // Compares component by component: the folder's path must run out before any difference, which
  // puts the file beneath it.
  EXPECT_EQ(std::mismatch(pastaLog.begin(), pastaLog.end(), arquivo.begin()).first, pastaLog.end()) << log.NomeLog();
  ASSERT_EQ(pasta.Arquivos().size(), 1u);
  bool achada = false;
  // The whole text must match, so an accent changed on the way would fail.
  for (const LinhaDoLog& linha : LinhasDoLog(ReadWholeFile(arquivo))) achada |= linha.Texto == "Iniciando em São João";
  EXPECT_TRUE(achada) << ReadWholeFile(arquivo);
}
