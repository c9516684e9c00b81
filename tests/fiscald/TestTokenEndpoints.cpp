/*
 * Takes tokens through their life on a running issuer: granted at /oauth/token, confirmed at
 * /oauth/validToken and withdrawn at /oauth/logoff, after which the monitoring operations refuse
 * them. The refusal tests start from a correct request, change one thing and check both the status
 * and the OAuth error code. Requests to the token endpoints carry the client's Basic credentials,
 * except where a case leaves them out or spoils them.
 */
#include <regex>

#include "AmbienteFiscald.h"

namespace {

using TokenEndpointsTest = FiscaldRodandoTest;

TEST_F(TokenEndpointsTest, GrantsRandomBearerTokenForThePasswordGrant) {
  const auto primeira = PedeToken(PedidoTokenCorreto());
  ASSERT_TRUE(primeira);
  ASSERT_EQ(primeira->status, 200) << primeira->body;
  // Tells caches along the way not to keep an answer that carries a token.
  EXPECT_EQ(primeira->get_header_value("Cache-Control"), "no-store");
  const auto token = Json(primeira);
  ASSERT_TRUE(token.is_object());
  // regex_match must cover the whole string, so the token is exactly 64 lower case hex digits.
  EXPECT_TRUE(std::regex_match(token.value("access_token", ""), std::regex("[0-9a-f]{64}")));
  EXPECT_EQ(token.value("token_type", ""), "bearer");
  EXPECT_EQ(token.value("expires_in", 0), 3600);
  EXPECT_FALSE(token.value("jti", "").empty());

  // The same credentials are granted again, and both the token and its identifier must be new.
  const auto segundo = ObtemToken();
  EXPECT_NE(segundo.value("access_token", ""), token.value("access_token", ""));
  EXPECT_NE(segundo.value("jti", ""), token.value("jti", ""));
}

// Each refused request answers with its status and an OAuth error object, and grants nothing.
struct CasoRecusa {
  const char* Nome;
  // A plain function pointer suffices because the lambdas in the table capture nothing; their auto
  // parameter is deduced as PedidoToken when they are converted.
  void (*Altera)(PedidoToken&);
  int Status;
  const char* Erro;
};

void Troca(CamposFormulario& campos, const std::string& chave, const std::string& valor) {
  campos.Define(chave, valor);
}

// Wrong client credentials answer 401 invalid_client, and so does a client field with another
// value. Leaving that field out is a malformed form instead and answers 400 invalid_request. A
// wrong user name or password answers 400 invalid_grant.
const CasoRecusa kRecusas[] = {
    {"no basic auth", [](auto& p) { p.UsuarioBasico.clear(); }, 401, "invalid_client"},
    {"wrong basic user", [](auto& p) { p.UsuarioBasico += "x"; }, 401, "invalid_client"},
    {"wrong client secret", [](auto& p) { p.SenhaBasica = "Zzzz@999"; }, 401, "invalid_client"},
    {"empty client secret", [](auto& p) { p.SenhaBasica.clear(); }, 401, "invalid_client"},
    {"wrong password", [](auto& p) { Troca(p.Campos, "password", "000000"); }, 400, "invalid_grant"},
    {"wrong username", [](auto& p) { Troca(p.Campos, "username", "zzz"); }, 400, "invalid_grant"},
    {"client field differs", [](auto& p) { Troca(p.Campos, "client", "other.one@abcdef"); }, 401, "invalid_client"},
    {"grant type client_credentials", [](auto& p) { Troca(p.Campos, "grant_type", "client_credentials"); }, 400,
     "unsupported_grant_type"},
    {"no password field", [](auto& p) { p.Campos.erase("password"); }, 400, "invalid_request"},
    {"no username field", [](auto& p) { p.Campos.erase("username"); }, 400, "invalid_request"},
    {"no grant_type field", [](auto& p) { p.Campos.erase("grant_type"); }, 400, "invalid_request"},
    {"no client field", [](auto& p) { p.Campos.erase("client"); }, 400, "invalid_request"},
    // The form as the API's clients send it, and nothing else.
    {"fields in another order", [](auto& p) { std::swap(p.Campos.Lista[0], p.Campos.Lista[3]); }, 400,
     "invalid_request"},
    {"an extra field", [](auto& p) { p.Campos.Define("scope", "read"); }, 400, "invalid_request"},
    {"a field twice", [](auto& p) { p.Campos.Lista.push_back(p.Campos.Lista[1]); }, 400, "invalid_request"},
};

TEST_F(TokenEndpointsTest, RefusesWrongOrIncompleteTokenRequestsWithJsonErrors) {
  for (const CasoRecusa& caso : kRecusas) {
    SCOPED_TRACE(caso.Nome);
    // Altera changes the request in place, so each case needs a fresh correct one; otherwise the
    // faults would pile up and hide which one was refused.
    PedidoToken pedido = PedidoTokenCorreto();
    caso.Altera(pedido);
    const auto resposta = PedeToken(pedido);
    ASSERT_TRUE(resposta);
    EXPECT_EQ(resposta->status, caso.Status);
    const auto corpo = Json(resposta);
    ASSERT_TRUE(corpo.is_object()) << resposta->body;
    EXPECT_EQ(corpo.value("error", ""), caso.Erro);
    EXPECT_FALSE(corpo.contains("access_token"));
  }
}

TEST_F(TokenEndpointsTest, RefusesCredentialsSentAsJsonOrInTheAddress) {
  const PedidoToken correto = PedidoTokenCorreto();
  const auto basica = AutenticacaoBasica(correto.UsuarioBasico, correto.SenhaBasica);
  nlohmann::json comoJson;
  // The same correct values are sent, so the JSON form alone is what gets refused. The null JSON
  // turns into an object on its first key.
  for (const auto& [chave, valor] : correto.Campos) comoJson[chave] = valor;
  const auto emJson = cliente_->Post("/nfceapi/oauth/token", basica, comoJson.dump(), "application/json");
  ASSERT_TRUE(emJson);
  // The token endpoint answers 400 to the wrong content type, while validToken and logoff answer
  // 415.
  EXPECT_EQ(emJson->status, 400);
  EXPECT_EQ(Json(emJson).value("error", ""), "invalid_request");

  std::string consulta;
  // Puts "&" before each pair but the first, giving key=value&key=value.
  for (const auto& [chave, valor] : correto.Campos) consulta += (consulta.empty() ? "" : "&") + chave + "=" + valor;
  const auto naUrl =
      cliente_->Post(("/nfceapi/oauth/token?" + consulta).c_str(), basica, "", "application/x-www-form-urlencoded");
  ASSERT_TRUE(naUrl);
  EXPECT_EQ(naUrl->status, 400);
  EXPECT_EQ(Json(naUrl).value("error", ""), "invalid_request");
}

TEST_F(TokenEndpointsTest, ValidTokenAnswersTrueOnlyForAGrantedTokenWithItsIdentifier) {
  const auto token = ObtemToken();
  // The numbers and texts are taken over as granted, since the body is refused when a key has
  // another kind. The time of the query is the client's own value, with milliseconds and a final
  // Z.
  nlohmann::json enviado{{"access_token", token["access_token"]},
                         {"expires_in", token["expires_in"]},
                         {"jti", token["jti"]},
                         {"dT_Consulta", "2026-07-28T14:03:09.120Z"}};
  const auto valido = PostaComCliente("/oauth/validToken", enviado.dump());
  ASSERT_TRUE(valido);
  EXPECT_EQ(valido->status, 200);
  // The whole body is the bare JSON value true, not an object.
  EXPECT_EQ(Json(valido), nlohmann::json(true));

  // A token that does not hold is an ordinary answer here, 200 with false; the 4xx answers are for
  // a bad client or a malformed body. The second case has a well-formed identifier that belongs to
  // no such token, so the pair must match.
  struct {
    const char* Nome;
    const char* Chave;
    const char* Valor;
  } const kInvalidos[] = {
      {"unknown token", "access_token", "0123456789abcdef"},
      {"other jti", "jti", "00000000-0000-4000-8000-000000000000"},
  };
  for (const auto& caso : kInvalidos) {
    SCOPED_TRACE(caso.Nome);
    // Working on a copy keeps the other keys right, so just one value is wrong in each case.
    nlohmann::json alterado = enviado;
    alterado[caso.Chave] = caso.Valor;
    const auto resposta = PostaComCliente("/oauth/validToken", alterado.dump());
    ASSERT_TRUE(resposta);
    EXPECT_EQ(resposta->status, 200);
    EXPECT_EQ(Json(resposta), nlohmann::json(false));
  }
}

TEST_F(TokenEndpointsTest, ValidTokenAndLogoffRefuseBadClientOrBadBody) {
  const auto token = ObtemToken();
  const std::string corpo = CorpoDoToken(token);
  // Returns the good body with one key replaced, added or removed. It parses corpo anew on each
  // call, so changes do not add up from case to case.
  const auto comChave = [&](const char* chave, const nlohmann::json& valor) {
    nlohmann::json alterado = nlohmann::json::parse(corpo);
    if (valor.is_discarded())
      alterado.erase(chave);
    else
      alterado[chave] = valor;
    return alterado.dump();
  };
  // A discarded value serves as the mark for removing a key. Null would not do, since it is a
  // value that a key can hold.
  const nlohmann::json sem(nlohmann::json::value_t::discarded);
  const auto basica = AutenticacaoBasica(credenciais_.Cliente, credenciais_.Segredo);
  // The first two cases pair a good body with bad credentials, and the rest pair good credentials
  // with a bad body. That way the expected error can come from one cause. The date of 30 February
  // has the right shape but names no real day, so checking the shape alone is not enough.
  struct {
    const char* Nome;
    httplib::Headers Cabecalhos;
    std::string Corpo;
    int Status;
    const char* Erro;
  } const kCasos[] = {
      {"wrong secret", AutenticacaoBasica(credenciais_.Cliente, "Wxyz@321"), corpo, 401, "invalid_client"},
      {"no basic auth", {}, corpo, 401, "invalid_client"},
      {"body not JSON", AutenticacaoBasica(credenciais_.Cliente, credenciais_.Segredo), "{\"access_token\":", 400,
       "invalid_request"},
      {"JSON array", AutenticacaoBasica(credenciais_.Cliente, credenciais_.Segredo), "[]", 400, "invalid_request"},
      {"no access_token", AutenticacaoBasica(credenciais_.Cliente, credenciais_.Segredo), "{\"jti\":\"x\"}", 400,
       "invalid_request"},
      {"access_token not text", AutenticacaoBasica(credenciais_.Cliente, credenciais_.Segredo), "{\"access_token\":12}",
       400, "invalid_request"},
      // The token as the client keeps it, every key in its form, nothing else.
      {"no expires_in", basica, comChave("expires_in", sem), 400, "invalid_request"},
      {"expires_in as text", basica, comChave("expires_in", "3600"), 400, "invalid_request"},
      {"no jti", basica, comChave("jti", sem), 400, "invalid_request"},
      {"no dT_Consulta", basica, comChave("dT_Consulta", sem), 400, "invalid_request"},
      {"dT_Consulta without milliseconds", basica, comChave("dT_Consulta", "2026-07-28T14:03:09Z"), 400,
       "invalid_request"},
      {"dT_Consulta not a date", basica, comChave("dT_Consulta", "2026-02-30T14:03:09.120Z"), 400, "invalid_request"},
      {"an extra key", basica, comChave("token_type", "bearer"), 400, "invalid_request"},
  };
  // Both endpoints follow the same rules for client and body, so the 13 cases run against each, 26
  // requests in all.
  for (const char* caminho : {"/nfceapi/oauth/validToken", "/nfceapi/oauth/logoff"}) {
    for (const auto& caso : kCasos) {
      SCOPED_TRACE(std::string(caminho) + ": " + caso.Nome);
      const auto resposta = cliente_->Post(caminho, caso.Cabecalhos, caso.Corpo, "application/json");
      ASSERT_TRUE(resposta);
      EXPECT_EQ(resposta->status, caso.Status);
      EXPECT_EQ(Json(resposta).value("error", ""), caso.Erro) << resposta->body;
    }
    // Credentials and body are the good ones here, which leaves the content type as the cause of
    // the 415.
    const auto comoTexto = cliente_->Post(caminho, basica, corpo, "text/plain");
    ASSERT_TRUE(comoTexto);
    EXPECT_EQ(comoTexto->status, 415);
    EXPECT_EQ(Json(comoTexto).value("error", ""), "invalid_request");
  }
  // None of the refused logoffs revoked the token.
  EXPECT_EQ(Json(PostaComCliente("/oauth/validToken", corpo)), nlohmann::json(true));
}

TEST_F(TokenEndpointsTest, LogoffRevokesTheTokenEverywhere) {
  const auto token = ObtemToken();
  const std::string corpo = CorpoDoToken(token);
  const std::string portador = "Bearer " + token.value("access_token", "");
  // Shows that the token works before the logoff, so the 401 further down can be put down to the
  // revocation.
  ASSERT_EQ(Api("/api/statusAPI", portador)->status, 200);

  const auto logoff = PostaComCliente("/oauth/logoff", corpo);
  ASSERT_TRUE(logoff);
  EXPECT_EQ(logoff->status, 200);

  // The body is still well formed and the client is right, so the revoked token gets false and not
  // an error.
  EXPECT_EQ(Json(PostaComCliente("/oauth/validToken", corpo)), nlohmann::json(false));
  const auto depois = Api("/api/statusAPI", portador);
  ASSERT_TRUE(depois);
  EXPECT_EQ(depois->status, 401);
  // A second logoff of the same token still succeeds: the token is gone, as asked.
  EXPECT_EQ(PostaComCliente("/oauth/logoff", corpo)->status, 200);
  // Other tokens are untouched.
  EXPECT_EQ(Api("/api/statusAPI", "Bearer " + ObtemToken().value("access_token", ""))->status, 200);
}

}  // namespace
