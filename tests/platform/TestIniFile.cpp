#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Platform.Ini.h"
#include "TempDir.h"

namespace {

const char* const kSample =
    "[CONFIG]\r\n"
    "ENDERECOAPI = http://localhost:8080/nfceapi \r\n"
    "Quoted=\"  com espaços  \"\r\n"
    "Single='x'\r\n"
    "Mixed=\"abc'\r\n"
    "Empty=\r\n"
    "; comentario=1\r\n"
    "\r\n"
    "[ Outra ]\r\n"
    "chave=outra\r\n";

struct ReadCase {
  const char* section;
  const char* key;
  const char* expected;
};

TEST(IniFileTest, ReadsWithProfileSemantics) {
  TempDir dir;
  WriteWholeFile(dir / "a.ini", kSample);
  const platform::IniFile ini(dir / "a.ini");
  const ReadCase cases[] = {
      {"CONFIG", "ENDERECOAPI", "http://localhost:8080/nfceapi"},
      {"config", "enderecoapi", "http://localhost:8080/nfceapi"},
      {"CONFIG", "Quoted", "  com espaços  "},
      {"CONFIG", "Single", "x"},
      {"CONFIG", "Mixed", "\"abc'"},
      {"CONFIG", "Empty", ""},
      {"CONFIG", "; comentario", "padrão"},
      {"CONFIG", "chave", "padrão"},
      {"OUTRA", "CHAVE", "outra"},
      {"Ausente", "x", "padrão"},
  };
  for (const auto& c : cases) EXPECT_EQ(ini.ReadString(c.section, c.key, "padrão"), c.expected) << c.section << "/" << c.key;
  EXPECT_TRUE(ini.ValueExists("config", "EMPTY"));
  EXPECT_FALSE(ini.ValueExists("config", "nada"));
  EXPECT_TRUE(ini.SectionExists("outra"));
}

TEST(IniFileTest, AMissingFileGivesTheDefaultAndAWriteCreatesIt) {
  TempDir dir;
  platform::IniFile ini(dir / "novo.ini");
  EXPECT_FALSE(ini.Exists());
  EXPECT_EQ(ini.ReadString("CONFIG", "GERARLOG", ""), "");
  ini.WriteString("CONFIG", "GERARLOG", "1");
  EXPECT_TRUE(ini.Exists());
  EXPECT_EQ(ini.ReadString("config", "gerarlog", ""), "1");
  EXPECT_EQ(ReadWholeFile(dir / "novo.ini"), "[CONFIG]\nGERARLOG=1\n");
}

TEST(IniFileTest, AWriteChangesOnlyItsOwnLine) {
  TempDir dir;
  WriteWholeFile(dir / "a.ini", kSample);
  platform::IniFile ini(dir / "a.ini");
  ini.WriteString("config", "enderecoapi", "http://outro:9090/api");
  ini.WriteString("Outra", "nova", "2");
  ini.WriteString("Terceira", "k", "v");

  EXPECT_EQ(ReadWholeFile(dir / "a.ini"),
            "[CONFIG]\r\n"
            "ENDERECOAPI=http://outro:9090/api\r\n"
            "Quoted=\"  com espaços  \"\r\n"
            "Single='x'\r\n"
            "Mixed=\"abc'\r\n"
            "Empty=\r\n"
            "; comentario=1\r\n"
            "\r\n"
            "[ Outra ]\r\n"
            "chave=outra\r\n"
            "nova=2\r\n"
            "[Terceira]\r\n"
            "k=v\r\n");
}

TEST(IniFileTest, AWriteKeepsTheFilePermissions) {
  TempDir dir;
  const auto file = dir / "Implantacao.ini";
  WriteWholeFile(file, "[API]\nSENHA=x\n");
  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  platform::IniFile(file).WriteString("API", "SENHA", "y");
  EXPECT_EQ(std::filesystem::status(file).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(IniFileTest, DeleteKeyRemovesOnlyThatKey) {
  TempDir dir;
  WriteWholeFile(dir / "a.ini", "[S]\na=1\nb=2\n");
  platform::IniFile ini(dir / "a.ini");
  ini.DeleteKey("s", "A");
  EXPECT_EQ(ReadWholeFile(dir / "a.ini"), "[S]\nb=2\n");
}

TEST(IniFileTest, AFolderThatDoesNotExistCannotBeWritten) {
  TempDir dir;
  platform::IniFile ini(dir / "falta" / "a.ini");
  EXPECT_THROW(ini.WriteString("S", "k", "v"), std::runtime_error);
}

}  // namespace
