#include "ApiTest.h"
#include "Json.Segredos.h"

// Answers of an issuer that misbehaves: the client fails the operation the ordinary way, keeps
// running, and logs a short, masked quotation of what came.
namespace {

using HostileAnswersTest = ApiTest;

const std::string kFalhaFiliais = "Falha no método: METODO_STATUS_EMISSAO_EMPRESAS. Motivo:\r\n";

TEST_F(HostileAnswersTest, TooLargeAnAnswerFailsWithAReason) {
  servidor.Answer(Caminho("/api/statusEmissaoEmpresas"), 200, "[" + std::string(6 << 20, ' ') + "]");
  EXPECT_EQ(api.ConsultaStatusEmissaoEmpresas(), nullptr);
  EXPECT_EQ(ContaLinhas(kFalhaFiliais + "Resposta HTTP maior que o limite de 4194304 bytes"), 1u) << Log();
}

TEST_F(HostileAnswersTest, DeepNestingIsAnInvalidAnswer) {
  const std::string fundo = std::string(200000, '[') + std::string(200000, ']');
  const std::string erroFundo = R"({"error":)" + std::string(20000, '[') + R"("access_token":"tok-3f9a1c77e2")";
  servidor.Answer(Caminho("/api/statusEmissaoEmpresas"), 200, fundo);
  EXPECT_EQ(api.ConsultaStatusEmissaoEmpresas(), nullptr);
  servidor.Answer(Caminho("/api/statusEmissaoEmpresas"), 500, erroFundo);
  EXPECT_EQ(api.ConsultaStatusEmissaoEmpresas(), nullptr);
  EXPECT_EQ(ContaLinhas(kFalhaFiliais), 2u) << Log().substr(0, 2000);
  EXPECT_EQ(Log().find("tok-3f9a1c77e2"), std::string::npos);
}

TEST_F(HostileAnswersTest, BodyQuotedInTheLogIsCutAndMasked) {
  const std::string enorme(1 << 20, 'x');
  servidor.Answer(Caminho("/api/statusEmissaoEmpresas"), 500,
                  R"({"error":"falhou","access_token":"tok-3f9a1c77e2","extra":")" + enorme + "\"}");
  EXPECT_THROW(api.ConsultaStatusEmissaoEmpresas(), Exception);
  const auto linhas = LinhasCom("Tratando falha na leitura do Json:\r\n");
  ASSERT_EQ(linhas.size(), 1u);
  EXPECT_LT(linhas[0].size(), kTamanhoMaximoCitacao + 200);
  EXPECT_NE(linhas[0].find("bytes omitidos]"), std::string::npos);
  EXPECT_NE(linhas[0].find("\"access_token\": \"***\""), std::string::npos);
  EXPECT_EQ(Log().find("tok-3f9a1c77e2"), std::string::npos);
}

TEST_F(HostileAnswersTest, ControlsAndInvalidBytesNeverReachTheLogRaw) {
  servidor.Answer(Caminho("/api/statusEmissaoEmpresas"), 500, R"({"error":"a\r\n2026-01-01 forjada\u001b[2J"})");
  EXPECT_THROW(api.ConsultaStatusEmissaoEmpresas(), Exception);
  const std::string tudo = Log();
  EXPECT_EQ(tudo.find("\r\n2026-01-01 forjada"), std::string::npos);
  EXPECT_EQ(tudo.find('\x1b'), std::string::npos);
  EXPECT_EQ(ContaLinhas(kFalhaFiliais + "a\\x0D\\x0A2026-01-01 forjada\\x1B[2J"), 1u) << tudo;
}

TEST_F(HostileAnswersTest, AnswerInIso88591IsRead) {
  servidor.Answer(Caminho("/api/statusEmissaoEmpresas"), 200,
                  "{\"retornoStatusEmissao\":[{\"empresa\":\"Opera\xE7\xE3o Matriz\"}]}",
                  "application/json;charset=ISO-8859-1");
  const auto resposta = api.ConsultaStatusEmissaoEmpresas();
  ASSERT_NE(resposta, nullptr);
  ASSERT_EQ(resposta->retornoStatusEmissao().size(), 1u);
  EXPECT_EQ(resposta->retornoStatusEmissao()[0]->empresa(), "Operação Matriz");
}

}  // namespace
