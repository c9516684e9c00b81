// Settings files in a folder whose name has accents and blanks: written and read back there.
#include <gtest/gtest.h>

#include <filesystem>

#include "PastaAcentuada.h"
#include "platform/Platform.Ini.h"

TEST(AccentedFolderIniTest, WrittenAndReadBackInsideTheFolder) {
  PastaAcentuada pasta;
  platform::IniFile ini(pasta / "Configuração.ini");
  ini.WriteString("MONITOR", "Pasta", "C:\\Loja São João Ação");

  EXPECT_TRUE(std::filesystem::is_regular_file(pasta / "Configuração.ini"));
  EXPECT_EQ(pasta.Arquivos(), std::vector<std::string>{"Configuração.ini"});
  EXPECT_EQ(platform::IniFile(pasta / "Configuração.ini").ReadString("MONITOR", "Pasta", ""), "C:\\Loja São João Ação");
}
