/*
 * Checks how bundled resources are written to disk, through the calls that extract a whole set and
 * the single-file step that carries the overwrite flag. Each test works in its own temporary
 * folder and compares bytes, or the exception raised, with what is expected. The printer set
 * leaves an existing file alone, while the single step with overwrite on replaces it.
 */
#include <gtest/gtest.h>

#include "TempDir.h"
#include "update/Service.Recursos.h"
#include "platform/Platform.Paths.h"

namespace {

namespace fs = std::filesystem;

// Five CRLF breaks and no final one: 11 + 7 + 10 + 17 + 14 + 15 = 74 bytes, the size tested below.
const std::string kMp2032Ini = "[Sistema]\r\nLog=0\r\nPath=C:\\\r\nControlePorta=1\r\nSetComando=0\r\nIniciaPortaMS=0";

// Reaches the single-file step, whose overwrite rules the carried file shows.
class RecursosAcessiveis : public TRecursosService {
 public:
  using TRecursosService::ExtraiRecurso;
  using TRecursosService::TRecursosService;
};

class RecursosTest : public ::testing::Test {
 protected:
  TempDir pasta;
  // Built from pasta.path(), so it has to stay declared after pasta: members are initialised in
  // declaration order.
  RecursosAcessiveis recursos{pasta.path()};
};

TEST_F(RecursosTest, PrinterSetWritesTheIniByteForByteIntoAMissingFolder) {
  RecursosAcessiveis emSubpasta(pasta / "app/bin");
  emSubpasta.ExtraiDLLsImpressoras();
  const std::string ini = ReadWholeFile(pasta / "app/bin/mp2032.ini");
  EXPECT_EQ(ini.size(), 74u);
  EXPECT_EQ(ini, kMp2032Ini);
}

TEST_F(RecursosTest, PrinterSetNeverTouchesAFileThatIsThere) {
  WriteWholeFile(pasta / "mp2032.ini", "configuracao do tecnico");
  recursos.ExtraiDLLsImpressoras();
  EXPECT_EQ(ReadWholeFile(pasta / "mp2032.ini"), "configuracao do tecnico");
}

TEST_F(RecursosTest, TlsSetWritesNothingHere) {
  recursos.ExtraiDLLsSSL();
  EXPECT_TRUE(fs::is_empty(pasta.path()));
}

TEST_F(RecursosTest, OverwriteReplacesAReadOnlyFile) {
  const fs::path alvo = pasta / "mp2032.ini";
  // At 88 bytes the old text is longer than the resource's 74, so an overwrite that did not
  // truncate would leave a tail.
  WriteWholeFile(alvo, "antigo e mais longo que o novo conteudo do recurso, bem mais longo mesmo, de verdade, ok");
  fs::permissions(alvo, fs::perms::owner_read | fs::perms::group_read);
  recursos.ExtraiRecurso(platform::Utf8FromPath(alvo), "MP2032INI", "TEXTFILE", true);
  EXPECT_EQ(ReadWholeFile(alvo), kMp2032Ini);
}

TEST_F(RecursosTest, FileThatCannotBeDeletedStaysWithoutAnError) {
  // A non-empty folder under the target name cannot be deleted, as a library in use on Windows.
  const fs::path alvo = pasta / "mp2032.ini";
  fs::create_directories(alvo / "em uso");
  EXPECT_NO_THROW(recursos.ExtraiRecurso(platform::Utf8FromPath(alvo), "MP2032INI", "TEXTFILE", true));
  EXPECT_TRUE(fs::is_directory(alvo / "em uso"));
}

TEST_F(RecursosTest, MissingResourceAndUnwritableFileReachTheCaller) {
  EXPECT_THROW(recursos.ExtraiRecurso(platform::Utf8FromPath(pasta / "libeay32.dll"), "LIBEAY32DLL", "DLLFILE", true),
               EResNotFound);
  // The same name succeeds above as TEXTFILE, so the lookup has to match the type as well as the
  // name.
  EXPECT_THROW(recursos.ExtraiRecurso(platform::Utf8FromPath(pasta / "mp2032.ini"), "MP2032INI", "DLLFILE", false),
               EResNotFound);
  // A regular file stands where the parent folder should be, so the target cannot be created.
  WriteWholeFile(pasta / "arquivo", "não é pasta");
  EXPECT_THROW(
      recursos.ExtraiRecurso(platform::Utf8FromPath(pasta / "arquivo/mp2032.ini"), "MP2032INI", "TEXTFILE", false),
      EFCreateError);
}

}  // namespace
