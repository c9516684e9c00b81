/*
 * Exercises settings and plain file writes on real files in a temporary folder. The first test
 * lets several threads write their own keys to one settings file while each also reads a key that
 * none of them changes; the keys and the folder are checked once the threads are joined. The
 * second takes one file through creation, a refused second creation, replacement and appending,
 * reading the content back after each step.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "TempDir.h"
#include "platform/Platform.Files.h"
#include "platform/Platform.Ini.h"

// Writers of this and other threads wait for each other; readers never see the file missing or
// cut, though each write puts a new file in place of the old one.
TEST(WindowsFilesTest, ConcurrentIniWritersKeepEveryKeyAndReadersAlwaysSeeAWholeFile) {
  const TempDir pasta;
  platform::IniFile ini(pasta.path() / L"Configura\u00e7\u00e3o.ini");
  ini.WriteString("CONFIG", "GERARLOG", "1");
  constexpr int kEscritores = 4, kChaves = 20;
  std::vector<std::thread> escritores;
  // One counter per thread, so bad reads are counted without two threads touching the same
  // element; the vector has its full size before they start.
  std::vector<int> leiturasErradas(kEscritores, 0);
  for (int e = 0; e < kEscritores; ++e)
    escritores.emplace_back([&, e] {
      for (int i = 0; i < kChaves; ++i) {
        ini.WriteString("S", "K" + std::to_string(e) + "_" + std::to_string(i), "v");
        // Written before the threads start, so any answer but 1, the default ? included, means a
        // read met a missing or partial file.
        if (ini.ReadString("config", "gerarlog", "?") != "1") ++leiturasErradas[e];
      }
    });
  for (auto& escritor : escritores) escritor.join();
  for (int e = 0; e < kEscritores; ++e) {
    EXPECT_EQ(leiturasErradas[e], 0) << e;
    for (int i = 0; i < kChaves; ++i)
      EXPECT_EQ(ini.ReadString("S", "K" + std::to_string(e) + "_" + std::to_string(i), "?"), "v") << e << " " << i;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta.path()), {}), 1) << "no temporary file left";
}

TEST(WindowsFilesTest, ANewFileIsCreatedOnceAndReplacedWhole) {
  const TempDir pasta;
  const auto arquivo = pasta.path() / "estado.json";
  EXPECT_EQ(
      platform::CreateNewFile(arquivo, "um", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write),
      platform::CreateOutcome::Created);
  EXPECT_EQ(platform::CreateNewFile(arquivo, "dois", std::filesystem::perms::owner_read),
            platform::CreateOutcome::AlreadyThere);
  EXPECT_EQ(platform::ReadFileContent(arquivo), "um");
  platform::ReplaceFileContent(arquivo, "três",
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(platform::ReadFileContent(arquivo), "três");
  EXPECT_EQ(platform::AppendToFile(arquivo, "!"), platform::AppendOutcome::Appended);
  EXPECT_EQ(platform::ReadFileContent(arquivo), "três!");
  EXPECT_FALSE(platform::ReadFileContent(pasta.path() / "ausente").has_value());
}
