/*
 * Checks how the versions folder is read from the VERSOESCAB table of a real Firebird database.
 * Each case runs its own SQL commands on a new database and compares the folder found. A missing
 * table, column or row, or a row marked invalid, gives an empty string, while a database that
 * cannot be opened raises an error.
 */
#include <gtest/gtest.h>

#include <string>

#include "BancoFirebird.h"
#include "data/Util.CaminhoVersoes.h"
#include "platform/Platform.Paths.h"

namespace {

struct CasoVersoesCab {
  const char* nome;
  std::vector<std::string> comandos;
  std::string esperado;
};

void PrintTo(const CasoVersoesCab& caso, std::ostream* saida) { *saida << caso.nome; }

class VersoesCabTest : public ::testing::TestWithParam<CasoVersoesCab> {};

TEST_P(VersoesCabTest, FolderOnlyWithACompleteTableAndAValidRow) {
  // Declared before the connection, so it is destroyed after it.
  BancoFirebird banco;
  TSQLConnection conexao;
  conexao.SetParam("SQLDialect", "1");
  conexao.SetParam("Database", banco.Arquivo());
  conexao.SetParam("User_Name", "SYSDBA");
  conexao.SetParam("ServerCharSet", "WIN1252");
  // The order matters, as the table must exist before its row. For NoTable the loop runs nothing,
  // so the function receives a connection on which no statement has run.
  for (const auto& comando : GetParam().comandos) conexao.Executa(comando);
  EXPECT_EQ(CaminhoVersoesDoBanco(conexao), GetParam().esperado);
}

// A folder comes back with exactly one final separator: '/rede/versões' gains one and
// '/rede/versoes/' keeps its own. ColumnsInAnotherTable shows that the two column names count only
// when they belong to VERSOESCAB.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, VersoesCabTest,
    ::testing::Values(
        CasoVersoesCab{"TwoColumnsAndAValidRow",
                       {"CREATE TABLE VERSOESCAB (CAMINHOVERSOES VARCHAR(200), CAMINHOVALIDO SMALLINT)",
                        "INSERT INTO VERSOESCAB VALUES ('/rede/versões', 1)"},
                       "/rede/versões/"},
        CasoVersoesCab{"AlreadyEndsWithASeparator",
                       {"CREATE TABLE VERSOESCAB (CAMINHOVERSOES VARCHAR(200), CAMINHOVALIDO SMALLINT)",
                        "INSERT INTO VERSOESCAB VALUES ('/rede/versoes/', 1)"},
                       "/rede/versoes/"},
        CasoVersoesCab{"RowMarkedInvalid",
                       {"CREATE TABLE VERSOESCAB (CAMINHOVERSOES VARCHAR(200), CAMINHOVALIDO SMALLINT)",
                        "INSERT INTO VERSOESCAB VALUES ('/rede/versoes', 0)"},
                       ""},
        CasoVersoesCab{"OnlyOneColumn",
                       {"CREATE TABLE VERSOESCAB (CAMINHOVERSOES VARCHAR(200))",
                        "INSERT INTO VERSOESCAB VALUES ('/rede/versoes')"},
                       ""},
        CasoVersoesCab{"NoRows", {"CREATE TABLE VERSOESCAB (CAMINHOVERSOES VARCHAR(200), CAMINHOVALIDO SMALLINT)"}, ""},
        CasoVersoesCab{"ColumnsInAnotherTable",
                       {"CREATE TABLE OUTRA (CAMINHOVERSOES VARCHAR(200), CAMINHOVALIDO SMALLINT)",
                        "INSERT INTO OUTRA VALUES ('/rede/versoes', 1)"},
                       ""},
        CasoVersoesCab{"NoTable", {}, ""}),
    [](const auto& caso) { return std::string(caso.param.nome); });

TEST(VersoesCab, DatabaseErrorRisesAsEDatabaseError) {
  PastaDeBloqueiosFirebird();
  TSQLConnection conexao;
  conexao.SetParam("Database", platform::Utf8FromPath(std::filesystem::temp_directory_path() / "nao-existe-oriel.fdb"));
  // The error has to reach the caller; an empty result would look like a database that names no
  // folder.
  EXPECT_THROW(CaminhoVersoesDoBanco(conexao), EDatabaseError);
}

}  // namespace
