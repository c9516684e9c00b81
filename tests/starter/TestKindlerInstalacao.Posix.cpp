#include <gtest/gtest.h>

#include <filesystem>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TempDir.h"

namespace {

constexpr int kSemNamespace = 77;
constexpr const char* kPastaUnidades = "/etc/systemd/system";

// In a mount namespace of its own: an empty unit folder and a systemctl that refuses everything.
// Ends with Kindler -install's exit code, or kSemNamespace when the machine refuses the namespace.
[[noreturn]] void InstalaComSystemctlRecusando(const std::filesystem::path& pKindler,
                                               const std::filesystem::path& pRecusa) {
  if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount("tmpfs", kPastaUnidades, "tmpfs", 0, "mode=0755") != 0)
    _exit(kSemNamespace);
  for (const char* systemctl : {"/usr/bin/systemctl", "/bin/systemctl"})
    if (access(systemctl, F_OK) == 0 && mount(pRecusa.c_str(), systemctl, nullptr, MS_BIND, nullptr) != 0)
      _exit(kSemNamespace);
  const pid_t kindler = fork();
  if (kindler == 0) {
    execl(pKindler.c_str(), "Kindler", "-install", "-silent", "-user=root", nullptr);
    _exit(126);
  }
  int estado = 0;
  if (waitpid(kindler, &estado, 0) != kindler || !WIFEXITED(estado)) _exit(125);
  // The folder's content is seen only inside this namespace: told through the exit code.
  if (!std::filesystem::is_empty(kPastaUnidades)) _exit(124);
  _exit(WEXITSTATUS(estado));
}

TEST(KindlerInstallTest, ARefusalOfTheServiceManagerLeavesNoUnitBehind) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to install and to mount a unit folder of its own";
  if (!std::filesystem::is_directory(kPastaUnidades)) GTEST_SKIP() << kPastaUnidades << " is missing here";
  TempDir pasta;
  const auto recusa = pasta / "systemctl";
  WriteWholeFile(recusa, "#!/bin/sh\nexit 1\n");
  ASSERT_EQ(chmod(recusa.c_str(), 0755), 0);

  const pid_t filho = fork();
  if (filho == 0) InstalaComSystemctlRecusando(KINDLER_EXE, recusa);
  int estado = 0;
  ASSERT_EQ(waitpid(filho, &estado, 0), filho);
  ASSERT_TRUE(WIFEXITED(estado));
  if (WEXITSTATUS(estado) == kSemNamespace) GTEST_SKIP() << "the machine refuses a mount namespace";
  EXPECT_NE(WEXITSTATUS(estado), 124) << "the unit was left behind";
  EXPECT_EQ(WEXITSTATUS(estado), 1) << "Kindler says the install failed";
}

}  // namespace
