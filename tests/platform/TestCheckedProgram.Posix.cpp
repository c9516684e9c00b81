/*
 * Checks which place a program check names as changeable by accounts other than root. Each case
 * sets modes and an owner on a small folder tree with a program file in it, asks for the first
 * changeable place and compares its path and kind with the expectation. These cases need root,
 * since some give a folder to another account; a last test needs no privilege and checks that a
 * symbolic link is not started.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "TempDir.h"
#include "platform/Platform.CheckedProgram.h"
#include "platform/Platform.Paths.h"

namespace {

// An account other than root; chown takes the bare number, so no such user need be registered.
constexpr uid_t kNobody = 65534;

struct CasoPasta {
  const char* nome;
  mode_t acima;  // the folder above the program's
  uid_t donoAcima;
  mode_t pasta;  // the program's folder
  mode_t programa;
  const char* alteravel;  // the place named, relative to the folder above ("." for itself); empty for none
};

void PrintTo(const CasoPasta& caso, std::ostream* saida) { *saida << caso.nome; }

class CheckedProgramTest : public ::testing::TestWithParam<CasoPasta> {};

// What is examined is the folder that was opened and every folder above it, then the program.
TEST_P(CheckedProgramTest, NamesTheFirstPlaceSomeoneElseMayChange) {
  if (geteuid() != 0) GTEST_SKIP() << "what only the administrator may change is root's to arrange";
  const CasoPasta& caso = GetParam();
  TempDir base;
  // The base folder lies above the examined ones too, so its mode is fixed to keep it from being
  // the place named.
  ASSERT_EQ(chmod(base.path().c_str(), 0755), 0);
  const auto acima = base / "acima";
  const auto pasta = acima / "nfce";
  std::filesystem::create_directories(pasta);
  WriteWholeFile(pasta / "fiscald.exe", "x");
  ASSERT_EQ(chmod((pasta / "fiscald.exe").c_str(), caso.programa), 0);
  ASSERT_EQ(chmod(pasta.c_str(), caso.pasta), 0);
  ASSERT_EQ(chmod(acima.c_str(), caso.acima), 0);
  ASSERT_EQ(chown(acima.c_str(), caso.donoAcima, 0), 0);

  const platform::CheckedProgram programa(platform::Utf8FromPath(pasta) + "/", "fiscald.exe");
  const std::optional<platform::ChangeableBy> alteravel = programa.ChangeableByOthers();

  EXPECT_EQ(programa.Path(), pasta / "fiscald.exe");
  if (std::string(caso.alteravel).empty()) {
    EXPECT_FALSE(alteravel) << alteravel->path;
  } else {
    ASSERT_TRUE(alteravel);
    EXPECT_EQ(alteravel->path, std::string(caso.alteravel) == "." ? acima : acima / caso.alteravel);
    EXPECT_EQ(alteravel->folder, alteravel->path != pasta / "fiscald.exe");
  }
}

// The sticky bit stops users from removing or renaming entries they don't own, so 01777 is
// accepted on root's folder above. It is not enough on the program's own folder, where anyone
// could still add files, nor when another account owns the folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckedProgramTest,
    ::testing::Values(CasoPasta{"OnlyRootsAllTheWay", 0755, 0, 0755, 0755, ""},
                      CasoPasta{"StickyFolderAboveOfRoot", 01777, 0, 0755, 0755, ""},
                      CasoPasta{"FolderAboveEveryoneWrites", 0777, 0, 0755, 0755, "."},
                      CasoPasta{"FolderAboveOfAnotherAccount", 0755, kNobody, 0755, 0755, "."},
                      CasoPasta{"StickyFolderAboveOfAnotherAccount", 01777, kNobody, 0755, 0755, "."},
                      CasoPasta{"StickyProgramsFolderEveryoneWrites", 0755, 0, 01777, 0755, "nfce"},
                      CasoPasta{"ProgramTheGroupWrites", 0755, 0, 0755, 0775, "nfce/fiscald.exe"}),
    [](const auto& caso) { return std::string(caso.param.nome); });

TEST(CheckedProgramStartTest, ALinkInThePlaceOfTheProgramIsNotStarted) {
  TempDir pasta;
  // The link leads to a real program, so the refusal cannot be put down to a missing file.
  std::filesystem::create_symlink("/bin/true", pasta / "fiscald.exe");
  const platform::StartResult resultado = platform::CheckedProgram(pasta.path(), "fiscald.exe").StartDetached();
  EXPECT_FALSE(resultado.started);
  EXPECT_EQ(resultado.pid, 0);
}

}  // namespace
