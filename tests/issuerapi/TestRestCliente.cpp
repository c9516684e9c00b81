#include <gtest/gtest.h>

#include "issuerapi/Rest.Cliente.h"
#include "ScriptedHttpServer.h"
#include "foundation/Util.Exception.h"

namespace {

class RestClienteTeste : public ::testing::Test {
 protected:
  RestClienteTeste() {
    request.SetClient(&client);
    request.SetResponse(&response);
  }

  void Envia(const std::string& caminho) {
    client.SetBaseURL(servidor.BaseUrl(caminho));
    request.Execute();
  }

  ScriptedHttpServer servidor;
  TRESTClient client;
  TRESTRequest request;
  TRESTResponse response;
};

TEST_F(RestClienteTeste, EnviaAoEnderecoComoDefinidoSemNadaAcrescentado) {
  servidor.Answer("/nfceapi/api/statusAPI", 200, "");
  Envia("/nfceapi/api/statusAPI");
  ASSERT_EQ(servidor.Paths(), std::vector<std::string>{"/nfceapi/api/statusAPI"});
  EXPECT_EQ(servidor.Requests()[0].method, "POST");
  EXPECT_EQ(servidor.Requests()[0].query, "");
}

TEST_F(RestClienteTeste, CabecalhoVaiSemCodificacao) {
  request.AddParameter("Authorization", "Bearer a+b/c= ç", TRESTRequestParameterKind::HttpHeader);
  Envia("/x");
  EXPECT_EQ(servidor.Requests()[0].Header("Authorization"), "Bearer a+b/c= ç");
}

TEST_F(RestClienteTeste, CabecalhoComQuebraDeLinhaERecusadoSemEnviar) {
  request.AddParameter("Authorization", "Bearer x\r\nX-Outro: 1", TRESTRequestParameterKind::HttpHeader);
  EXPECT_THROW(Envia("/x"), Exception);
  EXPECT_TRUE(servidor.Requests().empty());
}

TEST_F(RestClienteTeste, FormularioCodificadoNaOrdemEmQueFoiAcrescentado) {
  client.SetContentType("application/x-www-form-urlencoded");
  request.AddParameter("z", "último & primeiro=1");
  request.AddParameter("a", "a+b c%");
  request.AddParameter("m", "");
  Envia("/form");
  const RecordedRequest pedido = servidor.Requests()[0];
  EXPECT_EQ(pedido.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(pedido.body, "z=%C3%BAltimo%20%26%20primeiro%3D1&a=a%2Bb%20c%25&m=");
  EXPECT_EQ(pedido.FieldNames(), (std::vector<std::string>{"z", "a", "m"}));
  EXPECT_EQ(pedido.Field("z"), "último & primeiro=1");
  EXPECT_EQ(pedido.Field("a"), "a+b c%");
}

TEST_F(RestClienteTeste, AutenticacaoBasicaSoComAutenticadorAnexado) {
  THTTPBasicAuthenticator autenticador("cliente.x@y", "s@1");
  Envia("/sem");
  client.SetAuthenticator(&autenticador);
  Envia("/com");
  EXPECT_FALSE(servidor.RequestsTo("/sem")[0].HasHeader("Authorization"));
  // base64("cliente.x@y:s@1")
  EXPECT_EQ(servidor.RequestsTo("/com")[0].Header("Authorization"), "Basic Y2xpZW50ZS54QHk6c0Ax");
}

TEST_F(RestClienteTeste, CorpoComSeuTipoDeConteudo) {
  request.AddBody(R"({"a":1})", "application/json");
  Envia("/corpo");
  EXPECT_EQ(servidor.Requests()[0].body, R"({"a":1})");
  EXPECT_EQ(servidor.Requests()[0].Header("Content-Type"), "application/json");
}

TEST_F(RestClienteTeste, GetSemCorpo) {
  request.SetMethod(TRESTRequestMethod::rmGET);
  Envia("/busca");
  EXPECT_EQ(servidor.Requests()[0].method, "GET");
  EXPECT_EQ(servidor.Requests()[0].body, "");
}

TEST_F(RestClienteTeste, SemRespostaLevantaErroEStatusFicaZero) {
  client.SetBaseURL(ScriptedHttpServer::UnusedBaseUrl("/x"));
  EXPECT_THROW(request.Execute(), Exception);
  EXPECT_EQ(response.StatusCode(), 0);
}

TEST_F(RestClienteTeste, StatusAbaixoDe500NaoLevanta) {
  servidor.Answer("/x", 499, R"({"error":"quase"})");
  EXPECT_NO_THROW(Envia("/x"));
  EXPECT_EQ(response.StatusCode(), 499);
}

TEST_F(RestClienteTeste, Status500LevantaEMantemStatusRazaoECorpo) {
  servidor.Answer("/x", 503, R"({"error":"ocupado"})");
  EXPECT_THROW(Envia("/x"), Exception);
  EXPECT_EQ(response.StatusCode(), 503);
  EXPECT_EQ(response.StatusText(), "Service Unavailable");
  EXPECT_EQ(response.Content(), R"({"error":"ocupado"})");
  EXPECT_NE(response.JSONText().find("\"ocupado\""), std::string::npos);
}

TEST_F(RestClienteTeste, TextoJsonIndentadoOuVazio) {
  struct Caso {
    std::string corpo;
    std::string json;
  };
  const Caso casos[] = {
      {R"({"b":1,"a":[true,2.5]})", "{\n  \"b\": 1,\n  \"a\": [\n    true,\n    2.5\n  ]\n}"},
      {"true", "true"},
      {"não é json", ""},
      {"", ""},
  };
  for (const Caso& caso : casos) {
    servidor.Answer("/j", 200, caso.corpo, "text/plain");
    Envia("/j");
    EXPECT_EQ(response.Content(), caso.corpo);
    EXPECT_EQ(response.JSONText(), caso.json) << caso.corpo;
  }
}

TEST_F(RestClienteTeste, ConexoesCompartilhadasAtendemVariosPedidos) {
  TConexoesHttp conexoes;
  client.SetConexoes(&conexoes);
  servidor.Answer("/r", 200, "ok", "text/plain");
  for (int i = 0; i < 3; ++i) Envia("/r");
  EXPECT_EQ(servidor.CountTo("/r"), 3u);
  EXPECT_EQ(response.Content(), "ok");
}

TEST(CodificaSegmentoUrl, CodificaTudoForaDoConjuntoNaoReservado) {
  EXPECT_EQ(CodificaSegmentoUrl("a/b?c d#ç~._-"), "a%2Fb%3Fc%20d%23%C3%A7~._-");
}

}  // namespace
