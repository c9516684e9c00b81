/*
 * Runs the search and the installation against a real embedded Firebird database that names the
 * network folder. The fixture writes the database's path to Caminho.dir, each test fills the
 * VERSOESCAB table or leaves it out, and the service then looks the folder up and compares the
 * dates of the two executables. Without a usable row, or with an older or missing network file,
 * the installed executable must stay as it is.
 */
#include "BancoFirebird.h"
#include "PastaVersoesTeste.h"
#include "platform/Platform.Paths.h"

namespace {

namespace fs = std::filesystem;

// The versions folder as the company database catalogues it: a fresh embedded database, named by
// Caminho.dir in the test's folder.
class CataloguedFolderTest : public VersionsFolderTest {
 protected:
  // banco is a member, so it is already constructed when the body runs and its file path can be
  // written for the service to read.
  CataloguedFolderTest() { WriteWholeFile(pasta / "Caminho.dir", banco.Arquivo() + "\n"); }

  void Executa(const std::string& sql) { conexao.getConn()->Executa(sql); }
  void CadastraPasta(const fs::path& pastaRede, int valido) {
    // The table is created along with its row, so a test can call this once; a second call would
    // fail on a table that already exists.
    Executa("CREATE TABLE VERSOESCAB (CAMINHOVERSOES VARCHAR(250), CAMINHOVALIDO SMALLINT)");
    Executa("INSERT INTO VERSOESCAB VALUES ('" + platform::Utf8FromPath(pastaRede) + "', " + std::to_string(valido) +
            ")");
  }

  BancoFirebird banco;
};

TEST_F(CataloguedFolderTest, InstallsFromTheFolderTheDatabaseNames) {
  CadastraPasta(Rede(), 1);
  GravaComData(Rede() / "Oriel", "versao da rede", kInstalado + 60);
  std::string pastaVersoes;
  ASSERT_TRUE(Servico().TemNovaVersaoLocal(platform::Utf8FromPath(Instalado()), pastaVersoes, false));
  // The folder comes back with a slash at its end, although the row holds it without one.
  EXPECT_EQ(pastaVersoes, platform::Utf8FromPath(Rede()) + "/");

  Servico().SetTemNovaVersaoBaixada(true);
  ASSERT_TRUE(Servico().AtualizaVersaoLocal(platform::Utf8FromPath(Instalado()), false));
  EXPECT_EQ(ReadWholeFile(Instalado()), "versao da rede");
  // Installing takes the executable out of the network folder, so the same file is not there to be
  // installed again.
  EXPECT_FALSE(fs::exists(Rede() / "Oriel"));
  EXPECT_EQ(ReadWholeFile(pasta / "VERSOES_OLD" / "OLD-Oriel"), "versao instalada");
  EXPECT_FALSE(Servico().TemNovaVersaoBaixada());
}

struct CasoCatalogo {
  const char* nome;
  // Statements are run in order before the search. "{REDE}" stands for the network folder, since
  // these values are built before any test has a folder of its own.
  std::vector<std::string> comandos;
};

void PrintTo(const CasoCatalogo& caso, std::ostream* saida) { *saida << caso.nome; }

class CatalogueTest : public CataloguedFolderTest, public ::testing::WithParamInterface<CasoCatalogo> {};

TEST_P(CatalogueTest, WithoutAValidFolderNothingIsInstalled) {
  // A newer executable does lie in the network folder, so the catalogue alone can be the reason
  // that nothing is installed.
  GravaComData(Rede() / "Oriel", "versao da rede", kInstalado + 60);
  // The loop copies each statement because the marker is replaced in place and the parameter is
  // constant. The 6 is the length of "{REDE}".
  for (std::string comando : GetParam().comandos) {
    const auto marca = comando.find("{REDE}");
    if (marca != std::string::npos) comando.replace(marca, 6, platform::Utf8FromPath(Rede()));
    Executa(comando);
  }
  // A non-empty start value proves that the search clears its output when it fails, instead of
  // leaving what the caller had.
  std::string pastaVersoes = "antes";
  EXPECT_FALSE(Servico().TemNovaVersaoLocal(platform::Utf8FromPath(Instalado()), pastaVersoes, false));
  EXPECT_EQ(pastaVersoes, "");
  EXPECT_EQ(Conta("ERRO", "Caminho de versões não informado."), 1);
  EXPECT_FALSE(Servico().AtualizaVersaoLocal(platform::Utf8FromPath(Instalado()), false));
  EXPECT_EQ(ReadWholeFile(Instalado()), "versao instalada");
  EXPECT_EQ(Conta("DEBUG", "Processo de atualização não será realizado."), 1);
}

// The folder is unusable for three different reasons: a row marked 0, a table without the validity
// column and no table at all. The last two make the query itself impossible, yet must end like the
// first.
INSTANTIATE_TEST_SUITE_P(
    VersoesCab, CatalogueTest,
    ::testing::Values(CasoCatalogo{"CaminhoValidoZero",
                                   {"CREATE TABLE VERSOESCAB (CAMINHOVERSOES VARCHAR(250), CAMINHOVALIDO SMALLINT)",
                                    "INSERT INTO VERSOESCAB VALUES ('{REDE}', 0)"}},
                      CasoCatalogo{"SoUmaColuna",
                                   {"CREATE TABLE VERSOESCAB (CAMINHOVERSOES VARCHAR(250))",
                                    "INSERT INTO VERSOESCAB VALUES ('{REDE}')"}},
                      CasoCatalogo{"SemTabela", {}}),
    [](const auto& caso) { return std::string(caso.param.nome); });

TEST_F(CataloguedFolderTest, ExecutableMissingOnTheNetwork) {
  CadastraPasta(Rede(), 1);
  // The folder exists but is empty, so the test reaches the missing executable and not a missing
  // folder.
  fs::create_directories(Rede());
  std::string pastaVersoes;
  EXPECT_FALSE(Servico().TemNovaVersaoLocal(platform::Utf8FromPath(Instalado()), pastaVersoes, false));
  EXPECT_EQ(Conta("DEBUG", "Executável da rede: " + platform::Utf8FromPath(Rede()) + "/Oriel. Não foi encontrado."), 1);
}

TEST_F(CataloguedFolderTest, NewerLocalCopyInstallsNothing) {
  CadastraPasta(Rede(), 1);
  GravaComData(Rede() / "Oriel", "versao antiga da rede", kInstalado - 60);
  // AtualizaVersaoLocal is called without a search before it, so it has to compare the dates by
  // itself: the network file is 60 seconds older and must not replace the installed one.
  EXPECT_FALSE(Servico().AtualizaVersaoLocal(platform::Utf8FromPath(Instalado()), false));
  EXPECT_EQ(ReadWholeFile(Instalado()), "versao instalada");
  EXPECT_EQ(Conta("DEBUG",
                  "Resultado da comparação de datas dos executáveis: O executável local é mais novo do que "
                  "o executável da rede. Executável local já está atualizado."),
            1);
}

}  // namespace
