/*
 * Checks how a new executable is found in a versions folder and swapped in, and how the running
 * version is recorded in an INI file. TemNovaVersaoLocal reports the folder and compares file
 * dates, then AtualizaVersaoLocal replaces the installed file and keeps a backup; their last
 * argument chooses between the fixed folder and the one a database names. The INI tests compare
 * the global VersaoSistema with the stored value, so their fixture sets that global and puts it
 * back.
 */
#include "PastaVersoesTeste.h"
#include "foundation/Util.GlobalVAR.h"
#include "platform/Platform.Ini.h"
#include "platform/Platform.Paths.h"

namespace {

namespace fs = std::filesystem;

TEST_F(VersionsFolderTest, FixedFolderIsVERSOES_NBesideTheExecutable) {
  // Dates and not contents decide which file is newer; two seconds after the installed one is
  // enough.
  GravaComData(VersoesN() / "Oriel", "versao nova", kInstalado + 2);
  std::string pastaVersoes;
  ASSERT_TRUE(Servico().TemNovaVersaoLocal(platform::Utf8FromPath(Instalado()), pastaVersoes, true));
  EXPECT_EQ(pastaVersoes, platform::Utf8FromPath(pasta.path()) + "/VERSOES_N/");
  EXPECT_TRUE(fs::is_directory(pasta / "VERSOES_OLD"));
  EXPECT_EQ(Conta("DEBUG", "Criando diretório VERSOES_OLD"), 1);
  EXPECT_EQ(Conta("DEBUG",
                  "Resultado da comparação de datas dos executáveis: O executável da rede é mais novo do "
                  "que o executável local. Executável local está desatualizado."),
            1);

  // No site check ran in this test, so the flag is raised by hand to show below that a finished
  // installation clears it.
  Servico().SetTemNovaVersaoDisponivel(true);
  ASSERT_TRUE(Servico().AtualizaVersaoLocal(platform::Utf8FromPath(Instalado()), true));
  EXPECT_EQ(ReadWholeFile(Instalado()), "versao nova");
  EXPECT_EQ(ReadWholeFile(pasta / "VERSOES_OLD" / "OLD-Oriel"), "versao instalada");
  EXPECT_FALSE(fs::exists(VersoesN() / "Oriel"));
  EXPECT_FALSE(Servico().TemNovaVersaoDisponivel());
  EXPECT_EQ(Conta("DEBUG", "Atualização concluída."), 1);
}

// A database that cannot be reached (here no such file; on a machine without the database's client
// no client either) is one error line, and no folder.
TEST_F(VersionsFolderTest, DatabaseErrorIsLoggedAndGivesAnEmptyFolder) {
  WriteWholeFile(pasta / "Caminho.dir", platform::Utf8FromPath(pasta / "nao-existe.fdb") + "\n");
  std::string pastaVersoes;
  EXPECT_FALSE(Servico().TemNovaVersaoLocal(platform::Utf8FromPath(Instalado()), pastaVersoes, false));
  EXPECT_EQ(Conta("ERRO", "Erro ao buscar caminho de novas versões:Ocorreu um erro ao ao tentar comunicar"), 1);
  EXPECT_EQ(Conta("ERRO", "Caminho de versões não informado."), 1);
}

TEST_F(VersionsFolderTest, WithoutAConfiguredDatabaseTheFolderIsEmpty) {
  std::string pastaVersoes;
  // With no Caminho.dir written there is no connection to try, so the lookup error must be absent
  // and just the missing folder is reported.
  EXPECT_FALSE(Servico().TemNovaVersaoLocal(platform::Utf8FromPath(Instalado()), pastaVersoes, false));
  EXPECT_EQ(Conta("ERRO", "Erro ao buscar caminho"), 0);
  EXPECT_EQ(Conta("ERRO", "Caminho de versões não informado."), 1);
}

class VersionRecordTest : public AtualizacaoTeste {
 protected:
  // The old value is saved in the initializer list, which runs before the body overwrites the
  // global. The destructor restores it, so later tests in the same process do not see this
  // version.
  VersionRecordTest() : vVersaoAntes(VersaoSistema) { VersaoSistema = "29.7.0.12"; }
  ~VersionRecordTest() override { VersaoSistema = vVersaoAntes; }
  fs::path Ini() const { return pasta / "Sistema.ini"; }

 private:
  std::string vVersaoAntes;
};

TEST_F(VersionRecordTest, MissingThenWrittenThenCompared) {
  EXPECT_FALSE(Servico().ValidaVersaoSistemaINI(""));
  EXPECT_TRUE(Servico().ValidaVersaoSistemaINI(platform::Utf8FromPath(Ini())));
  EXPECT_EQ(platform::IniFile(Ini()).ReadString("SISTEMA", "VERSAO", ""), "29.7.0.12");

  platform::IniFile(Ini()).WriteString("SISTEMA", "VERSAO", "29.7.0.11");
  EXPECT_TRUE(Servico().ValidaVersaoSistemaINI(platform::Utf8FromPath(Ini())));
  platform::IniFile(Ini()).WriteString("SISTEMA", "VERSAO", "29.7.0.13");
  EXPECT_FALSE(Servico().ValidaVersaoSistemaINI(platform::Utf8FromPath(Ini())));
  EXPECT_EQ(platform::IniFile(Ini()).ReadString("SISTEMA", "VERSAO", ""), "29.7.0.13");
}

TEST_F(VersionRecordTest, AtualizaWritesTheVersionAndFailsOnlyInTheLog) {
  platform::IniFile(Ini()).WriteString("SISTEMA", "VERSAO", "1.0.0.0");
  Servico().AtualizaVersaoSistemaINI(platform::Utf8FromPath(Ini()));
  EXPECT_EQ(platform::IniFile(Ini()).ReadString("SISTEMA", "VERSAO", ""), "29.7.0.12");

  Servico().AtualizaVersaoSistemaINI("");
  // A folder bearing the INI file's name makes the write fail. The count below covers the empty
  // path as well, so just one of the two calls may raise an alert.
  fs::create_directories(pasta / "pasta.ini");
  EXPECT_NO_THROW(Servico().AtualizaVersaoSistemaINI(platform::Utf8FromPath(pasta / "pasta.ini")));
  EXPECT_EQ(Conta("ALERTA", "Não foi possível gravar a versão do sistema em "), 1);
}

}  // namespace
