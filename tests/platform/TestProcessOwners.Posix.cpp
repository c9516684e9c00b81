#include <gtest/gtest.h>

#include <map>
#include <random>

#include "ProcessoDeOutroUsuario.h"
#include "TempDir.h"
#include "platform/Platform.Processes.Posix.h"

namespace {

using platform::UserId;

// A /proc whose processes each have a comm, a stat and a status naming their real user.
class FakeProcWithOwners {
 public:
  void Add(int pid, const std::string& comm, const std::string& uidLine) {
    const auto folder = dir_ / std::to_string(pid);
    std::filesystem::create_directories(folder);
    WriteWholeFile(folder / "comm", comm + "\n");
    WriteWholeFile(folder / "stat", std::to_string(pid) + " (" + comm + ") S 1 1 1 0 -1");
    WriteWholeFile(folder / "status",
                   "Name:\t" + comm + "\nUmask:\t0022\nState:\tS (sleeping)\n" + uidLine + "Gid:\t0\t0\t0\t0\n");
  }
  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  TempDir dir_;
};

TEST(ProcessOwnersTest, OnlyProcessesOfTrustedAccountsCountAsOurs) {
  const UserId us = platform::CurrentUser();
  const UserId stranger = us == 4242 ? 4343 : 4242;
  FakeProcWithOwners proc;
  proc.Add(100, "fiscald.exe", "Uid:\t" + std::to_string(us) + "\t" + std::to_string(us) + "\t0\t0\n");
  proc.Add(101, "fiscald.exe", "Uid:\t0\t0\t0\t0\n");
  // Another account running a program of root's that it may start: the effective user is root's,
  // the real one stays its own.
  proc.Add(102, "fiscald.exe", "Uid:\t" + std::to_string(stranger) + "\t0\t0\t0\n");
  proc.Add(103, "FISCALD.EXE", "Uid:\t" + std::to_string(stranger) + "\t" + std::to_string(stranger) + "\t0\t0\n");
  proc.Add(104, "fiscald.exe", "");  // no owner to be read

  EXPECT_EQ(platform::CountProcessesNamed("fiscald.exe", proc.path()), 5);
  EXPECT_EQ(platform::CountProcessesNamed("fiscald.exe", platform::TrustedUsers(), proc.path()), 2);

  const auto snapshot = platform::TakeProcessSnapshot(proc.path());
  ASSERT_TRUE(snapshot.has_value());
  std::map<std::int64_t, std::optional<UserId>> owners;
  for (const auto& entry : *snapshot) owners[entry.pid] = entry.owner;
  EXPECT_EQ(owners, (std::map<std::int64_t, std::optional<UserId>>{
                        {100, us}, {101, 0}, {102, stranger}, {103, stranger}, {104, std::nullopt}}));
}

// The attack itself: another account's process merely named like the issuer.
TEST(ProcessOwnersTest, AnotherAccountsProcessNamedLikeOursIsNotOurs) {
  if (!ProcessoDeOutroUsuario::Possivel()) GTEST_SKIP() << "needs root, to run a process as another account";
  const std::string name = "fsc" + std::to_string(std::random_device{}() % 100000) + ".exe";
  auto impostor = ProcessoDeOutroUsuario::ComNome(name);
  ASSERT_TRUE(impostor.Pronto()) << "the child could not become nobody";
  EXPECT_EQ(platform::CountProcessesNamed(name), 1);
  EXPECT_EQ(platform::CountProcessesNamed(name, platform::TrustedUsers()), 0);
  EXPECT_EQ(platform::CountProcessesNamed(name, platform::TrustedUsers("nobody")), 1);
}

}  // namespace
