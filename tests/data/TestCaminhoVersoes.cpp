#include <gtest/gtest.h>

#include <string>

#include "BancoFirebird.h"
#include "data/Util.CaminhoVersoes.h"

namespace {

struct CasoVersoesCab {
  const char* nome;
  std::vector<std::string> comandos;
  std::string esperado;
};

class VersoesCabTest : public ::testing::TestWithParam<CasoVersoesCab> {};

TEST_P(VersoesCabTest, FolderOnlyWithACompleteTableAndAValidRow) {
  BancoFirebird banco;
  TSQLConnection conexao;
  conexao.SetParam("SQLDialect", "1");
  conexao.SetParam("Database", banco.Arquivo());
  conexao.SetParam("User_Name", "SYSDBA");
  conexao.SetParam("ServerCharSet", "WIN1252");
  for (const auto& comando : GetParam().comandos) conexao.Executa(comando);
  EXPECT_EQ(CaminhoVersoesDoBanco(conexao), GetParam().esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Catalogue, VersoesCabTest,
    ::testing::Values(CasoVersoesCab{"DuasColunasValida",
                                     {"CREATE TABLE VERSOESCAB (CAMINHOVERSOES VARCHAR(200), CAMINHOVALIDO SMALLINT)",
                                      "INSERT INTO VERSOESCAB VALUES ('/rede/versões', 1)"},
                                     "/rede/versões/"},
                      CasoVersoesCab{"JaTerminaComSeparador",
                                     {"CREATE TABLE VERSOESCAB (CAMINHOVERSOES VARCHAR(200), CAMINHOVALIDO SMALLINT)",
                                      "INSERT INTO VERSOESCAB VALUES ('/rede/versoes/', 1)"},
                                     "/rede/versoes/"},
                      CasoVersoesCab{"CaminhoInvalido",
                                     {"CREATE TABLE VERSOESCAB (CAMINHOVERSOES VARCHAR(200), CAMINHOVALIDO SMALLINT)",
                                      "INSERT INTO VERSOESCAB VALUES ('/rede/versoes', 0)"},
                                     ""},
                      CasoVersoesCab{"SoUmaColuna",
                                     {"CREATE TABLE VERSOESCAB (CAMINHOVERSOES VARCHAR(200))",
                                      "INSERT INTO VERSOESCAB VALUES ('/rede/versoes')"},
                                     ""},
                      CasoVersoesCab{"SemLinhas",
                                     {"CREATE TABLE VERSOESCAB (CAMINHOVERSOES VARCHAR(200), CAMINHOVALIDO SMALLINT)"},
                                     ""},
                      CasoVersoesCab{"ColunasEmOutraTabela",
                                     {"CREATE TABLE OUTRA (CAMINHOVERSOES VARCHAR(200), CAMINHOVALIDO SMALLINT)",
                                      "INSERT INTO OUTRA VALUES ('/rede/versoes', 1)"},
                                     ""},
                      CasoVersoesCab{"SemTabela", {}, ""}),
    [](const auto& caso) { return std::string(caso.param.nome); });

TEST(VersoesCab, DatabaseErrorRisesAsEDatabaseError) {
  PastaDeBloqueiosFirebird();
  TSQLConnection conexao;
  conexao.SetParam("Database", (std::filesystem::temp_directory_path() / "nao-existe-oriel.fdb").string());
  EXPECT_THROW(CaminhoVersoesDoBanco(conexao), EDatabaseError);
}

}  // namespace
