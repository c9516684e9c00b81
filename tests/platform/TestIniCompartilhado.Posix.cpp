#include <gtest/gtest.h>

#include <filesystem>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TempDir.h"
#include "platform/Platform.Ini.h"

namespace {

constexpr uid_t kServiceAccount = 65534;  // owns the folder and the settings file
constexpr gid_t kOperatorsGroup = 65530;  // the file's group: operators may write it
constexpr uid_t kOperator = 65531;

// The service install's settings: the folder is the service account's alone, the settings file
// is writable by the operators' group. An operator changes a setting in place, since no new file
// can be made in the folder, and the file keeps its owner, group and permissions.
TEST(SharedIniFileTest, AnOperatorWritesTheGroupsSettingsInAFolderItCannotWrite) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to act as the service account and as an operator";
  TempDir dir;
  const auto pasta = dir / "nfce";
  const auto arquivo = pasta / "Oriel.ini";
  std::filesystem::create_directories(pasta);
  WriteWholeFile(arquivo, "[CONFIG]\nENDERECOAPI=http://localhost:8080/nfceapi\nGERARLOG=0\n");
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(pasta.c_str(), 0755), 0);
  ASSERT_EQ(chmod(arquivo.c_str(), 0664), 0);
  ASSERT_EQ(lchown(pasta.c_str(), kServiceAccount, kServiceAccount), 0);
  ASSERT_EQ(lchown(arquivo.c_str(), kServiceAccount, kOperatorsGroup), 0);

  const pid_t filho = fork();
  if (filho == 0) {
    const gid_t grupos[] = {kOperatorsGroup};
    if (setgroups(1, grupos) != 0 || setgid(kOperator) != 0 || setuid(kOperator) != 0) _exit(2);
    try {
      platform::IniFile(arquivo).WriteString("CONFIG", "GERARLOG", "1");
    } catch (...) {
      _exit(3);
    }
    _exit(0);
  }
  int estado = 0;
  ASSERT_EQ(waitpid(filho, &estado, 0), filho);
  EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << "exit " << WEXITSTATUS(estado);

  EXPECT_EQ(platform::IniFile(arquivo).ReadString("CONFIG", "GERARLOG", ""), "1");
  EXPECT_EQ(platform::IniFile(arquivo).ReadString("CONFIG", "ENDERECOAPI", ""), "http://localhost:8080/nfceapi");
  struct stat depois {};
  ASSERT_EQ(lstat(arquivo.c_str(), &depois), 0);
  EXPECT_EQ(depois.st_uid, kServiceAccount);
  EXPECT_EQ(depois.st_gid, kOperatorsGroup);
  EXPECT_EQ(depois.st_mode & 07777, 0664u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta), std::filesystem::directory_iterator()), 1)
      << "nothing left beside it";
}

}  // namespace
