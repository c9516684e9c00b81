#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "EsperaAte.h"
#include "issuerapi/Rest.Cliente.h"
#include "Rest.Cliente.Pedido.h"
#include "ScriptedHttpServer.h"
#include "foundation/Util.Exception.h"

namespace {

class RestClientTest : public ::testing::Test {
 protected:
  RestClientTest() {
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

TEST_F(RestClientTest, SendsToTheAddressAsSetWithNothingAdded) {
  servidor.Answer("/nfceapi/api/statusAPI", 200, "");
  Envia("/nfceapi/api/statusAPI");
  ASSERT_EQ(servidor.Paths(), std::vector<std::string>{"/nfceapi/api/statusAPI"});
  EXPECT_EQ(servidor.Requests()[0].method, "POST");
  EXPECT_EQ(servidor.Requests()[0].query, "");
}

TEST_F(RestClientTest, HeaderGoesUnencoded) {
  request.AddParameter("Authorization", "Bearer a+b/c= ç", TRESTRequestParameterKind::HttpHeader);
  Envia("/x");
  EXPECT_EQ(servidor.Requests()[0].Header("Authorization"), "Bearer a+b/c= ç");
}

TEST_F(RestClientTest, HeaderWithALineBreakIsRefusedWithoutSending) {
  request.AddParameter("Authorization", "Bearer x\r\nX-Outro: 1", TRESTRequestParameterKind::HttpHeader);
  EXPECT_THROW(Envia("/x"), Exception);
  EXPECT_TRUE(servidor.Requests().empty());
}

TEST_F(RestClientTest, FormEncodedInTheOrderItWasAdded) {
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

TEST_F(RestClientTest, BasicAuthenticationOnlyWithAnAttachedAuthenticator) {
  THTTPBasicAuthenticator autenticador("cliente.x@y", "s@1");
  Envia("/sem");
  client.SetAuthenticator(&autenticador);
  Envia("/com");
  EXPECT_FALSE(servidor.RequestsTo("/sem")[0].HasHeader("Authorization"));
  // base64("cliente.x@y:s@1")
  EXPECT_EQ(servidor.RequestsTo("/com")[0].Header("Authorization"), "Basic Y2xpZW50ZS54QHk6c0Ax");
}

TEST_F(RestClientTest, BodyWithItsContentType) {
  request.AddBody(R"({"a":1})", "application/json");
  Envia("/corpo");
  EXPECT_EQ(servidor.Requests()[0].body, R"({"a":1})");
  EXPECT_EQ(servidor.Requests()[0].Header("Content-Type"), "application/json");
}

TEST_F(RestClientTest, GetWithoutABody) {
  request.SetMethod(TRESTRequestMethod::rmGET);
  Envia("/busca");
  EXPECT_EQ(servidor.Requests()[0].method, "GET");
  EXPECT_EQ(servidor.Requests()[0].body, "");
}

TEST_F(RestClientTest, NoAnswerRaisesAndTheStatusStaysZero) {
  client.SetBaseURL(ScriptedHttpServer::UnusedBaseUrl("/x"));
  EXPECT_THROW(request.Execute(), Exception);
  EXPECT_EQ(response.StatusCode(), 0);
}

TEST_F(RestClientTest, StatusBelow500DoesNotRaise) {
  servidor.Answer("/x", 499, R"({"error":"quase"})");
  EXPECT_NO_THROW(Envia("/x"));
  EXPECT_EQ(response.StatusCode(), 499);
}

TEST_F(RestClientTest, Status500RaisesAndKeepsStatusReasonAndBody) {
  servidor.Answer("/x", 503, R"({"error":"ocupado"})");
  EXPECT_THROW(Envia("/x"), Exception);
  EXPECT_EQ(response.StatusCode(), 503);
  EXPECT_EQ(response.StatusText(), "Service Unavailable");
  EXPECT_EQ(response.Content(), R"({"error":"ocupado"})");
  EXPECT_NE(response.JSONText().find("\"ocupado\""), std::string::npos);
}

TEST_F(RestClientTest, JsonTextIndentedOrEmpty) {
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

TEST_F(RestClientTest, SharedConnectionsServeSeveralRequests) {
  TConexoesHttp conexoes;
  client.SetConexoes(&conexoes);
  servidor.Answer("/r", 200, "ok", "text/plain");
  for (int i = 0; i < 3; ++i) Envia("/r");
  EXPECT_EQ(servidor.CountTo("/r"), 3u);
  EXPECT_EQ(response.Content(), "ok");
}

TEST_F(RestClientTest, AnswerAboveTheLimitStopsWithAReason) {
  struct Caso {
    std::size_t tamanho;
    bool aceita;
  };
  for (const Caso caso : {Caso{TRESTRequest::kTamanhoMaximoResposta, true},
                          Caso{TRESTRequest::kTamanhoMaximoResposta + 1, false}, Caso{12u << 20, false}}) {
    servidor.Answer("/grande", 200, std::string(caso.tamanho, ' '), "text/plain");
    try {
      Envia("/grande");
      EXPECT_TRUE(caso.aceita) << caso.tamanho;
      EXPECT_EQ(response.Content().size(), caso.tamanho);
    } catch (const Exception& e) {
      EXPECT_FALSE(caso.aceita) << caso.tamanho;
      EXPECT_STREQ(e.what(), "Resposta HTTP maior que o limite de 4194304 bytes");
    }
  }
}

TEST_F(RestClientTest, BodyDeclaredInAWesternCodePageArrivesInUtf8) {
  struct Caso {
    std::string tipo;
    std::string corpo;
    std::string lido;
  };
  const Caso casos[] = {
      {"application/json; charset=ISO-8859-1", "{\"m\":\"opera\xE7\xE3o\"}", "{\"m\":\"operação\"}"},
      {"text/plain;charset=\"windows-1252\"",
       "\x80 \x93"
       "a\x94",
       "€ “a”"},
      {"application/json; Charset=latin1", "\xC9", "É"},
      {"application/json; charset=utf-8", "operação", "operação"},
      {"application/json", "operação", "operação"},
  };
  for (const Caso& caso : casos) {
    servidor.Answer("/c", 200, caso.corpo, caso.tipo);
    Envia("/c");
    EXPECT_EQ(response.Content(), caso.lido) << caso.tipo;
  }
}

// Holds each answer to `caminho` until released (or 20 s pass). The state outlives this object,
// so that a handler still running when the test ends finds it.
class RespostaRetida {
 public:
  RespostaRetida(ScriptedHttpServer& servidor, const std::string& caminho) : vEstado(std::make_shared<Estado>()) {
    servidor.Handle(caminho, [estado = vEstado](const RecordedRequest&) {
      std::unique_lock lock(estado->mutex);
      ++estado->recebidos;
      estado->liberada.wait_for(lock, std::chrono::seconds(20), [&] { return estado->libera; });
      return ScriptedAnswer{200, "tarde", "text/plain", {}};
    });
  }
  ~RespostaRetida() { Libera(); }
  void Libera() {
    std::lock_guard lock(vEstado->mutex);
    vEstado->libera = true;
    vEstado->liberada.notify_all();
  }
  bool Recebeu() {
    std::lock_guard lock(vEstado->mutex);
    return vEstado->recebidos > 0;
  }

 private:
  struct Estado {
    std::mutex mutex;
    std::condition_variable liberada;
    int recebidos = 0;
    bool libera = false;
  };
  std::shared_ptr<Estado> vEstado;
};

// A request made with its own client, as each worker thread does.
void EnviaComClienteProprio(TConexoesHttp& conexoes, const std::string& endereco) {
  TRESTClient client;
  TRESTRequest request;
  TRESTResponse response;
  client.SetConexoes(&conexoes);
  client.SetBaseURL(endereco);
  request.SetClient(&client);
  request.SetResponse(&response);
  request.Execute();
}

TEST_F(RestClientTest, SimultaneousTransfersNeverShareAConnection) {
  std::vector<RecordedRequest> pedidos;
  {
    TConexoesHttp conexoes;
    {
      RespostaRetida retida(servidor, "/lento");
      std::vector<std::thread> threads;
      for (int i = 0; i < 3; ++i)
        threads.emplace_back([&] { EnviaComClienteProprio(conexoes, servidor.BaseUrl("/lento")); });
      ASSERT_TRUE(EsperaAte([&] { return servidor.CountTo("/lento") == 3; }, std::chrono::seconds(10)));
      retida.Libera();
      for (std::thread& thread : threads) thread.join();
    }
    servidor.Answer("/r", 200, "ok", "text/plain");
    EnviaComClienteProprio(conexoes, servidor.BaseUrl("/r"));
    pedidos = servidor.Requests();
  }
  ASSERT_EQ(pedidos.size(), 4u);
  std::set<int> portas;
  for (int i = 0; i < 3; ++i) portas.insert(pedidos[i].remotePort);
  EXPECT_EQ(portas.size(), 3u);  // one connection per transfer in flight
  EXPECT_EQ(portas.count(pedidos[3].remotePort), 1u) << "a later transfer reuses an idle connection";
}

TEST_F(RestClientTest, RequestTimeLimitHoldsAgainstAServerThatDoesNotAnswer) {
  RespostaRetida retida(servidor, "/lento");
  request.SetTimeout(200);
  try {
    Envia("/lento");
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("imed out"), std::string::npos) << e.what();
  }
}

TEST_F(RestClientTest, CancelStopsATransferUnderWay) {
  TConexoesHttp conexoes;
  client.SetConexoes(&conexoes);
  RespostaRetida retida(servidor, "/lento");
  std::string motivo;
  std::thread pedido([&] {
    try {
      Envia("/lento");
    } catch (const Exception& e) {
      motivo = e.what();
    }
  });
  ASSERT_TRUE(EsperaAte([&] { return retida.Recebeu(); }, std::chrono::seconds(10)));
  conexoes.Cancela();
  pedido.join();
  EXPECT_EQ(motivo, TRESTRequest::kMensagemCancelada);
  // Nothing more goes out once cancelled.
  EXPECT_THROW(Envia("/lento"), Exception);
  EXPECT_EQ(servidor.CountTo("/lento"), 1u);
}

// A client and a request as an operation leaves them before executing.
struct PedidoMontado {
  TRESTClient cliente;
  TRESTRequest pedido;
};

TEST(BodyBuilding, OwnBodyOrFormWithTheContentTypeThatFits) {
  struct Caso {
    const char* nome;
    std::function<void(PedidoMontado&)> monta;
    std::string texto;
    std::string tipo;
  };
  const auto campos = [](PedidoMontado& m) {
    m.cliente.Params().push_back({"cliente", "c 1", TRESTRequestParameterKind::GetOrPost});
    m.pedido.AddParameter("Authorization", "Bearer x", TRESTRequestParameterKind::HttpHeader);
    m.pedido.AddParameter("grant_type", "password");
  };
  const Caso casos[] = {
      {"nada", [](PedidoMontado&) {}, "", ""},
      {"so o tipo do cliente", [](PedidoMontado& m) { m.cliente.SetContentType("application/json"); }, "",
       "application/json"},
      {"campos do cliente antes dos do pedido", campos, "cliente=c%201&grant_type=password",
       "application/x-www-form-urlencoded"},
      {"campos sob o tipo do cliente",
       [&](PedidoMontado& m) {
         campos(m);
         m.cliente.SetContentType("text/plain");
       },
       "cliente=c%201&grant_type=password", "text/plain"},
      {"corpo proprio em vez dos campos",
       [&](PedidoMontado& m) {
         campos(m);
         m.cliente.SetContentType("text/plain");
         m.pedido.AddBody(R"({"a":1})", "application/json");
       },
       R"({"a":1})", "application/json"},
      {"corpo sem tipo leva o do cliente",
       [](PedidoMontado& m) {
         m.cliente.SetContentType("application/json");
         m.pedido.AddBody("[]", "");
       },
       "[]", "application/json"},
      {"corpo vazio ainda vale mais que os campos",
       [&](PedidoMontado& m) {
         campos(m);
         m.pedido.AddBody("", "application/json");
       },
       "", "application/json"},
      {"corpo limpo volta aos campos",
       [&](PedidoMontado& m) {
         campos(m);
         m.pedido.AddBody("[]", "application/json");
         m.pedido.ClearBody();
       },
       "cliente=c%201&grant_type=password", "application/x-www-form-urlencoded"},
  };
  for (const Caso& caso : casos) {
    PedidoMontado m;
    caso.monta(m);
    const TCorpoPedido corpo = MontaCorpo(m.cliente, m.pedido);
    EXPECT_EQ(corpo.Texto, caso.texto) << caso.nome;
    EXPECT_EQ(corpo.TipoConteudo, caso.tipo) << caso.nome;
  }
}

TEST(HeaderLines, NoContinuationContentTypeThenTheHeadersInOrder) {
  PedidoMontado m;
  EXPECT_EQ(LinhasDeCabecalho(m.cliente, m.pedido, ""), std::vector<std::string>{"Expect:"});

  m.cliente.Params().push_back({"X-Cliente", "1", TRESTRequestParameterKind::HttpHeader});
  m.cliente.Params().push_back({"campo", "fora", TRESTRequestParameterKind::GetOrPost});
  m.pedido.AddParameter("Authorization", "Bearer a+b/c= ç", TRESTRequestParameterKind::HttpHeader);
  m.pedido.AddParameter("outro", "fora");
  m.pedido.AddParameter("X-Vazio", "", TRESTRequestParameterKind::HttpHeader);
  EXPECT_EQ(LinhasDeCabecalho(m.cliente, m.pedido, "application/json"),
            (std::vector<std::string>{"Expect:", "Content-Type: application/json", "X-Cliente: 1",
                                      "Authorization: Bearer a+b/c= ç", "X-Vazio: "}));
}

TEST(HeaderLines, RefusesANameOrValueThatWouldBreakTheHeaderBlock) {
  const TRESTRequestParameter invalidos[] = {
      {"X:Y", "v", TRESTRequestParameterKind::HttpHeader},  {"X\r", "v", TRESTRequestParameterKind::HttpHeader},
      {"X\n", "v", TRESTRequestParameterKind::HttpHeader},  {"X", "a\rb", TRESTRequestParameterKind::HttpHeader},
      {"X", "a\nb", TRESTRequestParameterKind::HttpHeader},
  };
  for (const TRESTRequestParameter& invalido : invalidos) {
    for (const bool doCliente : {true, false}) {
      PedidoMontado m;
      (doCliente ? m.cliente.Params() : m.pedido.Params()).push_back(invalido);
      try {
        LinhasDeCabecalho(m.cliente, m.pedido, "");
        ADD_FAILURE() << invalido.Name << invalido.Value;
      } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Cabeçalho HTTP inválido: " + invalido.Name);
      }
    }
  }
  PedidoMontado m;
  m.pedido.AddParameter("X", "a:b", TRESTRequestParameterKind::HttpHeader);
  EXPECT_EQ(LinhasDeCabecalho(m.cliente, m.pedido, "").back(), "X: a:b") << "a colon in a value is ordinary";
}

TEST(UrlSegmentEncoding, EncodesEverythingOutsideTheUnreservedSet) {
  EXPECT_EQ(CodificaSegmentoUrl("a/b?c d#ç~._-"), "a%2Fb%3Fc%20d%23%C3%A7~._-");
}

}  // namespace
