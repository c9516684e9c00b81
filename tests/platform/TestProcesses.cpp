#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/Platform.Processes.h"
#include "platform/Platform.Shell.h"
#include "TempDir.h"

extern char** environ;

namespace {

std::string UniqueSuffix() { return std::to_string(std::random_device{}() % 100000); }

// A copy of `sleep` under the given file name, so the process runs under that name.
class NamedProcess {
 public:
  NamedProcess(const TempDir& dir, const std::string& name) {
    const auto exe = dir / name;
    std::filesystem::copy_file("/bin/sleep", exe);
    char* argv[] = {const_cast<char*>(name.c_str()), const_cast<char*>("30"), nullptr};
    if (posix_spawn(&pid_, exe.c_str(), nullptr, nullptr, argv, environ) != 0) pid_ = -1;
    WaitUntilNamed(name);
  }
  ~NamedProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool running() const { return pid_ > 0; }

 private:
  // Right after the spawn the child may still carry our name until its exec completes.
  void WaitUntilNamed(const std::string& name) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      const auto snapshot = platform::TakeProcessSnapshot();
      for (const auto& entry : snapshot.value_or(std::vector<platform::ProcessEntry>{}))
        if (entry.pid == pid_ && entry.name == name) return;
      std::this_thread::yield();
    }
  }
  pid_t pid_ = -1;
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
  const Case cases[] = {
      {name, 1},
      {platform::AsciiUpper(name), 1},
      {"ORLTST" + name.substr(6), 1},
      {name.substr(0, name.size() - 1), 0},  // no partial match
      {name + "x", 0},
      {(dir / name).string(), 0},  // a folder never matches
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
  EXPECT_EQ(platform::CountProcessesNamed(name.substr(0, 15)), 0);
  EXPECT_EQ(platform::CountProcessesNamed(name.substr(0, 16)), 0);
}

TEST(CountProcessesNamedTest, ZombiesAreNotCounted) {
  const std::string name = "orlZmb" + UniqueSuffix();
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    prctl(PR_SET_NAME, name.c_str());
    char go;
    close(ready[1]);
    (void)!read(ready[0], &go, 1);  // stays alive until the parent has counted it
    _exit(0);
  }
  close(ready[0]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (platform::CountProcessesNamed(name) != 1 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  EXPECT_EQ(platform::CountProcessesNamed(name), 1);

  close(ready[1]);  // the child ends and, not yet reaped, becomes a zombie
  siginfo_t info{};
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
  EXPECT_GE(platform::CountProcessesNamed(ownName), 1);
}

TEST(StartProgramDetachedTest, StartsInItsOwnSessionAndLeavesNoProcessBehind) {
  TempDir dir;
  const std::string name = "orlDet" + UniqueSuffix();
  const auto script = dir / name;
  WriteWholeFile(script, "#!/bin/sh\necho \"$$ $(ps -o sid= -p $$) $PWD $1\" > \"$2\"\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  const auto output = dir / "out.txt";

  const auto result = platform::StartProgramDetached(script.string(), {"argumento", output.string()});
  ASSERT_TRUE(result.started) << result.error;

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (ReadWholeFile(output).find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  std::istringstream fields(ReadWholeFile(output));
  pid_t pid = 0, session = 0;
  std::string folder, argument;
  fields >> pid >> session >> folder >> argument;
  EXPECT_GT(pid, 0);
  EXPECT_NE(session, getsid(0)) << "the program runs in a session of its own";
  EXPECT_EQ(folder, std::filesystem::current_path().string());
  EXPECT_EQ(argument, "argumento");

  while (platform::CountProcessesNamed(name) != 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  EXPECT_EQ(platform::CountProcessesNamed(name), 0);
}

TEST(StartProgramDetachedTest, AProgramThatCannotStartIsReported) {
  const auto result = platform::StartProgramDetached("/nonexistent/fiscald.exe");
  EXPECT_FALSE(result.started);
  EXPECT_NE(result.error.find("/nonexistent/fiscald.exe"), std::string::npos);
}

}  // namespace
