/*
 * Runs the configuration commands in-process, with a string as standard input, and checks the exit
 * code and what reaches the output and error streams. The cases expect 0 for success, 1 for a
 * failed operation and 2 for wrong use.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "ConexaoTest.h"
#include "ConfiguraBanco.Comandos.h"

namespace {

class ConfiguraBancoTest : public ConexaoTest {
 protected:
  int Executa(const std::vector<std::string>& argumentos, const std::string& entrada = "") {
    std::istringstream in(entrada);
    // Cleared on each run, so a check sees only the text of the last command.
    vSaida.str("");
    vErros.str("");
    return ExecutaConfiguraBanco(argumentos, in, vSaida, vErros, *vConexao);
  }

  std::ostringstream vSaida;
  std::ostringstream vErros;
};

TEST_F(ConfiguraBancoTest, RegistryIsWrittenWithThePasswordFromInputScrambled) {
  ASSERT_EQ(Executa({"registro", vBanco.Arquivo(), "tecnico"}, "sênha-do-técnico\n"), 0) << vErros.str();
  auto& reg = TWindowsRegistryUtil::get();
  EXPECT_EQ(reg.ReadString("Veltra", "CaminhoBD"), vBanco.Arquivo());
  EXPECT_EQ(reg.ReadString("Veltra", "SenhaBD"), Embaralha("sênha-do-técnico"));
  EXPECT_EQ(vSaida.str().find("sênha"), std::string::npos);

  // The programs then find and open that database.
  ASSERT_EQ(Executa({"testa"}), 0) << vErros.str();
  // rfind from position 0 can match only at the start: a prefix check that leaves the server's
  // time open.
  EXPECT_EQ(vSaida.str().rfind("Conectado a " + vBanco.Arquivo() + "; hora do servidor: ", 0), 0u) << vSaida.str();
}

TEST_F(ConfiguraBancoTest, ScramblesTheInputText) {
  // The CR LF that ends the line is not scrambled with the text.
  ASSERT_EQ(Executa({"embaralha"}, "operadôr\r\n"), 0);
  EXPECT_EQ(vSaida.str(), Embaralha("operadôr") + "\n");
  EXPECT_EQ(TCriptografia::get().decriptaString(Embaralha("operadôr")), "operadôr");
}

TEST_F(ConfiguraBancoTest, TestWithoutAConfiguredDatabaseFails) {
  EXPECT_EQ(Executa({"testa"}), 1);
  EXPECT_NE(vErros.str().find("Nenhum banco de dados configurado"), std::string::npos);
}

TEST_F(ConfiguraBancoTest, WrongUseShowsTheHelp) {
  // No command, too few arguments, one too many, and an unknown command.
  for (const auto& argumentos : std::vector<std::vector<std::string>>{{}, {"registro"}, {"embaralha", "x"}, {"?"}}) {
    EXPECT_EQ(Executa(argumentos), 2);
    EXPECT_NE(vErros.str().find("Uso:"), std::string::npos);
  }
}

}  // namespace
