/*
 * Runs the connection class against a real Firebird database: session settings, accented text,
 * transactions, server clock, client count and switching of parameters. The DatabaseTest cases
 * start with a Caminho.dir that names the test database and with an empty CLIENTES table. A second
 * connection serves as the outside observer wherever visibility or counting matters. The plain
 * ConexaoTest cases at the end write no such file, and so show what happens when nothing is
 * configured or the database does not exist.
 */
#include <regex>
#include <string>

#include "ConexaoTest.h"
#include "platform/Platform.Paths.h"

namespace {

class DatabaseTest : public ConexaoTest {
 protected:
  // Caminho.dir has to be written before getConn is called, because that file is what leads the
  // connection to the database.
  DatabaseTest() {
    WriteWholeFile(vPrograma / "Caminho.dir", vBanco.Arquivo() + "\n");
    TSQLConnection& conexao = *vConexao->getConn();
    conexao.Executa("CREATE TABLE CLIENTES (ID INTEGER NOT NULL, NOME VARCHAR(40))");
  }

  // COUNT(*) gives one row even for an empty table, so front() is valid. The answer is what the
  // given connection can see at that moment.
  int Clientes(TSQLConnection& conexao) {
    return static_cast<int>(conexao.Consulta("SELECT COUNT(*) FROM CLIENTES").front().Campos()[0].AsInteger());
  }
};

TEST_F(DatabaseTest, DialectOneAndWin1252OnTheConnection) {
  TSQLConnection& conexao = *vConexao->getConn();
  EXPECT_EQ(conexao.Param("SQLDialect"), "1");
  EXPECT_EQ(conexao.Param("ServerCharSet"), "WIN1252");
  EXPECT_EQ(conexao.Param("WaitOnLocks"), "True");
  // Dialect 1 divides integers as reals.
  EXPECT_EQ(conexao.Consulta("SELECT 1/2 AS METADE FROM RDB$DATABASE").front().FieldByName("metade").AsFloat(), 0.5);
  // Asks the server which character set this attachment really has; Param only shows what was
  // requested.
  const auto linhas = conexao.Consulta(
      "SELECT C.RDB$CHARACTER_SET_NAME AS CS FROM MON$ATTACHMENTS A JOIN RDB$CHARACTER_SETS C"
      " ON C.RDB$CHARACTER_SET_ID = A.MON$CHARACTER_SET_ID WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION");
  ASSERT_EQ(linhas.size(), 1u);
  // The system column is blank-padded, hence the Trim.
  EXPECT_EQ(Trim(linhas.front().FieldByName("CS").AsString()), "WIN1252");
}

TEST_F(DatabaseTest, AccentedTextWrittenAndReadUnchanged) {
  TSQLConnection& conexao = *vConexao->getConn();
  const std::string nome = "Conceição Lopes é ção ã";
  // One row goes in through parameters and the other as literal SQL, so both ways of sending text
  // are converted.
  conexao.Executa("INSERT INTO CLIENTES (ID, NOME) VALUES (?, ?)", {std::int64_t{1}, nome});
  conexao.Executa("INSERT INTO CLIENTES (ID, NOME) VALUES (2, 'Açaí Três')");

  auto linhas =
      conexao.Consulta("SELECT NOME, CHAR_LENGTH(NOME) AS C, OCTET_LENGTH(NOME) AS O FROM CLIENTES ORDER BY ID");
  ASSERT_EQ(linhas.size(), 2u);
  EXPECT_EQ(linhas[0].FieldByName("NOME").AsString(), nome);
  // Stored as WIN1252: one byte per character.
  EXPECT_EQ(linhas[0].FieldByName("C").AsInteger(), static_cast<std::int64_t>(Utf8Length(nome)));
  // The name has 23 characters, six of them accented, so it would take 29 octets in UTF-8; 23
  // octets show that the text was converted.
  EXPECT_EQ(linhas[0].FieldByName("O").AsInteger(), static_cast<std::int64_t>(Utf8Length(nome)));
  EXPECT_EQ(linhas[1].FieldByName("NOME").AsString(), "Açaí Três");

  // The parameter of a WHERE clause needs the same conversion, or the comparison would find no
  // row.
  linhas = conexao.Consulta("SELECT ID FROM CLIENTES WHERE NOME = ?", {std::string("Açaí Três")});
  ASSERT_EQ(linhas.size(), 1u);
  EXPECT_EQ(linhas[0].FieldByName("ID").AsInteger(), 2);
}

TEST_F(DatabaseTest, TransactionRolledBackAndCommitted) {
  auto outra = vConexao->CreateConnection();
  ASSERT_NE(outra, nullptr);

  ASSERT_TRUE(vConexao->iniciaTransacao());
  TSQLConnection& conexao = *vConexao->getConn();
  EXPECT_TRUE(conexao.InTransaction());
  EXPECT_TRUE(vConexao->iniciaTransacao());  // already in one: nothing more
  conexao.Executa("INSERT INTO CLIENTES (ID) VALUES (1)");
  EXPECT_EQ(Clientes(conexao), 1);
  EXPECT_EQ(Clientes(*outra), 0);  // read committed: not yet visible
  ASSERT_TRUE(vConexao->cancelaTransacao());
  // The second start did not nest: one cancel is enough to leave the transaction.
  EXPECT_FALSE(conexao.InTransaction());
  EXPECT_EQ(Clientes(conexao), 0);

  ASSERT_TRUE(vConexao->iniciaTransacao());
  conexao.Executa("INSERT INTO CLIENTES (ID) VALUES (2)");
  ASSERT_TRUE(vConexao->confirmaTransacao());
  // The count is 1 and not 2, since row 1 was rolled back and only row 2 was committed.
  EXPECT_EQ(Clientes(*outra), 1);

  // On a connection of the caller.
  ASSERT_TRUE(vConexao->iniciaTransacao(outra.get()));
  EXPECT_TRUE(outra->InTransaction());
  // The transaction belongs to the connection passed in; the shared one stays outside it.
  EXPECT_FALSE(conexao.InTransaction());
  outra->Executa("INSERT INTO CLIENTES (ID) VALUES (3)");
  ASSERT_TRUE(vConexao->confirmaTransacao(outra.get()));
  EXPECT_EQ(Clientes(conexao), 2);
}

// Both calls answer true when there is nothing to end, on the shared connection and on one of the
// caller's.
TEST_F(DatabaseTest, CommitOrRollbackOutsideATransactionDoesNothing) {
  EXPECT_TRUE(vConexao->confirmaTransacao());
  EXPECT_TRUE(vConexao->cancelaTransacao());
  auto propria = vConexao->CreateConnection();
  EXPECT_TRUE(vConexao->confirmaTransacao(propria.get()));
  EXPECT_TRUE(vConexao->cancelaTransacao(propria.get()));
  EXPECT_FALSE(propria->InTransaction());
}

TEST_F(DatabaseTest, ErrorInsideATransactionCarriesTheDatabasesMessage) {
  ASSERT_TRUE(vConexao->iniciaTransacao());
  TSQLConnection& conexao = *vConexao->getConn();
  EXPECT_THROW(conexao.Executa("INSERT INTO TABELA_QUE_NAO_EXISTE (ID) VALUES (1)"), EDatabaseError);
  // A failed statement does not end the transaction; the caller still has to cancel it.
  EXPECT_TRUE(conexao.InTransaction());
  EXPECT_TRUE(vConexao->cancelaTransacao());
}

TEST_F(DatabaseTest, ServerDateAndTime) {
  // The embedded engine's clock is the machine's: compare with the system clock, not the test's.
  const TDateTime agora = ToDateTime(std::chrono::system_clock::now());
  const TDateTime data = vConexao->DataServidor();
  // TDateTime counts days, so 1.0 / 24 allows one hour. A bare date would be further off than that
  // for most of the day, so the value has to carry the time too.
  EXPECT_NEAR(data, agora, 1.0 / 24);
  // The fixture's clock gives another date, which shows that the value is not taken from it.
  EXPECT_NE(data, vRelogio.Today());
  const std::string hora = vConexao->HoraServidor();
  EXPECT_TRUE(std::regex_match(hora, std::regex(R"(\d\d:\d\d:\d\d)"))) << hora;
}

TEST_F(DatabaseTest, ConnectedClientsWithTwoConnections) {
  auto segunda = vConexao->CreateConnection();
  ASSERT_NE(segunda, nullptr);
  // GROUP BY puts rows with a null address in one group, so two local attachments give a single
  // row with N = 2.
  const auto porEndereco = segunda->Consulta(
      "SELECT MON$REMOTE_ADDRESS, COUNT(*) AS N FROM MON$ATTACHMENTS "
      "WHERE MON$SYSTEM_FLAG = 0 GROUP BY 1");
  ASSERT_EQ(porEndereco.size(), 1u);
  EXPECT_EQ(porEndereco.front().FieldByName("N").AsInteger(), 2);
  // Both attachments are local, without an address: one client.
  EXPECT_EQ(vConexao->QuantidadeUsuariosConectados(), 1);
  // Counting the clients must leave the shared connection open.
  EXPECT_TRUE(vConexao->getConn()->Connected());
}

TEST_F(DatabaseTest, TemporaryParametersAndBackToTheDefaults) {
  BancoFirebird outroBanco;
  // The second database has no CLIENTES table, so the failing query further down proves that the
  // connection really moved.
  ASSERT_TRUE(vConexao->DefineParametrosConexaoTemp(outroBanco.Arquivo(), "temporario", "temp-senha"));
  TSQLConnection& conexao = *vConexao->getConn();
  EXPECT_EQ(conexao.Param("Database"), outroBanco.Arquivo());
  EXPECT_EQ(conexao.Param("User_Name"), "temporario");
  EXPECT_THROW(conexao.Consulta("SELECT COUNT(*) FROM CLIENTES"), EDatabaseError);  // the other database

  ASSERT_TRUE(vConexao->DefineParametrosPadrao());
  EXPECT_EQ(vConexao->getConn()->Param("Database"), vBanco.Arquivo());
  // Back on the first database the table exists and is empty: 0 instead of an error.
  EXPECT_EQ(Clientes(*vConexao->getConn()), 0);
  EXPECT_EQ(Log().find("temp-senha"), std::string::npos);
}

TEST_F(ConexaoTest, MissingDatabaseLogsAndRaisesTheCommunicationError) {
  const std::string ausente = platform::Utf8FromPath(vPrograma / "nao-existe.fdb");
  try {
    vConexao->CreateConnection(ausente, "u", "senha-secreta-1");
    FAIL() << "nada lançado";
  } catch (const Exception& erro) {
    // Only the fixed start of the message is compared, since what follows the reason label depends
    // on the database.
    EXPECT_EQ(
        std::string(erro.what()).rfind("Ocorreu um erro ao ao tentar comunicar com o banco de dados.\r\nMotivo: ", 0),
        0u)
        << erro.what();
  }
  const std::string log = Log();
  EXPECT_NE(log.find(" ERRO "), std::string::npos) << log;
  EXPECT_NE(log.find("] Ocorreu um erro ao ao tentar comunicar com o banco de dados.\r\nMotivo: "), std::string::npos)
      << log;
  // The failure is logged, but the password that was passed in must not be.
  EXPECT_EQ(log.find("senha-secreta-1"), std::string::npos);
  // An empty path is not an error: it gives a null pointer, without an attempt to connect.
  EXPECT_EQ(vConexao->CreateConnection("", "u", "s"), nullptr);
}

// With no source of parameters getConn answers null. Queries and the start of a transaction then
// raise, while a commit still answers true because there is nothing to commit.
TEST_F(ConexaoTest, WithoutAConfiguredDatabaseQueriesFail) {
  EXPECT_EQ(vConexao->getConn(), nullptr);
  EXPECT_THROW(vConexao->HoraServidor(), EDatabaseError);
  EXPECT_THROW(vConexao->DataServidor(), EDatabaseError);
  EXPECT_THROW(vConexao->iniciaTransacao(), Exception);
  EXPECT_TRUE(vConexao->confirmaTransacao());
}

}  // namespace
