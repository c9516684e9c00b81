/*
 * Runs operation descriptions, written out in each test, against the fixture's server and checks
 * the request sent, the answer returned and the lines logged. A test sets the server's answer for
 * a path, calls Executa, and then looks at the recorded requests and the log. Log counts add up
 * within a test, so an expected number covers the calls made so far, and moving a call changes it.
 */
#include "ApiTest.h"

// The departures that the document, company and user operations make from the common steps,
// run on rows of their own.
namespace {

class OperationModelTest : public ApiTest {
 protected:
  std::unique_ptr<TBaseResponse> Executa(const TOperacaoApi& operacao, const TChamadaApi& chamada = {}) {
    // The class of the answer is passed in, and it is what makes the cast in the next line valid.
    // When the operation gives no answer the released pointer is null, which the tests take as the
    // sign of a failed status.
    TResultadoOperacao resultado = TNFCEApiAcessoTeste::Executa(api, operacao, chamada, &TBaseResponse::Classe());
    return std::unique_ptr<TBaseResponse>(static_cast<TBaseResponse*>(resultado.Resposta.release()));
  }

  const std::string kPrefixo = "Falha ao buscar: ";
};

TEST_F(OperationModelTest, GetWithAnEncodedSegmentWithoutABodyKeepingThePreparation) {
  const TOperacaoApi busca{.Caminho = "/api/usuarios/login/",
                           .Metodo = TRESTRequestMethod::rmGET,
                           .TextoEntrada = "Busca Usuario Por Login",
                           .TextoAposPreparo = "Usuário consultado: ",
                           .TextoFalha = "Cadastro do usuário não realizado. Código HTTP:",
                           .NomeTratador = "Busca Usuario Login",
                           .PrefixoErro = kPrefixo};
  servidor.Answer(Caminho("/api/usuarios/login/jo/ão?x"), 200, R"({"versaoAPI":"2"})");
  // The path receives the encoded segment, but the log complements take the plain text, so the
  // lines stay readable.
  const auto resposta = Executa(busca, {.ComplementoCaminho = CodificaSegmentoUrl("jo/ão?x"),
                                        .ComplementoEntrada = "jo/ão?x",
                                        .ComplementoAposPreparo = "jo/ão?x"});
  ASSERT_NE(resposta, nullptr);
  EXPECT_EQ(resposta->versaoAPI(), "2");
  const RecordedRequest pedido = servidor.Requests().back();
  EXPECT_EQ(pedido.method, "GET");
  // Unencoded, the slash would split the segment and the question mark would start a query. The
  // accented letter is two bytes in UTF-8, hence %C3%A3.
  EXPECT_EQ(pedido.target, "/nfceapi/api/usuarios/login/jo%2F%C3%A3o%3Fx");
  EXPECT_EQ(pedido.body, "");
  EXPECT_EQ(pedido.Header("Authorization"), "Bearer " + kTokenDeTeste);
  EXPECT_EQ(pedido.Header("Content-Type"), "application/json");
  // Text and complement are joined with nothing between them; a separator has to be part of the
  // text, as in the next check.
  EXPECT_EQ(ContaLinhas("] Busca Usuario Por Loginjo/ão?x"), 1u);
  EXPECT_EQ(ContaLinhas("] Usuário consultado: jo/ão?x"), 1u);
}

TEST_F(OperationModelTest, StatusWithItsOwnTextOrWithoutALine) {
  const TOperacaoApi busca{.Caminho = "/api/empresas/cnpj/1",
                           .Metodo = TRESTRequestMethod::rmGET,
                           .TextoFalha = "Cadastro do empresa não localizado. Código HTTP:",
                           .NomeTratador = "Busca Empresa CNPJ",
                           .PrefixoErro = kPrefixo,
                           .TextosPorStatus = {{204, "Falha ao buscar empresa. Código HTTP:"}}};
  TOperacaoApi semLinha = busca;
  // An empty text for a status silences its line, which differs from having no entry, where
  // TextoFalha is used.
  semLinha.TextosPorStatus = {{204, ""}};

  servidor.Answer(Caminho("/api/empresas/cnpj/1"), 204, "");
  EXPECT_EQ(Executa(busca), nullptr);
  EXPECT_EQ(Executa(semLinha), nullptr);
  servidor.Answer(Caminho("/api/empresas/cnpj/1"), 404, "");
  EXPECT_EQ(Executa(busca), nullptr);

  EXPECT_EQ(
      ContaLinhas("ERRO   : [TNFCEApi                        ] Falha ao buscar empresa. Código HTTP:204No Content"),
      1u);
  EXPECT_EQ(ContaLinhas("Cadastro do empresa não localizado. Código HTTP:404Not Found"), 1u);
  // Three calls failed but only two left a line, because the empty text silenced the second.
  EXPECT_EQ(ContaLinhas("ERRO"), 2u) << Log();
}

TEST_F(OperationModelTest, BadStatusRaisedGoesThroughTheHandler) {
  const TOperacaoApi consulta{.Caminho = "/api/consultarNFCe",
                              .TempoLimite = 30000,
                              .TextoEntrada = "Consultar Nota",
                              .TextoFalha = "Consulta na SEFAZ não realizada. Código HTTP:",
                              .NomeTratador = "CONSULTAR_NFCE",
                              .PrefixoErro = "Falha ao consultar o sistema emissor: ",
                              .LevantaEmFalhaDeStatus = true,
                              .LogaRespostaAntesDeLer = true};
  // The error text in the body becomes the message of the exception, after the operation's prefix.
  servidor.Answer(Caminho("/api/consultarNFCe"), 404, R"({"error":"nota inexistente"})");
  try {
    Executa(consulta);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Falha ao consultar o sistema emissor: nota inexistente");
  }
  servidor.Answer(Caminho("/api/consultarNFCe"), 404, "sem json");
  // Without an error text to read from the body nothing is raised, even with
  // LevantaEmFalhaDeStatus set, and the call returns null.
  EXPECT_EQ(Executa(consulta), nullptr);
  EXPECT_EQ(
      ContaLinhas(
          "Falha no método: CONSULTAR_NFCE. Motivo:\r\nConsulta na SEFAZ não realizada. Código HTTP:404Not Found"),
      2u);

  servidor.Answer(Caminho("/api/consultarNFCe"), 200, R"({"versaoAPI":"7"})");
  ASSERT_NE(Executa(consulta), nullptr);
  // The answer is logged indented by two spaces and at the error level, although the call
  // succeeded.
  EXPECT_EQ(ContaLinhas("ERRO   : [TNFCEApi                        ] {\n  \"versaoAPI\": \"7\"\n}"), 1u) << Log();
}

TEST_F(OperationModelTest, CallersBodyRepeatedEntryAndAlternativeSuccessStatus) {
  const TOperacaoApi cadastro{.Caminho = "/api/cancelarNFCe",
                              .StatusSucesso = {200, 201},
                              .TextoEntrada = "NFC-e a ser cancelada: ",
                              .TextoFalha = "Cancelamento de NFCE não realizado. Código HTTP:",
                              .NomeTratador = "METODO_CANCELAR_NFCE",
                              .PrefixoErro = "Falha ao cancelar NFC-e no sistema emissor:\r\n",
                              .RepeteEntradaAposCorpo = true};
  TConsultaStatusRequest pedido;
  pedido.Setcnpj("11222333000181");
  servidor.Answer(Caminho("/api/cancelarNFCe"), 201, R"({"versaoAPI":"3"})");
  // Corpo takes the address of a local object, so that object must live until the call returns.
  const auto resposta = Executa(cadastro, {.ComplementoEntrada = pedido.ToJsonString(), .Corpo = &pedido});
  ASSERT_NE(resposta, nullptr);
  EXPECT_EQ(resposta->versaoAPI(), "3");
  EXPECT_EQ(servidor.RequestsTo(Caminho("/api/cancelarNFCe")).at(0).body, R"({"cnpj":"11222333000181"})");
  // Counted twice: once on entry and once more after the body, as RepeteEntradaAposCorpo asks.
  EXPECT_EQ(ContaLinhas(R"(] NFC-e a ser cancelada: {"cnpj":"11222333000181"})"), 2u);
  // 202 is a 2xx status too, but success is only what StatusSucesso lists, so this call fails and
  // logs its line.
  servidor.Answer(Caminho("/api/cancelarNFCe"), 202, "");
  EXPECT_EQ(Executa(cadastro), nullptr);
  EXPECT_EQ(ContaLinhas("Cancelamento de NFCE não realizado. Código HTTP:202Accepted"), 1u);
}

}  // namespace
