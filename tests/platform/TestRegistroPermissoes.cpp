#include <gtest/gtest.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <filesystem>
#include <string>

#include "TempDir.h"
#include "platform/Platform.Registro.h"
#include "platform/Platform.Paths.h"

namespace {

namespace fs = std::filesystem;

constexpr mode_t kOthers = S_IRWXO;

mode_t ModeOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

platform::RegistryValue Text(const std::string& text) {
  return {platform::RegistryType::String, std::vector<std::uint8_t>(text.begin(), text.end())};
}

// The store holds scrambled database passwords: even a process that gives every new file to
// everyone (umask 000) makes it, its "-wal" and "-shm" and its folder for owner and group only.
TEST(RegistryStorePermissionsTest, ACreatedStoreIsNeverOpenToOthersEvenUnderUmaskZero) {
  TempDir dir;
  const fs::path file = dir / "veltra" / "registro.db";
  const mode_t before = umask(0);
  platform::RegistryStore store(file);
  store.Write("SOFTWARE\\Corvane Informatica\\Veltra", "SenhaBD", Text("scrambled"));
  umask(before);

  EXPECT_EQ(ModeOf(dir / "veltra") & kOthers, 0u) << std::oct << ModeOf(dir / "veltra");
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const fs::path part = platform::PathFromUtf8(platform::Utf8FromPath(file) + suffix);
    ASSERT_TRUE(fs::exists(part)) << part;
    EXPECT_EQ(ModeOf(part) & kOthers, 0u) << part << " " << std::oct << ModeOf(part);
  }
}

TEST(RegistryStorePermissionsTest, AStoreOfOursFoundOpenToOthersIsTightened) {
  TempDir dir;
  const fs::path file = dir / "registro.db";
  platform::RegistryStore store(file);
  store.Write("Veltra", "SenhaBD", Text("scrambled"));
  chmod(file.c_str(), 0644);

  EXPECT_EQ(store.Read("Veltra", "SenhaBD").Status, platform::RegistryStore::ReadStatus::Found);
  EXPECT_EQ(ModeOf(file), 0640u);
}

// Only the store's own files are checked for links: a folder reached through one (a home folder
// moved to another disk) is a legitimate place.
TEST(RegistryStorePermissionsTest, AFolderReachedThroughALinkStillHoldsTheStore) {
  TempDir dir;
  fs::create_directory(dir / "real");
  fs::create_directory_symlink(dir / "real", dir / "config");
  platform::RegistryStore store(dir / "config" / "registro.db");
  store.Write("Veltra", "CaminhoBD", Text("/dados/base.fdb"));
  EXPECT_EQ(store.Read("Veltra", "CaminhoBD").Status, platform::RegistryStore::ReadStatus::Found);
  EXPECT_TRUE(fs::is_regular_file(dir / "real" / "registro.db"));
}

// A store of another owner cannot be tightened by us: it is said once, however often it is read.
TEST(RegistryStorePermissionsTest, AnotherOwnersStoreOpenToOthersIsReportedOnce) {
  if (geteuid() != 0) GTEST_SKIP() << "giving the store to another user needs root";
  TempDir dir;
  const fs::path file = dir / "registro.db";
  platform::RegistryStore(file).Write("Veltra", "SenhaBD", Text("scrambled"));
  const passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const std::string part = platform::Utf8FromPath(file) + suffix;
    ASSERT_EQ(chown(part.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(chmod(part.c_str(), 0644), 0);
  }

  // In a child of its own, whose standard error is a file: the once is per process.
  const fs::path errors = dir / "errors.txt";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int output = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(output, STDERR_FILENO);
    platform::RegistryStore store(file);
    for (int i = 0; i < 3; ++i) store.Read("Veltra", "SenhaBD");
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  const std::string reported = ReadWholeFile(errors);
  EXPECT_NE(reported.find("pode ser lido por outros usuários"), std::string::npos) << reported;
  EXPECT_EQ(std::count(reported.begin(), reported.end(), '\n'), 1) << reported;
  EXPECT_EQ(ModeOf(file), 0644u);
}

class RegistryStoreLinkTest : public ::testing::TestWithParam<const char*> {};

// A link planted at the store or at one of SQLite's files beside it would make us write the
// store's pages into the link's target.
TEST_P(RegistryStoreLinkTest, ALinkPlantedAtTheStoreIsRefusedAndItsTargetLeftAlone) {
  TempDir dir;
  TempDir elsewhere;
  const fs::path file = dir / "registro.db";
  const fs::path target = elsewhere / "target";
  WriteWholeFile(target, "someone else's\n");
  fs::create_symlink(target, platform::PathFromUtf8(platform::Utf8FromPath(file) + GetParam()));

  platform::RegistryStore store(file);
  EXPECT_THROW(store.Write("Veltra", "CaminhoBD", Text("/dados/base.fdb")), platform::RegistryError);
  EXPECT_EQ(ReadWholeFile(target), "someone else's\n");
  EXPECT_TRUE(fs::is_symlink(platform::PathFromUtf8(platform::Utf8FromPath(file) + GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Files, RegistryStoreLinkTest, ::testing::Values("", "-wal", "-shm"),
                         [](const auto& caso) { return std::string(*caso.param ? caso.param + 1 : "db"); });

}  // namespace
