#include <chrono>

#include "AtualizacaoTeste.h"
#include "BancoFirebird.h"
#include "PastaRegistro.h"
#include "data/Util.Conexao.h"
#include "foundation/Util.GlobalVAR.h"
#include "platform/Platform.Ini.h"
#include "platform/Platform.Paths.h"

namespace {

namespace fs = std::filesystem;

constexpr std::time_t kInstalado = 1'760'000'000;

void GravaComData(const fs::path& arquivo, const std::string& conteudo, std::time_t data) {
  fs::create_directories(arquivo.parent_path());
  WriteWholeFile(arquivo, conteudo);
  platform::SetFileModificationTime(arquivo, std::chrono::system_clock::from_time_t(data));
}

// An update service whose company database is a fresh embedded one, named by Caminho.dir in the
// test's folder.
class VersionsFolderTest : public AtualizacaoTeste {
 protected:
  VersionsFolderTest() : conexao(log, pasta.path().string(), TImplantacao::Banco{"SYSDBA", "x"}, relogio) {
    WriteWholeFile(pasta / "Caminho.dir", banco.Arquivo() + "\n");
    Servico().SetConexao(conexao);
    GravaComData(Instalado(), "versao instalada", kInstalado);
  }

  void Executa(const std::string& sql) { conexao.getConn()->Executa(sql); }
  void CadastraPasta(const fs::path& pastaRede, int valido) {
    Executa("CREATE TABLE VERSOESCAB (CAMINHOVERSOES VARCHAR(250), CAMINHOVALIDO SMALLINT)");
    Executa("INSERT INTO VERSOESCAB VALUES ('" + pastaRede.string() + "', " + std::to_string(valido) + ")");
  }

  fs::path Instalado() const { return pasta / "Oriel"; }
  fs::path Rede() const { return pasta / "rede" / "versões"; }

  PastaRegistro registro;
  BancoFirebird banco;
  TConexao conexao;
};

TEST_F(VersionsFolderTest, FixedFolderIsVERSOES_NBesideTheExecutable) {
  GravaComData(VersoesN() / "Oriel", "versao nova", kInstalado + 2);
  std::string pastaVersoes;
  ASSERT_TRUE(Servico().TemNovaVersaoLocal(Instalado().string(), pastaVersoes, true));
  EXPECT_EQ(pastaVersoes, pasta.path().string() + "/VERSOES_N/");
  EXPECT_TRUE(fs::is_directory(pasta / "VERSOES_OLD"));
  EXPECT_EQ(Conta("DEBUG", "Criando diretório VERSOES_OLD"), 1);
  EXPECT_EQ(Conta("DEBUG",
                  "Resultado da comparação de datas dos executáveis: O executável da rede é mais novo do "
                  "que o executável local. Executável local está desatualizado."),
            1);

  Servico().SetTemNovaVersaoDisponivel(true);
  ASSERT_TRUE(Servico().AtualizaVersaoLocal(Instalado().string(), true));
  EXPECT_EQ(ReadWholeFile(Instalado()), "versao nova");
  EXPECT_EQ(ReadWholeFile(pasta / "VERSOES_OLD" / "OLD-Oriel"), "versao instalada");
  EXPECT_FALSE(fs::exists(VersoesN() / "Oriel"));
  EXPECT_FALSE(Servico().TemNovaVersaoDisponivel());
  EXPECT_EQ(Conta("DEBUG", "Atualização concluída."), 1);
}

TEST_F(VersionsFolderTest, InstallsFromTheFolderTheDatabaseNames) {
  CadastraPasta(Rede(), 1);
  GravaComData(Rede() / "Oriel", "versao da rede", kInstalado + 60);
  std::string pastaVersoes;
  ASSERT_TRUE(Servico().TemNovaVersaoLocal(Instalado().string(), pastaVersoes, false));
  EXPECT_EQ(pastaVersoes, Rede().string() + "/");

  Servico().SetTemNovaVersaoBaixada(true);
  ASSERT_TRUE(Servico().AtualizaVersaoLocal(Instalado().string(), false));
  EXPECT_EQ(ReadWholeFile(Instalado()), "versao da rede");
  EXPECT_FALSE(fs::exists(Rede() / "Oriel"));
  EXPECT_EQ(ReadWholeFile(pasta / "VERSOES_OLD" / "OLD-Oriel"), "versao instalada");
  EXPECT_FALSE(Servico().TemNovaVersaoBaixada());
}

struct CasoCatalogo {
  const char* nome;
  std::vector<std::string> comandos;
};

class CatalogueTest : public VersionsFolderTest, public ::testing::WithParamInterface<CasoCatalogo> {};

TEST_P(CatalogueTest, WithoutAValidFolderNothingIsInstalled) {
  GravaComData(Rede() / "Oriel", "versao da rede", kInstalado + 60);
  for (std::string comando : GetParam().comandos) {
    const auto marca = comando.find("{REDE}");
    if (marca != std::string::npos) comando.replace(marca, 6, Rede().string());
    Executa(comando);
  }
  std::string pastaVersoes = "antes";
  EXPECT_FALSE(Servico().TemNovaVersaoLocal(Instalado().string(), pastaVersoes, false));
  EXPECT_EQ(pastaVersoes, "");
  EXPECT_EQ(Conta("ERRO", "Caminho de versões não informado."), 1);
  EXPECT_FALSE(Servico().AtualizaVersaoLocal(Instalado().string(), false));
  EXPECT_EQ(ReadWholeFile(Instalado()), "versao instalada");
  EXPECT_EQ(Conta("DEBUG", "Processo de atualização não será realizado."), 1);
}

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

TEST_F(VersionsFolderTest, ExecutableMissingOnTheNetwork) {
  CadastraPasta(Rede(), 1);
  fs::create_directories(Rede());
  std::string pastaVersoes;
  EXPECT_FALSE(Servico().TemNovaVersaoLocal(Instalado().string(), pastaVersoes, false));
  EXPECT_EQ(Conta("DEBUG", "Executável da rede: " + Rede().string() + "/Oriel. Não foi encontrado."), 1);
}

TEST_F(VersionsFolderTest, NewerLocalCopyInstallsNothing) {
  CadastraPasta(Rede(), 1);
  GravaComData(Rede() / "Oriel", "versao antiga da rede", kInstalado - 60);
  EXPECT_FALSE(Servico().AtualizaVersaoLocal(Instalado().string(), false));
  EXPECT_EQ(ReadWholeFile(Instalado()), "versao instalada");
  EXPECT_EQ(Conta("DEBUG",
                  "Resultado da comparação de datas dos executáveis: O executável local é mais novo do que "
                  "o executável da rede. Executável local já está atualizado."),
            1);
}

TEST_F(VersionsFolderTest, DatabaseErrorIsLoggedAndGivesAnEmptyFolder) {
  WriteWholeFile(pasta / "Caminho.dir", (pasta / "nao-existe.fdb").string() + "\n");
  std::string pastaVersoes;
  EXPECT_FALSE(Servico().TemNovaVersaoLocal(Instalado().string(), pastaVersoes, false));
  EXPECT_EQ(Conta("ERRO", "Erro ao buscar caminho de novas versões:Ocorreu um erro ao ao tentar comunicar"), 1);
  EXPECT_EQ(Conta("ERRO", "Caminho de versões não informado."), 1);
}

TEST_F(VersionsFolderTest, WithoutAConfiguredDatabaseTheFolderIsEmpty) {
  fs::remove(pasta / "Caminho.dir");
  std::string pastaVersoes;
  EXPECT_FALSE(Servico().TemNovaVersaoLocal(Instalado().string(), pastaVersoes, false));
  EXPECT_EQ(Conta("ERRO", "Erro ao buscar caminho"), 0);
  EXPECT_EQ(Conta("ERRO", "Caminho de versões não informado."), 1);
}

class VersionRecordTest : public AtualizacaoTeste {
 protected:
  VersionRecordTest() : vVersaoAntes(VersaoSistema) { VersaoSistema = "29.7.0.12"; }
  ~VersionRecordTest() override { VersaoSistema = vVersaoAntes; }
  fs::path Ini() const { return pasta / "Sistema.ini"; }

 private:
  std::string vVersaoAntes;
};

TEST_F(VersionRecordTest, MissingThenWrittenThenCompared) {
  EXPECT_FALSE(Servico().ValidaVersaoSistemaINI(""));
  EXPECT_TRUE(Servico().ValidaVersaoSistemaINI(Ini().string()));
  EXPECT_EQ(platform::IniFile(Ini()).ReadString("SISTEMA", "VERSAO", ""), "29.7.0.12");

  platform::IniFile(Ini()).WriteString("SISTEMA", "VERSAO", "29.7.0.11");
  EXPECT_TRUE(Servico().ValidaVersaoSistemaINI(Ini().string()));
  platform::IniFile(Ini()).WriteString("SISTEMA", "VERSAO", "29.7.0.13");
  EXPECT_FALSE(Servico().ValidaVersaoSistemaINI(Ini().string()));
  EXPECT_EQ(platform::IniFile(Ini()).ReadString("SISTEMA", "VERSAO", ""), "29.7.0.13");
}

TEST_F(VersionRecordTest, AtualizaWritesTheVersionAndFailsOnlyInTheLog) {
  platform::IniFile(Ini()).WriteString("SISTEMA", "VERSAO", "1.0.0.0");
  Servico().AtualizaVersaoSistemaINI(Ini().string());
  EXPECT_EQ(platform::IniFile(Ini()).ReadString("SISTEMA", "VERSAO", ""), "29.7.0.12");

  Servico().AtualizaVersaoSistemaINI("");
  fs::create_directories(pasta / "pasta.ini");
  EXPECT_NO_THROW(Servico().AtualizaVersaoSistemaINI((pasta / "pasta.ini").string()));
  EXPECT_EQ(Conta("ALERTA", "Não foi possível gravar a versão do sistema em "), 1);
}

}  // namespace
