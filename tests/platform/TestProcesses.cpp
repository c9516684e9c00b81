/*
 * Checks how processes are listed and counted by name, and how a program is started detached. Real
 * processes are copies of sleep or forked children with random names, and their /proc entries
 * change at their own pace, so the tests poll with EsperaAte. FakeProc supplies a folder in the
 * shape of /proc for the combinations that are hard to produce live, and is handed to the same
 * counting and snapshot calls as their root. The detached program reports its surroundings through
 * a file or is examined through /proc.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <csignal>
#include <filesystem>
#include <map>
#include <random>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Platform.Processes.Posix.h"
#include "platform/Platform.Shell.h"
#include "EsperaAte.h"
#include "TempDir.h"
#include "platform/Platform.Paths.h"

// POSIX leaves this declaration to the program; it hands our environment on to the spawned child.
extern char** environ;

namespace {

// At most five digits, so "orlTst" with its suffix has no more than 11 characters and fits the 15
// that Linux keeps of a process name. The random number makes it unlikely that two runs count each
// other's processes.
std::string UniqueSuffix() { return std::to_string(std::random_device{}() % 100000); }

// A copy of `sleep` under the given file name, so the process runs under that name.
class NamedProcess {
 public:
  NamedProcess(const TempDir& dir, const std::string& name) {
    const auto exe = dir / name;
    std::filesystem::copy_file("/bin/sleep", exe);
    // The 30 seconds limit how long the process can outlive a test run that is cut short before
    // the destructor.
    char* argv[] = {const_cast<char*>(name.c_str()), const_cast<char*>("30"), nullptr};
    if (posix_spawn(&pid_, exe.c_str(), nullptr, nullptr, argv, environ) != 0) pid_ = -1;
    named_ = pid_ > 0 && WaitUntilNamed(name);
  }
  // SIGKILL cannot be caught, so the wait ends soon. The wait also reaps the child, which would
  // otherwise remain as a zombie of the test process.
  ~NamedProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // Started, and running under its name.
  bool running() const { return named_; }

 private:
  // Right after the spawn the child may still carry our name until its exec completes.
  bool WaitUntilNamed(const std::string& name) const {
    return EsperaAte(
        [&] {
          // A snapshot that could not be taken counts as an empty one, and the next try takes
          // another. Number and name must both match, so another process of the same name is not
          // taken for ours.
          const auto snapshot = platform::TakeProcessSnapshot();
          for (const auto& entry : snapshot.value_or(std::vector<platform::ProcessEntry>{}))
            if (entry.pid == pid_ && entry.name == name) return true;
          return false;
        },
        std::chrono::seconds(10));
  }
  // Stays -1 when nothing was started, and the destructor then has nothing to kill; kill with -1
  // would signal every process it may.
  pid_t pid_ = -1;
  bool named_ = false;
};

TEST(CountProcessesNamedTest, ComparesTheWholeNameIgnoringCaseOfAToZOnly) {
  TempDir dir;
  const std::string name = "orlTst" + UniqueSuffix();
  const std::string accented = "açãoT" + UniqueSuffix();
  NamedProcess one(dir, name);
  ASSERT_TRUE(one.running());
  NamedProcess two(dir, accented);
  ASSERT_TRUE(two.running());

  struct Case {
    std::string asked;
    int expected;
  };
  // With the name "orlTst12345", "ORLTST12345" finds it, while "orlTst1234" and "orlTst12345x" do
  // not. The accented name is cut at 7 because "açãoT" takes seven bytes in UTF-8, two each for
  // "ç" and "ã", which leaves just the digits.
  const Case cases[] = {
      {name, 1},
      {platform::AsciiUpper(name), 1},
      {"ORLTST" + name.substr(6), 1},
      {name.substr(0, name.size() - 1), 0},  // no partial match
      {name + "x", 0},
      {platform::Utf8FromPath(dir / name), 0},  // a folder never matches
      {"C:\\x\\" + name, 0},
      {"", 0},
      {accented, 1},
      {platform::AsciiUpper(accented), 1},  // only a-z change: "AçãoT..."
      {"AÇÃOT" + accented.substr(7), 0},    // accented capitals are other letters
  };
  for (const auto& c : cases) EXPECT_EQ(platform::CountProcessesNamed(c.asked), c.expected) << c.asked;
}

TEST(CountProcessesNamedTest, ANameLongerThanTheKernelKeepsIsComparedWhole) {
  TempDir dir;
  const std::string name = "orielLongProcessName" + UniqueSuffix();
  NamedProcess process(dir, name);
  ASSERT_TRUE(process.running());
  EXPECT_EQ(platform::CountProcessesNamed(name), 1);
  EXPECT_EQ(platform::CountProcessesNamed(platform::AsciiUpper(name)), 1);
  // Linux keeps 15 bytes of the name, here "orielLongProces". Neither that cut form nor one letter
  // more may match, because the process counts under its whole name only.
  EXPECT_EQ(platform::CountProcessesNamed(name.substr(0, 15)), 0);
  EXPECT_EQ(platform::CountProcessesNamed(name.substr(0, 16)), 0);
}

// A folder laid out like /proc: each process with its comm, stat, command line and, when given, the
// link to its executable (a process of another user has none that we may read).
class FakeProc {
 public:
  void Add(int pid, const std::string& comm, char state, const std::string& commandLine, const std::string& exe = "") {
    const auto folder = dir_ / std::to_string(pid);
    std::filesystem::create_directories(folder);
    WriteWholeFile(folder / "comm", comm + "\n");
    // The order of the kernel's own stat line: number, name in parentheses, state letter, then
    // figures.
    WriteWholeFile(folder / "stat", std::to_string(pid) + " (" + comm + ") " + state + " 1 1 1 0 -1");
    WriteWholeFile(folder / "cmdline", commandLine);
    // The link is made whether or not its target exists, so no program has to be installed under
    // that path.
    if (!exe.empty()) std::filesystem::create_symlink(platform::PathFromUtf8(exe), folder / "exe");
  }
  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  TempDir dir_;
};

TEST(CountProcessesNamedTest, ACutNameIsCompletedFromTheExecutableElseFromTheCommandLine) {
  using namespace std::string_literals;
  FakeProc proc;
  // The s suffix keeps the NULs that separate the arguments; a plain literal would end at the
  // first one. In "-p\08080" the escape stops after the 0, since 8 is no octal digit, which gives
  // "-p", a NUL and "8080".
  proc.Add(100, "fiscaldservidor", 'S', "/opt/emissor/fiscaldservidor.exe\0-p\08080\0"s);  // another user's
  // The link to the executable outranks the command line, so this process counts as
  // "fiscaldservidor.exe" and a search for "apelido" finds nothing.
  proc.Add(101, "fiscaldservidor", 'S', "apelido\0"s, "/opt/emissor/fiscaldservidor.exe");
  proc.Add(102, "fiscaldservidor", 'Z', "/opt/emissor/fiscaldservidor.exe\0"s);  // ended
  proc.Add(103, "fiscaldservidor", 'S', "fiscaldservidor\0"s);                   // exactly 15 characters
  proc.Add(104, "fiscald.exe", 'R', "C:\\pdv\\fiscald.exe\0"s);
  proc.Add(105, "fiscaldservidor", 'S', "outro-programa\0"s);  // a command line that names something else
  // The real /proc has entries that are not numbers too; they must be passed over.
  std::filesystem::create_directories(proc.path() / "self");

  struct Case {
    std::string asked;
    int expected;
  };
  // "fiscaldservidor.exe" finds 100 by its command line and 101 by its link, but not 102, whose
  // state Z marks it as ended.
  const Case cases[] = {
      {"fiscaldservidor.exe", 2},
      {"FISCALDSERVIDOR.EXE", 2},
      {"fiscaldservidor", 2},  // 103 and 105: the 15-character search matches no longer name
      {"fiscaldservidor.ex", 0},
      {"FISCALD.EXE", 1},
      {"apelido", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::CountProcessesNamed(c.asked, proc.path()), c.expected) << c.asked;

  const auto snapshot = platform::TakeProcessSnapshot(proc.path());
  ASSERT_TRUE(snapshot.has_value());
  std::map<std::int64_t, std::string> names;
  for (const auto& entry : *snapshot) names[entry.pid] = entry.name;
  // The map orders the entries by process number, so the order in which the folder is read does
  // not matter. Neither 102 nor "self" may appear.
  EXPECT_EQ(names, (std::map<std::int64_t, std::string>{{100, "fiscaldservidor.exe"},
                                                        {101, "fiscaldservidor.exe"},
                                                        {103, "fiscaldservidor"},
                                                        {104, "fiscald.exe"},
                                                        {105, "fiscaldservidor"}}));
  EXPECT_FALSE(platform::TakeProcessSnapshot(proc.path() / "ausente").has_value());
  // The count is 0 both when nothing matches and when the folder cannot be read; only the snapshot
  // tells the two apart.
  EXPECT_EQ(platform::CountProcessesNamed("fiscald.exe", proc.path() / "ausente"), 0);
}

// The real case: a process of root with a long name, counted by a process of an unprivileged user,
// who may not read root's /proc/PID/exe.
TEST(CountProcessesNamedTest, AnotherUsersLongNamedProcessIsCounted) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to count a process of another user from an unprivileged one";
  TempDir dir;
  const std::string name = "orielOutroUsuario" + UniqueSuffix();
  NamedProcess process(dir, name);
  ASSERT_TRUE(process.running());
  const pid_t counter = fork();
  ASSERT_GE(counter, 0);
  if (counter == 0) {
    // The group goes first: after setuid the process would no longer be allowed to change it. Exit
    // status 100 is kept for a failure here, apart from the expected count of 1.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
    // The count travels back as the exit status. _exit ends the child here, so it does not return
    // into the test and run the destructors and the rest of the suite a second time.
    _exit(platform::CountProcessesNamed(name));
  }
  int status = 0;
  ASSERT_EQ(waitpid(counter, &status, 0), counter);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 100) << "could not become an unprivileged user";
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST(CountProcessesNamedTest, ZombiesAreNotCounted) {
  const std::string name = "orlZmb" + UniqueSuffix();
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Changes the name the kernel keeps for this process, without an exec. Only 15 bytes fit, and
    // "orlZmb" with its suffix has at most 11.
    prctl(PR_SET_NAME, name.c_str());
    char go;
    // The child's own copy of the writing end must go: while it is open, the read below would not
    // see the end of the pipe and the child would not finish.
    close(ready[1]);
    (void)!read(ready[0], &go, 1);  // stays alive until the parent has counted it
    _exit(0);
  }
  close(ready[0]);
  // Polled because the child may not have taken its new name yet.
  EXPECT_TRUE(EsperaAte([&] { return platform::CountProcessesNamed(name) == 1; }, std::chrono::seconds(10)));

  close(ready[1]);  // the child ends and, not yet reaped, becomes a zombie
  siginfo_t info{};
  // WNOWAIT waits for the child's end but leaves it unreaped, so it is certain to be a zombie
  // during the count below. The waitpid after it clears it away.
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
  EXPECT_EQ(platform::CountProcessesNamed(name), 0);
  waitpid(child, nullptr, 0);
}

TEST(CountProcessesNamedTest, TheCallerCountsItself) {
  const auto self = platform::TakeProcessSnapshot();
  ASSERT_TRUE(self.has_value());
  std::string ownName;
  for (const auto& entry : *self)
    if (entry.pid == getpid()) ownName = entry.name;
  ASSERT_FALSE(ownName.empty());
  // At least one, not exactly one: other processes may run under the same name, such as a second
  // run of these tests.
  EXPECT_GE(platform::CountProcessesNamed(ownName), 1);
}

TEST(StartProgramDetachedTest, StartsInItsOwnSessionAndLeavesNoProcessBehind) {
  TempDir dir;
  const std::string name = "orlDet" + UniqueSuffix();
  const auto script = dir / name;
  // Writes one line, with its process number, session, folder and first argument, into the file
  // that the second argument names.
  WriteWholeFile(script, "#!/bin/sh\necho \"$$ $(ps -o sid= -p $$) $PWD $1\" > \"$2\"\n");
  // Adds the right to execute, without which the script could not be started.
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  const auto output = dir / "out.txt";

  const auto result =
      platform::StartProgramDetached(platform::Utf8FromPath(script), {"argumento", platform::Utf8FromPath(output)});
  ASSERT_TRUE(result.started) << result.error;

  // The shell creates the file before echo has written to it, so the wait is for the line end and
  // not for the file to exist.
  ASSERT_TRUE(EsperaAte([&] { return ReadWholeFile(output).ends_with("\n"); }, std::chrono::seconds(10)));
  std::istringstream fields(ReadWholeFile(output));
  pid_t pid = 0, session = 0;
  std::string folder, argument;
  // Reading splits at blanks, so the path of the current folder must hold none.
  fields >> pid >> session >> folder >> argument;
  EXPECT_GT(pid, 0);
  EXPECT_NE(session, getsid(0)) << "the program runs in a session of its own";
  EXPECT_EQ(folder, platform::Utf8FromPath(std::filesystem::current_path()));
  EXPECT_EQ(argument, "argumento");

  // Polled, since the shell may live a moment longer after writing its line.
  EXPECT_TRUE(EsperaAte([&] { return platform::CountProcessesNamed(name) == 0; }, std::chrono::seconds(10)));
}

// Lists the entries of /proc/PID/fd, sorted as text, so "10" comes before "2". With the error
// argument a folder that cannot be opened, as when the process is gone, gives an empty list and no
// exception.
std::vector<std::string> OpenDescriptors(pid_t pid) {
  std::vector<std::string> descriptors;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator(platform::PathFromUtf8("/proc/" + std::to_string(pid) + "/fd"), error))
    descriptors.push_back(platform::Utf8FromPath(entry.path().filename()));
  std::sort(descriptors.begin(), descriptors.end());
  return descriptors;
}

TEST(StartProgramDetachedTest, TheProgramInheritsOnlyTheThreeStandardStreams) {
  TempDir dir;
  // Descriptors of ours that were not opened close-on-exec, as a library might leave them.
  const int file = open((dir / "aberto.txt").c_str(), O_WRONLY | O_CREAT, 0600);
  int pipeEnds[2];
  ASSERT_GE(file, 0);
  // Neither pipe nor the open above asks for close-on-exec, so a plain fork and exec would pass on
  // these three descriptors.
  ASSERT_EQ(pipe(pipeEnds), 0);

  const std::string name = "orlFds" + UniqueSuffix();
  std::filesystem::copy_file("/bin/sleep", dir / name);
  const auto result = platform::StartProgramDetached(platform::Utf8FromPath(dir / name), {"30"});
  // Closed before the assertion, so a failed start does not leave them open for the tests that
  // follow.
  close(file);
  close(pipeEnds[0]);
  close(pipeEnds[1]);
  ASSERT_TRUE(result.started) << result.error;

  pid_t pid = -1;
  // The process number is learned from the snapshot by way of the random name.
  ASSERT_TRUE(EsperaAte(
      [&] {
        for (const auto& entry : platform::TakeProcessSnapshot().value_or(std::vector<platform::ProcessEntry>{}))
          if (entry.name == name) pid = entry.pid;
        return pid > 0;
      },
      std::chrono::seconds(10)));
  // The new name shows a moment before exec has closed the descriptors marked for it.
  std::vector<std::string> descriptors;
  // Each try stores its list, so the last one remains for the comparison below. If the time runs
  // out, that comparison shows which descriptors were left over.
  EsperaAte([&] { return (descriptors = OpenDescriptors(pid)).size() == 3; }, std::chrono::seconds(10));
  // Ends the copy of sleep before the comparison, so it does not run on for its 30 seconds
  // whatever the result.
  kill(pid, SIGKILL);
  EXPECT_EQ(descriptors, (std::vector<std::string>{"0", "1", "2"}));
}

TEST(StartProgramDetachedTest, AProgramThatCannotStartIsReported) {
  const auto result = platform::StartProgramDetached("/nonexistent/fiscald.exe");
  EXPECT_FALSE(result.started);
  // The message must name the path, so that the reader knows which program was meant.
  EXPECT_NE(result.error.find("/nonexistent/fiscald.exe"), std::string::npos);
}

}  // namespace
