#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "data/Util.SQLConnection.h"
#include "platform/Platform.SharedLibrary.h"

// The client library is loaded when a connection opens; a machine without it gets a message that
// names it, and nothing is attempted.
TEST(FirebirdClientWindowsTest, WithoutTheClientLibraryOpeningAConnectionSaysWhichLibraryIsMissing) {
  try {
    platform::SharedLibrary instalado("fbclient.dll");
    GTEST_SKIP() << "fbclient.dll is installed on this machine";
  } catch (const std::runtime_error&) {}
  TSQLConnection conexao;
  conexao.SetParam("Database", "localhost:C:\\dados\\empresa.fdb");
  conexao.SetParam("User_Name", "SYSDBA");
  try {
    conexao.Open();
    ADD_FAILURE() << "a connection opened without the client library";
  } catch (const EDatabaseError& erro) {
    EXPECT_NE(std::string(erro.what()).find("fbclient.dll"), std::string::npos) << erro.what();
  }
  EXPECT_FALSE(conexao.Connected());
}
