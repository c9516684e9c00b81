#include <nlohmann/json.hpp>

#include "ApiTest.h"

namespace {

using Caminhos = std::vector<std::string>;

class TokenTest : public ApiTest {
 protected:
  TokenTest() { servidor.Answer(Caminho("/api/statusAPI"), 200, ""); }
};

TEST_F(TokenTest, RefusedCredentialsEightTokenRequestsAndFailure) {
  servidor.Answer(Caminho("/oauth/token"), 401, R"({"error":"unauthorized"})");
  EXPECT_FALSE(api.StatusAPI());
  EXPECT_EQ(Pedidos("/oauth/token"), 8u);
  EXPECT_EQ(Pedidos("/oauth/validToken"), 0u);
  EXPECT_EQ(Pedidos("/api/statusAPI"), 0u);
  const auto falhas = LinhasCom("Token não carregado. Código HTTP:401Unauthorized");
  EXPECT_EQ(falhas.size(), 8u);
  for (const auto& linha : falhas) EXPECT_NE(linha.find("ERRO   : [TNFCEApi"), std::string::npos) << linha;
  EXPECT_EQ(ContaLinhas("DEBUG  : [TNFCEApi                        ] Token carregado."), 8u);
}

TEST_F(TokenTest, ValidityAlwaysFalseEightTokensAndSevenChecks) {
  servidor.Answer(Caminho("/oauth/validToken"), 200, "false");
  EXPECT_FALSE(api.StatusAPI());
  EXPECT_EQ(Pedidos("/oauth/token"), 8u);
  EXPECT_EQ(Pedidos("/oauth/validToken"), 7u);
  EXPECT_EQ(Pedidos("/api/statusAPI"), 0u);
}

TEST_F(TokenTest, TokenKeptAndConfirmedOnEveryOperation) {
  EXPECT_TRUE(api.StatusAPI());
  EXPECT_TRUE(api.StatusAPI());
  EXPECT_EQ(Sequencia(),
            (Caminhos{"/oauth/token", "/oauth/validToken", "/api/statusAPI", "/oauth/validToken", "/api/statusAPI"}));
}

TEST_F(TokenTest, TokenRequestWithFieldsInOrderAndBasicAuthentication) {
  EXPECT_TRUE(api.StatusAPI());
  const RecordedRequest token = servidor.RequestsTo(Caminho("/oauth/token")).at(0);
  EXPECT_EQ(token.method, "POST");
  EXPECT_EQ(token.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(token.FieldNames(), (Caminhos{"client", "username", "password", "grant_type"}));
  EXPECT_EQ(token.Field("client"), "cliente.teste@ox");
  EXPECT_EQ(token.Field("username"), "qzw");
  EXPECT_EQ(token.Field("password"), "864209");
  EXPECT_EQ(token.Field("grant_type"), "password");
  EXPECT_EQ(token.Header("Authorization"), "Basic Y2xpZW50ZS50ZXN0ZUBveDpzZWdyM2RAOQ==");

  const RecordedRequest operacao = servidor.RequestsTo(Caminho("/api/statusAPI")).at(0);
  EXPECT_EQ(operacao.Header("Authorization"), "Bearer " + kTokenDeTeste);
  EXPECT_EQ(operacao.Header("Content-Type"), "application/json");
  EXPECT_EQ(operacao.body, "");
}

TEST_F(TokenTest, CheckAndLogoffSendExactlyTheTokensFields) {
  EXPECT_TRUE(api.StatusAPI());
  ASSERT_TRUE(TNFCEApiAcessoTeste::Logoff(api));
  for (const char* caminho : {"/oauth/validToken", "/oauth/logoff"}) {
    const RecordedRequest pedido = servidor.RequestsTo(Caminho(caminho)).at(0);
    EXPECT_EQ(pedido.Header("Authorization"), "Basic Y2xpZW50ZS50ZXN0ZUBveDpzZWdyM2RAOQ==") << caminho;
    EXPECT_EQ(pedido.Header("Content-Type"), "application/json") << caminho;
    const auto corpo = nlohmann::ordered_json::parse(pedido.body);
    Caminhos chaves;
    for (const auto& item : corpo.items()) chaves.push_back(item.key());
    EXPECT_EQ(chaves, (Caminhos{"access_token", "expires_in", "jti", "dT_Consulta"})) << caminho;
    EXPECT_EQ(corpo["access_token"], kTokenDeTeste);
    EXPECT_EQ(corpo["expires_in"], 3600);
    EXPECT_EQ(corpo["jti"], "j-1");
    EXPECT_EQ(corpo["dT_Consulta"], "2026-03-10T09:30:00.000Z");
  }
}

TEST_F(TokenTest, ExpiresOnlyAfterTheExactInstant) {
  servidor.Answer(Caminho("/oauth/token"), 200, RespostaToken(kTokenDeTeste, 60));
  const TDateTime recebido = relogio.Now();
  EXPECT_TRUE(api.StatusAPI());
  servidor.ClearRequests();

  relogio.Set(IncMilliSecond(recebido, 60'000));
  EXPECT_TRUE(api.StatusAPI());
  EXPECT_EQ(Sequencia(), (Caminhos{"/oauth/validToken", "/api/statusAPI"}));
  servidor.ClearRequests();

  relogio.Set(IncMilliSecond(recebido, 60'001));
  EXPECT_TRUE(api.StatusAPI());
  EXPECT_EQ(Sequencia(), (Caminhos{"/oauth/token", "/oauth/validToken", "/api/statusAPI"}));
}

TEST_F(TokenTest, LongValidityDoesNotOverflowInTheProduct) {
  servidor.Answer(Caminho("/oauth/token"), 200, RespostaToken(kTokenDeTeste, 2'147'483'647));
  EXPECT_TRUE(api.StatusAPI());
  servidor.ClearRequests();
  relogio.Advance(std::chrono::hours(24 * 365 * 10));
  EXPECT_TRUE(api.StatusAPI());
  EXPECT_EQ(Sequencia(), (Caminhos{"/oauth/validToken", "/api/statusAPI"}));
}

TEST_F(TokenTest, ZeroValidityExpiresAsSoonAsTheClockMoves) {
  servidor.Answer(Caminho("/oauth/token"), 200, RespostaToken(kTokenDeTeste, 0));
  EXPECT_TRUE(api.StatusAPI());
  servidor.ClearRequests();
  relogio.Advance(std::chrono::milliseconds(1));
  EXPECT_TRUE(api.StatusAPI());
  EXPECT_EQ(Sequencia().front(), "/oauth/token");
}

TEST_F(TokenTest, EmptyUrlBaseSendsNothing) {
  api.SetUrlBase("");
  EXPECT_FALSE(api.StatusAPI());
  EXPECT_EQ(api.ConsultaStatusEmissaoEmpresas(), nullptr);
  EXPECT_TRUE(servidor.Requests().empty());
  EXPECT_EQ(ContaLinhas("ERRO   : [TNFCEApi                        ] URL, usuário ou senha da API não informada."), 2u);
}

TEST_F(TokenTest, LogoffWithoutATokenSendsNothing) {
  EXPECT_FALSE(TNFCEApiAcessoTeste::Logoff(api));
  EXPECT_TRUE(servidor.Requests().empty());
}

TEST_F(TokenTest, AcceptedLogoffDropsTheToken) {
  EXPECT_TRUE(api.StatusAPI());
  EXPECT_TRUE(TNFCEApiAcessoTeste::Logoff(api));
  EXPECT_EQ(ContaLinhas("Logoff. DT_Consulta Token: 10/03/2026 Token expires_in: 3600"), 1u);
  servidor.ClearRequests();
  EXPECT_TRUE(api.StatusAPI());
  EXPECT_EQ(Sequencia().front(), "/oauth/token");
}

TEST_F(TokenTest, RefusedLogoffKeepsTheToken) {
  servidor.Answer(Caminho("/oauth/logoff"), 400, "");
  EXPECT_TRUE(api.StatusAPI());
  EXPECT_FALSE(TNFCEApiAcessoTeste::Logoff(api));
  EXPECT_EQ(ContaLinhas("Token não carregado. Código HTTP:400Bad Request"), 1u);
  servidor.ClearRequests();
  EXPECT_TRUE(api.StatusAPI());
  EXPECT_EQ(Sequencia(), (Caminhos{"/oauth/validToken", "/api/statusAPI"}));
}

TEST_F(TokenTest, PreparationWithLogoffRevokesAndObtainsANewToken) {
  EXPECT_TRUE(api.StatusAPI());
  servidor.ClearRequests();
  THTTPConnectionClient holder("cliente.teste@ox", "segr3d@9");
  ASSERT_TRUE(TNFCEApiAcessoTeste::PreparaRequestComLogoff(api, holder, "/api/enviarNFCe"));
  EXPECT_EQ(Sequencia(), (Caminhos{"/oauth/logoff", "/oauth/token", "/oauth/validToken"}));
  EXPECT_EQ(holder.Client()->BaseURL(), servidor.BaseUrl("/nfceapi/api/enviarNFCe"));
  EXPECT_EQ(ContaLinhas("Limpando o Token"), 1u);
  EXPECT_EQ(ContaLinhas("Gerando novo Token"), 1u);
  EXPECT_EQ(ContaLinhas("DT_Consulta novo Token: 10/03/2026 Token expires_in: 3600"), 1u);
}

TEST_F(TokenTest, PreparationWithLogoffWithoutATokenFailsWithoutSending) {
  THTTPConnectionClient holder("cliente.teste@ox", "segr3d@9");
  EXPECT_FALSE(TNFCEApiAcessoTeste::PreparaRequestComLogoff(api, holder, "/api/enviarNFCe"));
  EXPECT_TRUE(servidor.Requests().empty());
}

TEST_F(TokenTest, PreparationWithLogoffTurnsAnErrorIntoLogoff) {
  EXPECT_TRUE(api.StatusAPI());
  servidor.Answer(Caminho("/oauth/logoff"), 500, "");
  THTTPConnectionClient holder("cliente.teste@ox", "segr3d@9");
  try {
    TNFCEApiAcessoTeste::PreparaRequestComLogoff(api, holder, "/api/enviarNFCe");
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()).rfind("[LOGOFF]Erro HTTP 500", 0), 0u) << e.what();
  }
  EXPECT_EQ(ContaLinhas("PreparaRequest com Logoff. Motivo:\r\nErro HTTP 500"), 1u);
}

// What reaches the operation when a token step fails.
struct CasoFalhaToken {
  const char* nome;
  const char* caminho;
  ScriptedAnswer resposta;
  bool levanta;
  const char* motivo;  // after "Falha no método: Status_API. Motivo:\r\n"
};

void PrintTo(const CasoFalhaToken& caso, std::ostream* saida) { *saida << caso.nome; }

class TokenFailureTest : public TokenTest, public ::testing::WithParamInterface<CasoFalhaToken> {};

TEST_P(TokenFailureTest, ResultAndLog) {
  const CasoFalhaToken& caso = GetParam();
  // The validity check needs a token held already.
  if (std::string(caso.caminho) == "/oauth/validToken") {
    ASSERT_TRUE(api.StatusAPI());
  }
  servidor.Answer(Caminho(caso.caminho), caso.resposta);
  if (caso.levanta)
    EXPECT_THROW(api.StatusAPI(), Exception);
  else
    EXPECT_FALSE(api.StatusAPI());
  EXPECT_EQ(ContaLinhas(std::string("Falha no método: Status_API. Motivo:\r\n") + caso.motivo), 1u) << Log();
}

const CasoFalhaToken kFalhasToken[] = {
    {"ValidityNotABoolean",
     "/oauth/validToken",
     {200, "talvez", "text/plain", {}},
     false,
     "'talvez' is not a valid boolean value"},
    {"Validity500WithJson",
     "/oauth/validToken",
     {500, R"({"error":"x"})", "application/json", {}},
     false,
     "Erro HTTP 500: Internal Server Error"},
    {"TokenNotAnObject",
     "/oauth/token",
     {200, "[]", "application/json", {}},
     false,
     "The input value is not a valid Object"},
    {"Token500WithJson",
     "/oauth/token",
     {500, R"({"error":"indisponivel"})", "application/json", {}},
     true,
     "indisponivel"},
    {"TokenOfTheWrongType",
     "/oauth/token",
     {200, R"({"access_token":"tok-3f9a1c77e2","expires_in":"x"})", "application/json", {}},
     true,
     "'x' is not a valid integer value for FExpires_in"},
    // Words that a number reader takes for numbers are no Boolean.
    {"ValidityNan", "/oauth/validToken", {200, "nan", "text/plain", {}}, false, "'nan' is not a valid boolean value"},
    {"ValidityInf",
     "/oauth/validToken",
     {200, "-Infinity", "text/plain", {}},
     false,
     "'-Infinity' is not a valid boolean value"},
    // Only the value that does not fit fails, not the whole answer.
    {"TokenNumberOutOfRange",
     "/oauth/token",
     {200, R"({"access_token":"tok-3f9a1c77e2","expires_in":1e999})", "application/json", {}},
     true,
     "'1e999' is not a valid integer value for FExpires_in"},
};

INSTANTIATE_TEST_SUITE_P(Cases, TokenFailureTest, ::testing::ValuesIn(kFalhasToken),
                         [](const auto& caso) { return std::string(caso.param.nome); });

TEST_F(TokenTest, NoAnswerFromTheIssuerGivesFalseWithoutRaising) {
  api.SetUrlBase(ScriptedHttpServer::UnusedBaseUrl("/nfceapi"));
  EXPECT_FALSE(api.StatusAPI());
  EXPECT_EQ(ContaLinhas("Falha no método: Status_API. Motivo:\r\n"), 1u);
  EXPECT_EQ(ContaLinhas("Tratando falha na leitura do Json:\r\n"), 1u);
}

TEST_F(TokenTest, AValidityAnswerQuotingATokenReachesTheLogMasked) {
  ASSERT_TRUE(api.StatusAPI());
  servidor.Answer(Caminho("/oauth/validToken"), 200, R"({"access_token":"tok-3f9a1c77e2","active":true})");
  EXPECT_FALSE(api.StatusAPI());
  EXPECT_EQ(ContaLinhas("is not a valid boolean value"), 1u) << Log();
  EXPECT_EQ(ContaLinhas("\"access_token\": \"***\""), 1u) << Log();
  EXPECT_EQ(Log().find("tok-3f9a1c77e2"), std::string::npos);
}

TEST_F(TokenTest, NoSecretReachesTheLog) {
  EXPECT_TRUE(api.StatusAPI());
  ASSERT_TRUE(TNFCEApiAcessoTeste::Logoff(api));
  servidor.Answer(Caminho("/oauth/token"), 200, R"({"access_token":"tok-3f9a1c77e2","expires_in":"x"})");
  EXPECT_THROW(api.StatusAPI(), Exception);
  servidor.Answer(Caminho("/oauth/token"), 401, "");
  EXPECT_FALSE(api.StatusAPI());
  const std::string tudo = Log();
  ASSERT_NE(tudo.find("Tratando falha na leitura do Json"), std::string::npos);
  for (const char* segredo :
       {"tok-3f9a1c77e2", "segr3d@9", "864209", "cliente.teste@ox", "qzw", "Y2xpZW50ZS50ZXN0ZUBveDpzZWdyM2RAOQ"})
    EXPECT_EQ(tudo.find(segredo), std::string::npos) << segredo;
}

}  // namespace
