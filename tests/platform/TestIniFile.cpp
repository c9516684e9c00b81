/*
 * Tests the settings file from single reads and edits up to many writers at once. Reads run
 * against one sample text that mixes quoting, blanks, a comment and letter case; most edits
 * compare the whole file, so a stray change to another line fails. The concurrent tests share two
 * helpers: one writes a numbered set of keys for one writer, the other works out each expected
 * value again and counts the mismatches, so both must keep the same names and formula.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/Platform.Ini.h"
#include "TempDir.h"

namespace {

// Has CRLF line ends, blanks around an equals sign and inside brackets, and several kinds of
// quoting. Both the read test and the edit test depend on it, so a change here means updating both
// expectations.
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
  // Blanks around a value are dropped, while a matching pair of quotes is removed and keeps the
  // blanks it encloses. Quotes that do not match stay in the value, as in Mixed. An empty value is
  // found and gives an empty string, but a comment line, a key of another section and an absent
  // section all give the default.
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
  for (const auto& c : cases)
    EXPECT_EQ(ini.ReadString(c.section, c.key, "padrão"), c.expected) << c.section << "/" << c.key;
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
  // A file made by the write gets LF line ends and the caller's spelling of section and key.
  EXPECT_EQ(ReadWholeFile(dir / "novo.ini"), "[CONFIG]\nGERARLOG=1\n");
}

TEST(IniFileTest, AWriteChangesOnlyItsOwnLine) {
  TempDir dir;
  WriteWholeFile(dir / "a.ini", kSample);
  platform::IniFile ini(dir / "a.ini");
  // The line is found whatever the letter case and keeps the file's spelling of the key, but the
  // blanks around the equals sign and after the value go.
  ini.WriteString("config", "enderecoapi", "http://outro:9090/api");
  // A new key goes at the end of its section and a new section at the end of the file, both with
  // the CRLF line ends already in use there.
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
  // Narrower than what a new file gets under a common umask, so a write that swapped in a new file
  // without carrying the mode over would show.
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

// Writers that run at once, as threads of one process or as several processes, each key in a
// section of its own writer: every key must be in the file at the end.
constexpr int kChavesPorEscritor = 50;

// Each writer has its own IniFile object, so writers share nothing but the file on disk. Writer 2
// stores 2007 under K7 in section E2; with 50 keys each, no two writers store the same value.
void EscreveChaves(const std::filesystem::path& file, int escritor) {
  platform::IniFile ini(file);
  for (int i = 0; i < kChavesPorEscritor; ++i)
    ini.WriteString("E" + std::to_string(escritor), "K" + std::to_string(i), std::to_string(escritor * 1000 + i));
}

void EsperaTodasAsChaves(const std::filesystem::path& file, int escritores) {
  const platform::IniFile ini(file);
  // Mismatches are counted, so heavy loss gives one failure message and not up to 400.
  int faltam = 0;
  for (int e = 0; e < escritores; ++e)
    for (int i = 0; i < kChavesPorEscritor; ++i)
      if (ini.ReadString("E" + std::to_string(e), "K" + std::to_string(i), "") != std::to_string(e * 1000 + i))
        ++faltam;
  EXPECT_EQ(faltam, 0) << "of " << escritores * kChavesPorEscritor << " keys";
  // No temporary file is left beside the settings.
  int arquivos = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(file.parent_path())) ++arquivos;
  EXPECT_EQ(arquivos, 1);
}

TEST(IniFileTest, WritersOnSeveralThreadsLoseNoKey) {
  TempDir dir;
  constexpr int kThreads = 8;
  std::atomic<int> falhas{0};
  // The threads spin on this flag until all of them exist, so that their writes overlap instead of
  // running one after another.
  std::atomic<bool> largada{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      while (!largada.load()) std::this_thread::yield();
      // An exception that left the thread function would end the whole process through
      // std::terminate, so it is counted here and checked after the joins.
      try {
        EscreveChaves(dir / "Oriel.ini", t);
      } catch (const std::exception&) {
        ++falhas;
      }
    });
  largada = true;
  for (auto& t : threads) t.join();
  EXPECT_EQ(falhas.load(), 0);
  EsperaTodasAsChaves(dir / "Oriel.ini", kThreads);
}

TEST(IniFileTest, WritersInSeveralProcessesLoseNoKey) {
  TempDir dir;
  WriteWholeFile(dir / "Oriel.ini", "[CONFIG]\nGERARLOG=1\n");
  constexpr int kProcessos = 3;
  int largada[2];
  ASSERT_EQ(pipe(largada), 0);
  std::vector<pid_t> filhos;
  for (int p = 0; p < kProcessos; ++p) {
    const pid_t filho = fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
      // The child must drop its own copy of the write end, or its read below would never see the
      // end of the pipe.
      close(largada[1]);
      char nada;
      (void)!read(largada[0], &nada, 1);  // all start together when the parent closes the pipe
      try {
        EscreveChaves(dir / "Oriel.ini", p);
      } catch (...) {
        _exit(1);
      }
      // Leaving by _exit keeps the child from returning into the test, where it would destroy its
      // copies of the parent's objects and go on to run the remaining tests.
      _exit(0);
    }
    filhos.push_back(filho);
  }
  close(largada[0]);
  close(largada[1]);
  for (const pid_t filho : filhos) {
    int status = 0;
    ASSERT_EQ(waitpid(filho, &status, 0), filho);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer process failed";
  }
  EsperaTodasAsChaves(dir / "Oriel.ini", kProcessos);
  EXPECT_EQ(platform::IniFile(dir / "Oriel.ini").ReadString("CONFIG", "GERARLOG", ""), "1");
}

TEST(IniFileTest, DeletingFromAMissingFileCreatesNothing) {
  TempDir dir;
  platform::IniFile(dir / "a.ini").DeleteKey("S", "k");
  EXPECT_FALSE(std::filesystem::exists(dir / "a.ini"));
}

}  // namespace
