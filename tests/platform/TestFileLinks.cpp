/*
 * Checks that file writes refuse a symbolic link, and that replacing and creating files give the
 * expected content, permissions and outcome. A table of write calls runs on one fixture: each call
 * gets the path of a planted link and asserts its own form of refusal, then the shared test body
 * confirms that the target and the link are unchanged. The plain tests after it cover the refusal
 * message, the mode of a replaced file and creation that does not overwrite.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "TempDir.h"
#include "platform/Platform.Files.h"
#include "platform/Platform.Ini.h"

namespace {

namespace fs = std::filesystem;

// Each way of writing a file, tried on a link planted where the file should be: the link's
// target keeps its content and the link stays a link.
struct LinkCase {
  const char* name;
  // Makes the write and checks its result itself, because some functions refuse by return value
  // and others by exception.
  std::function<void(const fs::path&)> write;
};

// Makes the test output show the case by name, as the struct holds a function that cannot be
// printed usefully.
void PrintTo(const LinkCase& linkCase, std::ostream* out) { *out << linkCase.name; }

class PlantedLinkTest : public ::testing::TestWithParam<LinkCase> {
 protected:
  PlantedLinkTest() {
    WriteWholeFile(vTarget, "someone else's\n");
    fs::create_symlink(vTarget, vPlanted);
  }

  TempDir vFolder;
  TempDir vElsewhere;
  // Members are initialised in the order they are declared, so the two folders must stay above the
  // paths built from them. The constructor body runs after all four and can use both paths.
  const fs::path vTarget = vElsewhere / "target";
  const fs::path vPlanted = vFolder / "file";
};

TEST_P(PlantedLinkTest, NothingIsWrittenThroughIt) {
  GetParam().write(vPlanted);
  EXPECT_EQ(ReadWholeFile(vTarget), "someone else's\n");
  EXPECT_TRUE(fs::is_symlink(vPlanted));
}

INSTANTIATE_TEST_SUITE_P(
    Writes, PlantedLinkTest,
    ::testing::Values(LinkCase{"Append",
                               [](const fs::path& file) {
                                 EXPECT_EQ(platform::AppendToFile(file, "line\n"),
                                           platform::AppendOutcome::LinkRefused);
                               }},
                      LinkCase{"ReplaceKeepingPermissions",
                               [](const fs::path& file) {
                                 // This overload takes a path where the next case passes
                                 // permissions; here both paths are the planted link.
                                 EXPECT_THROW(platform::ReplaceFileContent(file, "new", file), platform::LinkRefused);
                               }},
                      LinkCase{"ReplaceWithPermissions",
                               [](const fs::path& file) {
                                 EXPECT_THROW(platform::ReplaceFileContent(file, "new", fs::perms::owner_read),
                                              platform::LinkRefused);
                               }},
                      LinkCase{"CreateNew",
                               [](const fs::path& file) {
                                 // A link counts as something already in that place, so creation
                                 // answers AlreadyThere and not with a refusal of its own.
                                 EXPECT_EQ(platform::CreateNewFile(file, "new",
                                                                   fs::perms::owner_read | fs::perms::owner_write),
                                           platform::CreateOutcome::AlreadyThere);
                               }},
                      LinkCase{"Lock",
                               [](const fs::path& file) {
                                 EXPECT_THROW(platform::ExclusiveFileLock::Take(file, true), platform::LinkRefused);
                               }}),
    [](const auto& caso) { return std::string(caso.param.name); });

TEST(FileLinksTest, TheRefusalNamesTheFileInOneLine) {
  const std::string message = platform::LinkRefusedMessage("/var/log/x.txt");
  EXPECT_NE(message.find("/var/log/x.txt"), std::string::npos);
  EXPECT_NE(message.find("link simbólico"), std::string::npos);
  EXPECT_EQ(message.find('\n'), std::string::npos);
}

// The temporary copy is its owner's from the first byte, and the file gets exactly the
// permissions asked for, whatever the process's default for new files.
TEST(FileLinksTest, AReplacedFileHasExactlyThePermissionsAskedFor) {
  TempDir folder;
  // A umask of 0 takes no bits away, so a file created with the usual 0666 would keep them and
  // fail the check for 0600 below. The mask belongs to the whole process, so it is put back right
  // after the call.
  const mode_t before = umask(0);
  platform::ReplaceFileContent(folder / "key.pem", "secret", fs::perms::owner_read | fs::perms::owner_write);
  umask(before);
  EXPECT_EQ(fs::status(folder / "key.pem").permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReadWholeFile(folder / "key.pem"), "secret");
}

TEST(FileLinksTest, CreateNewFileNeverOverwrites) {
  TempDir folder;
  const auto mode = fs::perms::owner_read | fs::perms::owner_write;
  EXPECT_EQ(platform::CreateNewFile(folder / "state.json", "first", mode), platform::CreateOutcome::Created);
  EXPECT_EQ(platform::CreateNewFile(folder / "state.json", "second", mode), platform::CreateOutcome::AlreadyThere);
  EXPECT_EQ(ReadWholeFile(folder / "state.json"), "first");
  // The parent folder is absent: this is reported as Failed by return value, apart from
  // AlreadyThere and without an exception.
  EXPECT_EQ(platform::CreateNewFile(folder / "missing" / "state.json", "x", mode), platform::CreateOutcome::Failed);
}

}  // namespace
