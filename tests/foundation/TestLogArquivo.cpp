/*
 * Checks the log writer through the files it leaves on disk. A test logs through TLogArquivo, then
 * calls Flush or lets the destructor run, because lines are queued and may not be in the file
 * before that, and reads the result split into lines. ManualClock fixes the time, so time stamps
 * and file names are known beforehand. The version is a global that goes into each line, so tests
 * that compare whole lines set it through VersionGuard. The last test starts a separate process to
 * see what its exit leaves in the log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "ManualClock.h"
#include "TempDir.h"
#include "foundation/Util.GlobalVAR.h"
#include "foundation/Util.LogArquivo.h"
#include "platform/Platform.Paths.h"

namespace {

// Splits at CR LF only, so a lone CR or LF stays inside its line. A last line without CR LF gets a
// mark added, which keeps it from passing as a complete one. An empty file gives no lines.
std::vector<std::string> Lines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  const std::string content = ReadWholeFile(file);
  std::size_t start = 0;
  while (start < content.size()) {
    const auto end = content.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(content.substr(start) + "<no CR LF>");
      break;
    }
    lines.push_back(content.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Gives the kernel's number for the calling thread as eight uppercase hexadecimal digits, 42 as
// "0000002A". It matches a log line only when called on the thread that logged it.
std::string ThreadField() {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%08X", static_cast<unsigned>(syscall(SYS_gettid)));
  return buffer;
}

// Sets the global version for one scope. Tests declare it before the log, so the log is destroyed
// first and its closing line is still written under this version.
class VersionGuard {
 public:
  explicit VersionGuard(std::string version) : saved_(VersaoSistema) { VersaoSistema = std::move(version); }
  ~VersionGuard() { VersaoSistema = saved_; }

 private:
  std::string saved_;
};

// Only the type's name matters: a pointer to it as sender must be written as TfrmSenderSample,
// without the unnamed namespace around it.
class TfrmSenderSample {};

class LogArquivoTest : public testing::Test {
 protected:
  // The order of these members matters: folder is built from dir, and todayFile from folder.
  TempDir dir;
  ManualClock clock{EncodeDate(2025, 7, 28) + EncodeTime(14, 35, 7, 0)};
  std::filesystem::path folder = dir / "log";
  std::filesystem::path todayFile = folder / "LogTeste20250728.txt";
};

TEST_F(LogArquivoTest, LineCarriesSixFieldsInOrder) {
  VersionGuard version("v.29.07ea0 (ox)");
  TLogArquivo log("Teste", folder, clock);
  log.Debug(nullptr, "primeira\rsegunda");
  log.Flush();

  EXPECT_EQ(log.NomeLog(), platform::Utf8FromPath(todayFile));
  const auto lines = Lines(todayFile);
  ASSERT_EQ(lines.size(), 1u);
  // The lone CR in the text is kept, and the missing sender is a bare "*" without filling.
  EXPECT_EQ(lines[0], "2025-07-28 14:35:07 v.29.07ea0 (ox) " + ThreadField() + " DEBUG  : [*] primeira\rsegunda");
}

TEST_F(LogArquivoTest, EmptyVersionLeavesTwoSpacesAfterTheTimeStamp) {
  VersionGuard version("");
  TLogArquivo log("Teste", folder, clock);
  log.Info(nullptr, "x");
  log.Flush();
  EXPECT_EQ(Lines(todayFile).at(0), "2025-07-28 14:35:07  " + ThreadField() + " INFO   : [*] x");
}

TEST_F(LogArquivoTest, LevelsAndSendersAreWrittenAsTheirFixedTexts) {
  VersionGuard version("v");
  const TfrmSenderSample sample;
  // Senders are filled with blanks to 32 characters and never cut: 6 characters get 26 blanks, 32
  // get none, and 40 push the text to the right.
  const std::string exactly32(32, 'E');
  const std::string longer(40, 'L');
  TLogArquivo log("Teste", folder, clock);
  log.Debug(nullptr, "1");
  log.Info("TCurto", "2");
  log.Alerta(exactly32, "3");
  log.Erro(longer, "4");
  log.Debug(&sample, "5");
  log.Info("TConfiguração", "6");
  log.Flush();

  const auto lines = Lines(todayFile);
  ASSERT_EQ(lines.size(), 6u);
  const std::string prefix = "2025-07-28 14:35:07 v " + ThreadField() + " ";
  EXPECT_EQ(lines[0], prefix + "DEBUG  : [*] 1");
  EXPECT_EQ(lines[1], prefix + "INFO   : [TCurto" + std::string(26, ' ') + "] 2");
  EXPECT_EQ(lines[2], prefix + "ALERTA : [" + exactly32 + "] 3");
  EXPECT_EQ(lines[3], prefix + "ERRO   : [" + longer + "] 4");
  EXPECT_EQ(lines[4], prefix + "DEBUG  : [TfrmSenderSample" + std::string(16, ' ') + "] 5");
  // The name has 13 characters but 15 bytes in UTF-8; 13 + 19 makes 32, while counting bytes would
  // leave only 17 blanks.
  EXPECT_EQ(lines[5], prefix + "INFO   : [TConfiguração" + std::string(19, ' ') + "] 6");  // counted in characters
}

TEST_F(LogArquivoTest, ExceptionsAreWrittenWithTheirClassName) {
  VersionGuard version("v");
  TLogArquivo log("Teste", folder, clock);
  log.AlertaExcecao("TServico", EConvertError("'abc' não é um número válido"));
  log.ErroExcecao(nullptr, std::runtime_error("falhou"));
  log.Flush();

  const auto lines = Lines(todayFile);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find(" ALERTA : [TServico"), std::string::npos);
  EXPECT_TRUE(lines[0].ends_with("] Exceção EConvertError: 'abc' não é um número válido"));
  // The class name comes without its std:: prefix.
  EXPECT_TRUE(lines[1].ends_with(" ERRO   : [*] Exceção runtime_error: falhou"));
}

TEST_F(LogArquivoTest, DayChangeStartsANewFile) {
  clock.Set(EncodeDate(2025, 7, 28) + EncodeTime(23, 59, 59, 0));
  TLogArquivo log("Teste", folder, clock);
  log.Debug(nullptr, "antes");
  // The first line may still be queued when the clock moves on, so its file must follow the time
  // of the call and not the time of writing.
  clock.Set(EncodeDate(2025, 7, 29) + EncodeTime(0, 0, 1, 0));
  log.Debug(nullptr, "depois");
  log.Flush();

  EXPECT_EQ(log.NomeLog(), platform::Utf8FromPath(folder / "LogTeste20250729.txt"));
  const auto before = Lines(folder / "LogTeste20250728.txt");
  const auto after = Lines(folder / "LogTeste20250729.txt");
  ASSERT_EQ(before.size(), 1u);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_TRUE(before[0].starts_with("2025-07-28 23:59:59 ") && before[0].ends_with("antes"));
  EXPECT_TRUE(after[0].starts_with("2025-07-29 00:00:01 ") && after[0].ends_with("depois"));
}

TEST_F(LogArquivoTest, SwitchedOffWritesNothingAtAnyLevelButTheFolderExists) {
  TLogArquivo log("Teste", folder, clock);
  log.SetLogAtivo(false);
  log.Debug(nullptr, "d");
  log.Info(nullptr, "i");
  log.Alerta(nullptr, "a");
  log.Erro(nullptr, "e");
  log.ErroExcecao(nullptr, std::runtime_error("x"));
  // Flushing first makes sure that a line queued in spite of the switch would have reached the
  // disk before the check.
  log.Flush();
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_FALSE(std::filesystem::exists(todayFile));
}

TEST_F(LogArquivoTest, ClosingLineComesLast) {
  {
    TLogArquivo log("Teste", folder, clock);
    for (int i = 0; i < 100; ++i) log.Debug(nullptr, std::to_string(i));
  }
  const auto lines = Lines(todayFile);
  // The 100 lines still queued or written, plus the closing line the destructor adds; no Flush is
  // called, so the destructor must empty the queue itself.
  ASSERT_EQ(lines.size(), 101u);
  EXPECT_TRUE(lines.back().ends_with(" INFO   : [TLogArquivo                     ] **** Log finalizado ****"));
}

TEST_F(LogArquivoTest, AFileThatCannotBeOpenedLosesTheLineQuietly) {
  // A name of 300 characters is more than the 255 bytes that common Linux file systems allow, so
  // the open fails while the folder itself is fine.
  TLogArquivo longName(std::string(300, 'p'), folder, clock);
  longName.Erro(nullptr, "perdida");
  longName.Flush();
  EXPECT_TRUE(std::filesystem::is_empty(folder));

  TLogArquivo log("Teste", folder, clock);
  // The folder goes away after the log was set up; the writer must drop the line and not create
  // the folder again.
  std::filesystem::remove_all(folder);
  log.Erro(nullptr, "perdida");
  log.Flush();
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(LogArquivoTest, AFilePathLongerThan259CharactersGetsNoLine) {
  struct Caso {
    std::size_t pathLength;
    bool written;
  };
  const std::string fileName = "LogTeste20250728.txt";
  for (const Caso caso : {Caso{259, true}, Caso{260, false}}) {
    // dir / <folder of the right length> / fileName, every component short enough for the disk.
    const std::size_t folderLength = caso.pathLength - platform::Utf8FromPath(dir.path()).size() - fileName.size() - 2;
    // The 2 taken off above stands for the two separators. With a dir of 30 characters and the 20
    // of the file name, a path of 259 needs a folder name of 207. Linux itself accepts paths far
    // longer than 260, so the missing file comes from the log's own limit.
    const auto deepFolder = dir / std::string(folderLength, static_cast<char>('a' + caso.pathLength % 26));
    TLogArquivo log("Teste", deepFolder, clock);
    log.Erro(nullptr, "linha");
    log.Flush();
    // Confirms the arithmetic before the result is judged, since one character more or less would
    // test the wrong side of the limit.
    ASSERT_EQ(log.NomeLog().size(), caso.pathLength);
    EXPECT_EQ(std::filesystem::exists(deepFolder / platform::PathFromUtf8(fileName)), caso.written) << caso.pathLength;
  }
}

TEST_F(LogArquivoTest, LinesFromManyThreadsAreWholeOnceAndInCallOrder) {
  constexpr int kThreads = 8;
  constexpr int kLinesPerThread = 10'000;
  {
    TLogArquivo log("Teste", folder, clock);
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
      writers.emplace_back([&log, t] {
        for (int i = 0; i < kLinesPerThread; ++i)
          log.Debug(nullptr, "t" + std::to_string(t) + " n" + std::to_string(i) + " fim");
      });
    // The writers hold a reference to the log, so they must end before the block destroys it.
    for (auto& w : writers) w.join();
  }

  // The thread is matched as a single digit, so more than 10 writers would need a wider pattern.
  // Two lines mixed together do not fit the shape either.
  const std::regex shape(R"(^2025-07-28 14:35:07 \S* [0-9A-F]{8} DEBUG  : \[\*\] t(\d) n(\d+) fim$)");
  // The number each writer's next line must carry, starting at the 0 that operator[] inserts.
  // After n7 only n8 is accepted: another n7 is a repeat, n9 a loss. Order between different
  // threads is left open.
  std::map<int, int> nextOf;
  int total = 0;
  for (const auto& line : Lines(todayFile)) {
    if (line.ends_with("**** Log finalizado ****")) continue;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, shape)) << line;
    const int thread = std::stoi(m[1]);
    const int number = std::stoi(m[2]);
    ASSERT_EQ(number, nextOf[thread]) << "thread " << thread << " out of order or repeated";
    nextOf[thread] = number + 1;
    ++total;
  }
  EXPECT_EQ(total, kThreads * kLinesPerThread);
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(nextOf[t], kLinesPerThread);
}

// Queued lines share blocks of a fixed size; a text longer than a block, next to short ones and
// empty ones, must come out whole and in its place.
TEST_F(LogArquivoTest, TextsOfAnyLengthArriveWholeAndInOrder) {
  VersionGuard version("29.7.0.1");
  const std::size_t lengths[] = {0, 1, 100, 300'000, 5, 1'500'000, 0, 262'100, 20};
  std::vector<std::string> texts;
  {
    TLogArquivo log("Teste", folder, clock);
    for (std::size_t i = 0; i < std::size(lengths); ++i) {
      // Each text repeats a letter of its own, so a piece that lands in a neighbour's line shows.
      texts.push_back(std::string(lengths[i], static_cast<char>('a' + i)));
      log.Info(i % 2 ? LogSender("TfrmSenderSample") : LogSender(nullptr), texts.back());
    }
  }
  const auto lines = Lines(todayFile);
  // The extra line is the closing one, written when the block above ended.
  ASSERT_EQ(lines.size(), std::size(lengths) + 1);
  for (std::size_t i = 0; i < std::size(lengths); ++i) {
    const std::string sender = i % 2 ? "[TfrmSenderSample                ]" : "[*]";
    EXPECT_EQ(lines[i], "2025-07-28 14:35:07 29.7.0.1 " + ThreadField() + " INFO   : " + sender + " " + texts[i])
        << "line " << i << " of " << lengths[i] << " characters";
  }
}

TEST(LogSistemaTest, ProcessExitWritesEveryQueuedLineThenTheClosingLine) {
  TempDir dir;
  // The child runs from a copy inside the temporary folder because its log folder appears beside
  // the executable, and the log takes its name from that file.
  const auto child = dir / "log_child_process";
  std::filesystem::copy_file(LOG_CHILD_PROCESS, child);
  const std::string command = platform::Utf8FromPath(child) + " 5000";
  // std::system waits for the child to end, so the files are complete when they are read.
  ASSERT_EQ(std::system(command.c_str()), 0);

  const auto folder = dir / "log";
  ASSERT_TRUE(std::filesystem::is_directory(folder));
  std::vector<std::string> lines;
  for (const auto& file : std::filesystem::directory_iterator(folder)) {
    // The day in the file name is the child's, so only the beginning is compared: "Log" followed
    // by the program's name.
    EXPECT_TRUE(platform::Utf8FromPath(file.path().filename()).starts_with("Loglog_child_process"));
    const auto some = Lines(file.path());
    lines.insert(lines.end(), some.begin(), some.end());
  }
  // 5000 lines numbered from 0 and the closing line, so index 4999 holds the last numbered one.
  ASSERT_EQ(lines.size(), 5001u);
  EXPECT_TRUE(lines[4999].ends_with("[*] linha 4999"));
  EXPECT_TRUE(lines.back().ends_with(" INFO   : [TLogArquivo                     ] **** Log finalizado ****"));
}

}  // namespace
