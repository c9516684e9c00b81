#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ManualClock.h"
#include "TempDir.h"
#include "foundation/Util.LogArquivo.h"

namespace {

// A day that writes more than the limit keeps the newest lines in its file and the lines before
// in one file moved aside, never more.
TEST(LogSizeTest, AFullDaysFileIsMovedAsideAndTheDayGoesOnInANewOne) {
  TempDir pasta;
  ManualClock relogio(EncodeDateTime({2026, 12, 18, 10, 0, 0, 0}));
  TLogArquivo log("Oriel", pasta.path(), relogio);
  constexpr std::uintmax_t kLimite = 4096;
  log.SetTamanhoMaximoArquivo(kLimite);
  const std::string linha(200, 'x');
  const auto arquivo = pasta.path() / "LogOriel20261218.txt";
  const auto anterior = pasta.path() / "LogOriel20261218.1.txt";

  for (int i = 0; i < 15; ++i) {
    log.Debug(nullptr, linha);
    log.Flush();
  }
  EXPECT_FALSE(std::filesystem::exists(anterior)) << "under the limit nothing moves";
  for (int i = 0; i < 60; ++i) {
    log.Debug(nullptr, linha);
    log.Flush();
  }
  ASSERT_TRUE(std::filesystem::exists(anterior));
  EXPECT_GE(std::filesystem::file_size(anterior), kLimite);
  EXPECT_LT(std::filesystem::file_size(arquivo), kLimite);
  int arquivos = 0;
  for ([[maybe_unused]] const auto& entrada : std::filesystem::directory_iterator(pasta.path())) ++arquivos;
  EXPECT_EQ(arquivos, 2);
}

}  // namespace
