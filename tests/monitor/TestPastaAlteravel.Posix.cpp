/*
 * Checks, on real files with real permission bits, the alert about places that other accounts may
 * change and the refusal to start such an issuer as root. The fixture builds a folder with
 * acceptable permissions; each test loosens some of them with chmod and then calls the function
 * under test. The start test only has meaning as root and skips itself otherwise.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "LogDoTeste.h"
#include "Oriel.Inicializacao.h"
#include "Oriel.ModoServico.Decisao.h"
#include "TempDir.h"
#include "platform/Platform.Paths.h"

namespace {

// Oriel's folder as an installer leaves it: nothing anyone but its owner may change; the settings
// file may be the group's, as it is not executed.
class WritableFolderTest : public ::testing::Test {
 protected:
  WritableFolderTest() {
    chmod(pasta.path().c_str(), 0755);
    Cria("fiscald.exe", 0755);
    Cria("Oriel", 0755);
    Cria("Oriel.ini", 0664);
  }

  // The permissions are set after the write because those of a new file depend on the umask. The
  // content is a mere placeholder that cannot be run.
  void Cria(const std::string& pNome, mode_t pPermissoes) {
    WriteWholeFile(pasta / pNome, "x");
    chmod((pasta / pNome).c_str(), pPermissoes);
  }

  std::vector<LinhaDoLog> Avisa() {
    AvisaSePastaAlteravel(pasta.path(), log.Arquivo());
    return log.Linhas();
  }

  TempDir pasta;
  LogDoTeste log;
};

TEST_F(WritableFolderTest, NothingOthersMayChangeWritesNothing) { EXPECT_TRUE(Avisa().empty()); }

// 0775 adds the group's write bit and gives "usuários do seu grupo"; 0757 adds the write bit of
// others and gives "qualquer usuário". All three places must share one line, and the settings
// file, group-writable at 0664, must not be named.
TEST_F(WritableFolderTest, EveryPlaceOthersMayChangeIsNamedInOneAlertLine) {
  chmod(pasta.path().c_str(), 0775);
  chmod((pasta / "fiscald.exe").c_str(), 0757);
  chmod((pasta / "Oriel").c_str(), 0775);

  const auto linhas = Avisa();

  ASSERT_EQ(linhas.size(), 1u);
  EXPECT_EQ(linhas[0].Nivel, "ALERTA");
  const std::string& texto = linhas[0].Texto;
  EXPECT_NE(
      texto.find("a pasta " + platform::Utf8FromPath(pasta.path()) + " pode ser alterada por usuários do seu grupo"),
      std::string::npos)
      << texto;
  EXPECT_NE(texto.find("o executável " + platform::Utf8FromPath(pasta / "fiscald.exe") +
                       " pode ser alterado por qualquer usuário"),
            std::string::npos)
      << texto;
  EXPECT_NE(texto.find("o executável " + platform::Utf8FromPath(pasta / "Oriel") +
                       " pode ser alterado por usuários do seu grupo"),
            std::string::npos)
      << texto;
  EXPECT_EQ(texto.find("Oriel.ini"), std::string::npos) << texto;
}

// Oriel run as root starts no issuer from a file another account may replace, as Kindler does.
TEST_F(WritableFolderTest, AsRootAnIssuerTheGroupMayReplaceIsNotStarted) {
  if (geteuid() != 0) GTEST_SKIP() << "the refusal is root's: this test runs as another user";
  // The fixture's placeholder is not a program, so a real one takes its place; otherwise the
  // second start below would fail for another reason.
  std::filesystem::remove(pasta / "fiscald.exe");
  std::filesystem::copy_file("/bin/true", pasta / "fiscald.exe");
  const std::string emissor = platform::Utf8FromPath(pasta / "fiscald.exe");

  ASSERT_EQ(chmod(emissor.c_str(), 0775), 0);
  const platform::StartResult recusado = IniciaEmissorDaPasta(emissor);
  EXPECT_FALSE(recusado.started);
  EXPECT_EQ(recusado.error, "o emissor não foi iniciado como root porque o executável " + emissor +
                                " pode ser alterado por usuários do seu grupo");

  // Only the group's write bit changes between the two attempts, which ties the refusal to it.
  ASSERT_EQ(chmod(emissor.c_str(), 0755), 0);
  const platform::StartResult iniciado = IniciaEmissorDaPasta(emissor);
  EXPECT_TRUE(iniciado.started) << iniciado.error;
}

}  // namespace
