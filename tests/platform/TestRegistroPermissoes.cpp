#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "TempDir.h"
#include "platform/Platform.Registro.h"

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
    const fs::path part = file.string() + suffix;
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

class RegistryStoreLinkTest : public ::testing::TestWithParam<const char*> {};

// A link planted at the store or at one of SQLite's files beside it would make us write the
// store's pages into the link's target.
TEST_P(RegistryStoreLinkTest, ALinkPlantedAtTheStoreIsRefusedAndItsTargetLeftAlone) {
  TempDir dir;
  TempDir elsewhere;
  const fs::path file = dir / "registro.db";
  const fs::path target = elsewhere / "target";
  WriteWholeFile(target, "someone else's\n");
  fs::create_symlink(target, file.string() + GetParam());

  platform::RegistryStore store(file);
  EXPECT_THROW(store.Write("Veltra", "CaminhoBD", Text("/dados/base.fdb")), platform::RegistryError);
  EXPECT_EQ(ReadWholeFile(target), "someone else's\n");
  EXPECT_TRUE(fs::is_symlink(file.string() + GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Files, RegistryStoreLinkTest, ::testing::Values("", "-wal", "-shm"),
                         [](const auto& caso) { return std::string(*caso.param ? caso.param + 1 : "db"); });

}  // namespace
