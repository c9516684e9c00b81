// Permission bits are POSIX's: Windows keeps a file's rights in its access list, which the
// installation does not copy.
#include "InstalacaoTeste.h"
#include "platform/Platform.Paths.h"

namespace {

namespace fs = std::filesystem;

TEST_F(InstallationTest, NewCopyTakesTheInstalledPermissionsNotItsOwn) {
  GravaNovo("versao nova", kMomentoDoPacote + 2);
  fs::permissions(Novo(), fs::perms::owner_read | fs::perms::owner_write);

  EXPECT_TRUE(Servico().AtualizaVersaoLocalBaixada(platform::Utf8FromPath(Instalado()), Versoes()));

  EXPECT_EQ(ReadWholeFile(Instalado()), "versao nova");
  EXPECT_EQ(fs::status(Instalado()).permissions(),
            fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

}  // namespace
