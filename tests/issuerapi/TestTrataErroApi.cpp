#include "ApiTest.h"

namespace {

using TrataErroApiTest = ApiTest;

TEST_F(TrataErroApiTest, ExtractsTheErrorOrRefusesTheText) {
  struct Caso {
    const char* texto;
    std::optional<std::string> resultado;
    const char* msgErroDepois;
  };
  const Caso casos[] = {
      {R"({"error":"invalid_token","error_description":"x"})", "invalid_token", "invalid_token"},
      {R"({"foo":1})", "", ""},
      {R"({"ERROR":"maiusculas"})", "maiusculas", "maiusculas"},
      {"", std::nullopt, "maiusculas"},
      {" \r\n\t ", std::nullopt, "maiusculas"},
      {"[]", std::nullopt, "maiusculas"},
      {"não json", std::nullopt, "maiusculas"},
      {R"({"error":{"a":1}})", std::nullopt, "maiusculas"},
  };
  for (const Caso& caso : casos) {
    EXPECT_EQ(TNFCEApiAcessoTeste::TrataErroAPI(api, caso.texto), caso.resultado) << caso.texto;
    EXPECT_EQ(api.MsgErro(), caso.msgErroDepois) << caso.texto;
  }
  EXPECT_EQ(ContaLinhas("DEBUG  : [TNFCEApi                        ] Tratando falha na leitura do Json:\r\n"),
            std::size(casos));
  EXPECT_EQ(ContaLinhas("ERRO   : [TNFCEApi                        ] Falha no tratamento de erros API: Motivo:\r\n"),
            3u);
}

}  // namespace

namespace {

// Only secrets are masked: any other answer reaches the log exactly as it came.
TEST_F(TrataErroApiTest, TextWithoutSecretsGoesToTheLogAsItCame) {
  const char* textos[] = {
      R"({"error":"invalid_token","error_description":"x"})",
      R"({ "error" : "busy", "detalhe" : [1, 2.50] })",
      "[]",
  };
  for (const char* texto : textos) {
    TNFCEApiAcessoTeste::TrataErroAPI(api, texto);
    EXPECT_EQ(ContaLinhas(std::string("] Tratando falha na leitura do Json:\r\n") + texto), 1u) << texto;
  }
}

}  // namespace
