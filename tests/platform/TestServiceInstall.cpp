/*
 * Installs systemd units into a temporary folder and checks their exact text, their permissions
 * and what is refused. Tests build a definition with Starter, varying only the fields they care
 * about, and the fixture's Installed writes it and returns the unit's text. Refusals are checked
 * from both sides: the exception, and the disk left as it was.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/Platform.Files.h"
#include "platform/Platform.ServiceInstall.h"

namespace {

// The defaults make a definition that installs, so a refusal can come only from the argument a
// test changes. The empty account leaves User and Group out of the unit.
platform::ServiceDefinition Starter(std::filesystem::path executable = "/opt/veltra/Kindler",
                                    std::string dependency = "postgresql.service", std::string account = "") {
  return {"VeltraNFCeStarter", "Veltra NFC-e Starter", std::move(executable), std::move(dependency),
          std::move(account)};
}

// The process's default for new files, set for one test and given back after it.
class UmaskFor {
 public:
  // umask sets the new mask and returns the old one, so a single call does both. The mask belongs
  // to the whole process, hence the destructor that puts it back even when a test stops early.
  explicit UmaskFor(mode_t mask) : vBefore(umask(mask)) {}
  ~UmaskFor() { umask(vBefore); }

 private:
  mode_t vBefore;
};

class ServiceInstallTest : public ::testing::Test {
 protected:
  std::filesystem::path Unit() const { return vPlace / "VeltraNFCeStarter.service"; }
  // Also checks that InstallService returns the path of the unit it wrote. It can be called again
  // in one test, and the later unit then takes the place of the earlier.
  std::string Installed(const platform::ServiceDefinition& service) {
    EXPECT_EQ(platform::InstallService(service, vPlace.path()), Unit());
    return ReadWholeFile(Unit());
  }

  TempDir vPlace;
};

TEST_F(ServiceInstallTest, AOneshotUnitThatLeavesWhatItStartedRunningAndWaitsForItsDependency) {
  // Compared as a whole, so an extra or moved line fails. KillMode=process makes systemd end only
  // the main process, and After gives the order while Requires pulls the dependency in.
  EXPECT_EQ(Installed(Starter()),
            "[Unit]\nDescription=Veltra NFC-e Starter\nAfter=postgresql.service\nRequires=postgresql.service\n\n"
            "[Service]\nType=oneshot\nExecStart=\"/opt/veltra/Kindler\"\nKillMode=process\n\n"
            "[Install]\nWantedBy=multi-user.target\n");
}

TEST_F(ServiceInstallTest, ADependencyWithoutTypeIsAService) {
  // A bare name gets ".service" added. A name that has it already is kept as it is, including the
  // "@" of an instance.
  EXPECT_NE(Installed(Starter("/k", "mariadb")).find("After=mariadb.service\nRequires=mariadb.service\n"),
            std::string::npos);
  EXPECT_NE(Installed(Starter("/k", "postgresql@15-main.service")).find("Requires=postgresql@15-main.service\n"),
            std::string::npos);
}

// Without the database's service on the machine the unit waits for nothing rather than never start.
TEST_F(ServiceInstallTest, WithoutADependencyTheUnitNeitherWaitsForNorRequiresAnything) {
  EXPECT_EQ(
      Installed(Starter("/k", "")),
      "[Unit]\nDescription=Veltra NFC-e Starter\n\n[Service]\nType=oneshot\nExecStart=\"/k\"\nKillMode=process\n\n"
      "[Install]\nWantedBy=multi-user.target\n");
}

TEST_F(ServiceInstallTest, APathWithBlanksOrPercentSignsStaysOneWord) {
  // systemd expands "%" in ExecStart, so a literal one is written twice: 50% becomes 50%%. The
  // quotes keep the blank from splitting the path.
  EXPECT_NE(Installed(Starter("/opt/a b/50%/Kindler")).find("ExecStart=\"/opt/a b/50%%/Kindler\"\n"),
            std::string::npos);
}

// What systemd could read otherwise than meant is refused before anything is written.
TEST_F(ServiceInstallTest, NothingCanAddLinesOrEscapesToTheUnit) {
  // Each entry spoils one field: a line break or blank in the dependency, a line break, quote,
  // backslash or tab in the path, a path that is not absolute, and an account with a line break or
  // that does not exist.
  const std::vector<platform::ServiceDefinition> refused{
      Starter("/k", "pg.service\nExecStartPre=/bin/rm"),
      Starter("/k", "pg service"),
      Starter("/opt/x\n[Service]/Kindler"),
      Starter("/opt/\"x\"/Kindler"),
      Starter("/opt/a\\x/Kindler"),
      Starter("/opt/tab\there/Kindler"),
      Starter("Kindler"),
      Starter("/k", "postgresql.service", "root\nExecStartPre=/bin/rm"),
      Starter("/k", "postgresql.service", "no-such-user-on-this-machine"),
  };
  for (const platform::ServiceDefinition& service : refused) {
    EXPECT_THROW(platform::InstallService(service, vPlace.path()), std::invalid_argument)
        << service.executable << " " << service.dependency << " " << service.account;
    // Checked after every entry, because they share one folder and a unit left by one would
    // otherwise be blamed on a later one.
    EXPECT_FALSE(std::filesystem::exists(Unit()));
  }
}

TEST_F(ServiceInstallTest, AnAccountRunsTheServiceAsItsUserAndPrimaryGroup) {
  EXPECT_NE(
      Installed(Starter("/k", "postgresql.service", "root")).find("[Service]\nType=oneshot\nUser=root\nGroup=root\n"),
      std::string::npos);
}

TEST_F(ServiceInstallTest, TheUnitIsReadableByAllAndWritableByItsOwnerWhateverTheUmask) {
  // The expected mode is 0644 under all three masks. Mask 077 would take the read bits of group
  // and others from a new file, so the mode cannot be left to the mask.
  for (const mode_t mask : {mode_t{0}, mode_t{077}, mode_t{022}}) {
    // Declared inside the loop, so the old mask is back before the next round sets its own.
    UmaskFor umaskForTheTest(mask);
    Installed(Starter());
    EXPECT_EQ(std::filesystem::status(Unit()).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read | std::filesystem::perms::others_read)
        << "umask " << mask;
  }
}

TEST_F(ServiceInstallTest, ALinkPlantedAtTheUnitIsRefusedAndItsTargetLeftAlone) {
  TempDir elsewhere;
  const std::filesystem::path target = elsewhere / "passwd";
  WriteWholeFile(target, "root:x:0:0::/root:/bin/bash\n");
  std::filesystem::create_symlink(target, Unit());
  EXPECT_THROW(platform::InstallService(Starter(), vPlace.path()), platform::LinkRefused);
  EXPECT_EQ(ReadWholeFile(target), "root:x:0:0::/root:/bin/bash\n");
  // The link itself must stay as well: refusing means neither following it nor replacing it.
  EXPECT_TRUE(std::filesystem::is_symlink(Unit()));
}

TEST_F(ServiceInstallTest, UninstallRemovesTheUnitAndRefusesWhenThereIsNone) {
  Installed(Starter());
  EXPECT_EQ(platform::UninstallService("VeltraNFCeStarter", vPlace.path()), Unit());
  EXPECT_FALSE(std::filesystem::exists(Unit()));
  // Caught by hand instead of with EXPECT_THROW because the message is checked too. FAIL covers
  // the case where the second removal throws nothing.
  try {
    platform::UninstallService("VeltraNFCeStarter", vPlace.path());
    FAIL() << "nothing thrown";
  } catch (const platform::ServiceInstallError& error) {
    EXPECT_NE(std::string(error.what()).find("não está instalado"), std::string::npos) << error.what();
  }
}

}  // namespace
