/*
 * Checks how the document, company and user models are written to JSON and read back. A complete
 * document is compared with a fixture file, first key by key and then as one text, while the other
 * tests use small objects or short JSON texts. Amounts of money go through a parameterized suite
 * that sends the same value through the setter, the reader and reflection, all of which must round
 * alike. The last groups cover dates kept as text and which child objects exist before an answer
 * fills them.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cstring>

#include <nlohmann/json.hpp>

#include "NFCeCompleta.h"
#include "TempDir.h"
#include "foundation/Util.Exception.h"
#include "foundation/Util.Funcoes.Reflexao.h"
#include "issuerapi/Model.Cadastros.h"
#include "issuerapi/Model.Documentos.h"
#include "platform/Platform.Paths.h"

namespace {

using Json = nlohmann::ordered_json;

// The ordered JSON type keeps keys in the order of the file, which the order checks need; the
// default nlohmann type would sort them. A fixture that cannot be parsed throws and fails the
// test.
Json Fixture(const std::string& nome) {
  return Json::parse(ReadWholeFile(platform::PathFromUtf8(ORIEL_FIXTURES_ISSUERAPI) / platform::PathFromUtf8(nome)));
}

// Every key of `esperado`, in order and at every depth, with the same value.
void ComparaChaveAChave(const Json& esperado, const Json& obtido, const std::string& caminho) {
  // The type is compared first because nlohmann holds 10 and 10.0 to be equal, although one is an
  // integer and the other a floating-point number.
  ASSERT_EQ(esperado.type(), obtido.type()) << caminho;
  if (esperado.is_object()) {
    ASSERT_EQ(esperado.size(), obtido.size()) << caminho;
    auto e = esperado.begin();
    auto o = obtido.begin();
    // Both iterators advance together; the sizes were asserted equal, so the second cannot run
    // past its end.
    for (; e != esperado.end(); ++e, ++o) {
      // A fatal failure ends only this level of the recursion, and the levels above go on with
      // their next keys. Once two keys differ, going on here would compare unrelated values.
      ASSERT_EQ(e.key(), o.key()) << caminho;
      ComparaChaveAChave(e.value(), o.value(), caminho + "." + e.key());
    }
  } else if (esperado.is_array()) {
    ASSERT_EQ(esperado.size(), obtido.size()) << caminho;
    for (std::size_t i = 0; i < esperado.size(); ++i)
      ComparaChaveAChave(esperado[i], obtido[i], caminho + "[" + std::to_string(i) + "]");
  } else {
    // Not fatal, so one run reports every differing leaf at this level with its path.
    EXPECT_EQ(esperado, obtido) << caminho;
  }
}

TEST(NFCeModel, CompleteDocumentWrittenAsTheFixture) {
  const auto nfce = NFCeCompleta();
  const std::string texto = nfce->ToJsonString();
  const Json fixture = Fixture("nfce_completa.json");
  // Runs before the comparison of the whole text because it names the place of a difference, for
  // instance nfce.itens[0], where the other shows two long strings.
  ComparaChaveAChave(fixture, Json::parse(texto), "nfce");
  // Numbers in the general form: 10 as 10, 9.75 as 9.75.
  EXPECT_EQ(texto, fixture.dump());
}

TEST(NFCeModel, CompleteDocumentReadBackEqual) {
  const auto nfce = NFCeCompleta();
  const auto lido = TNfce::FromJsonString(nfce->ToJsonString());
  // Null means that no difference was found. The checks below pin some nested values directly,
  // without relying on the reflection.
  EXPECT_EQ(TFuncoesReflexao().ComparaObjetos(nfce.get(), lido.get(), mlLog), nullptr);
  ASSERT_EQ(lido->itens().size(), 1u);
  EXPECT_EQ(lido->itens()[0]->icms()->aliquotaadRem(), 1.2);
  EXPECT_EQ(lido->pagamento()->formasPagamento()[0]->cartao()->numeroAutorizacao(), "A1B2C3");
  // The date text carries whole seconds, so only an instant with zero milliseconds comes back
  // equal.
  EXPECT_EQ(lido->cabecalho()->dataEmissao(), EncodeDateTime({2025, 7, 28, 14, 3, 9, 0}));
}

TEST(NFCeModel, NewDocumentHasTheTwelveGroupsWithoutNil) {
  const Json json = Json::parse(TNfce().ToJsonString());
  std::vector<std::string> chaves;
  for (const auto& item : json.items()) chaves.push_back(item.key());
  EXPECT_EQ(chaves,
            (std::vector<std::string>{"autorizacoesXML", "cabecalho", "cnpjEmitente", "destinatario", "emitente",
                                      "itens", "transporte", "pagamento", "valoresTotais", "valoresTotaisIssqn",
                                      "informacoesAdicionais", "observacoesContribuinte"}));
  EXPECT_EQ(json["itens"], Json::array());
  EXPECT_EQ(json["autorizacoesXML"], Json::array());
  EXPECT_EQ(json["observacoesContribuinte"], Json::array());
  EXPECT_EQ(json["cnpjEmitente"], "");
  EXPECT_EQ(json["cabecalho"]["regerada"], false);
  EXPECT_EQ(json["cabecalho"]["numeroDocumento"], 0);
  // Date zero is written as an empty text, not as a date.
  EXPECT_EQ(json["cabecalho"]["dataEmissao"], "");
  EXPECT_TRUE(json["emitente"]["endereco"].is_object());
  EXPECT_TRUE(json["destinatario"]["endereco"].is_object());
  EXPECT_EQ(json["pagamento"]["formasPagamento"], Json::array());
  // Searches the whole text, so a null at any depth would fail, not only one among the groups.
  EXPECT_EQ(TNfce().ToJsonString().find("null"), std::string::npos);
}

TEST(NFCeModel, ItemWithTheFiveTaxesInFieldOrder) {
  const Json json = Json::parse(TItens().ToJsonString());
  std::vector<std::string> objetos;
  // Only members that are objects are collected, so scalar fields of the item do not affect this
  // list.
  for (const auto& item : json.items())
    if (item.value().is_object()) objetos.push_back(item.key());
  EXPECT_EQ(objetos, (std::vector<std::string>{"cofins", "icms", "issqn", "pis", "anp"}));
}

TEST(NFCeModel, CepWithALeadingZeroBecomesANumberWithoutIt) {
  TEndereco endereco;
  endereco.Setcep(1310100);  // 01310-100
  // The field is a number, so an eight-digit code that starts with zero is written with seven
  // digits. The comma in the search stops a longer number from matching.
  EXPECT_NE(endereco.ToJsonString().find(R"("cep":1310100,)"), std::string::npos) << endereco.ToJsonString();
}

// The card is written with its four empty texts although nothing set it, because a new payment
// form already has one.
TEST(NFCeModel, PaymentFormWithCurrencyAndCard) {
  TFormaPagamento forma;
  forma.SetvalorPagamento(12.5);
  EXPECT_EQ(forma.ToJsonString(),
            R"({"indicadorFormaPagamento":"","tipoPagamento":"","valorPagamento":12.5,"cartao":)"
            R"({"cnpj":"","bandeiraCartao":"","numeroAutorizacao":"","tipoIntegracaoPagamento":""}})");
}

// Currency keeps four decimals, a half on the fourth going to the even neighbour of the value as
// stored: 10.12345 and 0.00005 are stored a little above their halves, 2.00005 a little below,
// 0.03125 and 0.09375 are exact halves.
struct CasoMoeda {
  // Kept as text so that it can be parsed to a double for the setter and also be pasted into JSON
  // for the reader.
  const char* recebido;
  // The value expected from the getter, already rounded to four decimals.
  double guardado;
  const char* escrito;
};

void PrintTo(const CasoMoeda& caso, std::ostream* saida) { *saida << caso.recebido << " written as " << caso.escrito; }

class PaymentAmountInCurrency : public ::testing::TestWithParam<CasoMoeda> {};

TEST_P(PaymentAmountInCurrency, RoundedWhenStoredReadAndWritten) {
  const CasoMoeda caso = GetParam();
  double recebido = 0;
  // from_chars ignores the locale and gives the nearest double, which decides the side of a
  // near-half the value falls on. It needs the end of the text, hence strlen.
  std::from_chars(caso.recebido, caso.recebido + std::strlen(caso.recebido), recebido);
  // The comma closes the number: without it an expected 2 would also match 2.0001.
  const std::string esperado = std::string(R"("valorPagamento":)") + caso.escrito + ",";

  TFormaPagamento forma;
  forma.SetvalorPagamento(recebido);
  EXPECT_EQ(forma.valorPagamento(), caso.guardado);
  EXPECT_NE(forma.ToJsonString().find(esperado), std::string::npos) << forma.ToJsonString();

  const auto lida = TFormaPagamento::FromJsonString(std::string(R"({"valorPagamento":)") + caso.recebido + "}");
  EXPECT_EQ(lida->valorPagamento(), caso.guardado);
  // Rounding a value that is already rounded must not move it, so a second trip gives the same
  // amount.
  EXPECT_EQ(TFormaPagamento::FromJsonString(lida->ToJsonString())->valorPagamento(), caso.guardado);

  TFormaPagamento refletida;
  // Reflection is a separate way into the property and must round as the setter does.
  TFuncoesReflexao().PreenchePropriedade(&refletida, "valorPagamento", recebido);
  EXPECT_EQ(refletida.valorPagamento(), caso.guardado);
}

// In ten-thousandths 0.03125 is exactly 312.5 and goes to the even 312, while 0.09375 is 937.5 and
// goes to 938. The tiny negative must come out as 0 without a minus sign.
INSTANTIATE_TEST_SUITE_P(Values, PaymentAmountInCurrency,
                         ::testing::Values(CasoMoeda{"10.12345", 10.1235, "10.1235"},
                                           CasoMoeda{"1.23456", 1.2346, "1.2346"},
                                           CasoMoeda{"0.00005", 0.0001, "0.0001"}, CasoMoeda{"2.00005", 2, "2"},
                                           CasoMoeda{"0.03125", 0.0312, "0.0312"},
                                           CasoMoeda{"0.09375", 0.0938, "0.0938"},
                                           CasoMoeda{"123456789.98765", 123456789.9877, "123456789.9877"},
                                           CasoMoeda{"-10.12345", -10.1235, "-10.1235"}, CasoMoeda{"-0.00001", 0, "0"},
                                           CasoMoeda{"12.5", 12.5, "12.5"}));

// This amount is a plain floating-point field and not currency, so its fifth decimal survives.
TEST(NFCeModel, FloatingPointChangeIsNotRounded) {
  TPagamento pagamento;
  pagamento.SetvalorTroco(10.12345);
  EXPECT_NE(pagamento.ToJsonString().find(R"("valorTroco":10.12345})"), std::string::npos) << pagamento.ToJsonString();
}

TEST(NFCeModel, TextsWithQuotesControlsAndAccentsRoundTrip) {
  const std::string textos[] = {"simples", "aspas \"x\"", "barra \\ n", "linha\nnova\t", "ação", "\x01", ""};
  for (const std::string& texto : textos) {
    TInformacoesAdicionais info;
    info.SetinfCpl(texto);
    const std::string json = info.ToJsonString();
    // An independent parser reads the text first, so an escaping mistake cannot be hidden by a
    // reader that makes the same one.
    EXPECT_EQ(Json::parse(json)["infCpl"], texto) << json;
    EXPECT_EQ(TInformacoesAdicionais::FromJsonString(json)->infCpl(), texto);
  }
  TInformacoesAdicionais invalido;
  invalido.SetinfCpl("a\xff");  // not UTF-8: still valid JSON
  // Only the validity of the output is checked, not what the bad byte turns into.
  EXPECT_TRUE(Json::accept(invalido.ToJsonString()));
}

// ---- Date-text properties ----

TEST(DateText, KeepsTheTextAndReadsTheSameInstant) {
  // The property takes an instant, but the field holds text with a space between date and time and
  // no milliseconds.
  const TDateTime instante = EncodeDateTime({2025, 7, 28, 14, 3, 9, 0});
  TCabecalho cabecalho;
  cabecalho.SetdataEmissao(instante);
  EXPECT_NE(cabecalho.ToJsonString().find(R"("dataEmissao":"2025-07-28 14:03:09")"), std::string::npos);
  EXPECT_EQ(cabecalho.dataEmissao(), instante);

  TValoresTotaisISS totais;
  totais.SetdataPrestacaoServico(EncodeDateTime({2025, 1, 5, 8, 7, 6, 0}));
  EXPECT_NE(totais.ToJsonString().find(R"("dataPrestacaoServico":"2025-01-05 08:07:06")"), std::string::npos);
}

TEST(DateText, EmptyTextIsDateZeroAndInvalidTextRaises) {
  EXPECT_EQ(TCabecalho().dataEmissao(), 0.0);
  // Reading accepts the text because the field is a string; the conversion, and so the error,
  // comes only when the getter is called.
  const auto lido = TRetornoConsulta::FromJsonString(R"({"dataProtocolo":"28/07/2025"})");
  EXPECT_THROW(lido->dataProtocolo(), EConvertError);
}

TEST(DateText, EveryClassWithADateTextReadsFromJson) {
  const TDateTime instante = EncodeDateTime({2024, 2, 29, 23, 59, 58, 0});
  const std::string texto = "2024-02-29 23:59:58";
  EXPECT_EQ(TRetornoEnvioNfce::FromJsonString(R"({"dataHoraProtocolo":")" + texto + "\"}")->dataHoraProtocolo(),
            instante);
  EXPECT_EQ(TConsultaContingenciaResponse::FromJsonString(R"({"version":")" + texto + "\"}")->version(), instante);
  const auto nota = TRetornoStatusNota::FromJsonString(R"({"dataProtocolo":")" + texto + R"(","dataProtocoloCanc":")" +
                                                       texto + "\"}");
  EXPECT_EQ(nota->dataProtocolo(), instante);
  EXPECT_EQ(nota->dataProtocoloCanc(), instante);
  // The key is in capitals on purpose, since keys match in any letter case.
  EXPECT_EQ(TRetornoInutilizacao::FromJsonString(R"({"DATAPROTOCOLO":")" + texto + "\"}")->dataProtocolo(), instante);
  EXPECT_EQ(TRetornoInutilizacoes::FromJsonString(R"({"dataHoraProtocolo":")" + texto + "\"}")->dataHoraProtocolo(),
            instante);
  TConsultaContingenciaRequest pedido;
  pedido.Setversion(instante);
  EXPECT_EQ(pedido.ToJsonString(), R"({"cnpj":"","serie":0,"version":"2024-02-29 23:59:58"})");
}

// ---- Answers and ownership ----

TEST(DocumentsModel, CancellationHasAnIsoDateTimeAndAnswersWithChildren) {
  // This date is in ISO form with milliseconds, unlike the date texts above.
  const auto resposta = TCancelamentoNFCeResponse::FromJsonString(
      R"({"retornoCancelamentoNfce":{"dataHoraProtocolo":"2025-07-28T14:03:09.120Z","protocolo":"135"}})");
  EXPECT_EQ(resposta->retornoCancelamentoNfce()->dataHoraProtocolo(), EncodeDateTime({2025, 7, 28, 14, 3, 9, 120}));
  EXPECT_NE(resposta->retornoStatus(), nullptr);
  EXPECT_NE(resposta->retornoValidacao(), nullptr);
  EXPECT_NE(TNFCEResponse().retornoEnvioNfce(), nullptr);
  // This child stays null until an answer brings it, while the status inherited from the base
  // exists from the start. Each pointer is compared before its temporary owner dies at the end of
  // the statement.
  EXPECT_EQ(TConsultaNotasResponse().retornoConsulta(), nullptr);
  EXPECT_NE(TConsultaNotasResponse().retornoStatus(), nullptr);
  EXPECT_EQ(TExclusaoNotasResponse().retornoInutilizacao(), nullptr);
}

TEST(DocumentsModel, DerivedAnswersReadTheEnvelope) {
  const auto resposta = TConsultaNotasResponse::FromJsonString(
      R"({"versaoAPI":"2.1","retornoStatus":{"statusSefaz":107},"retornoConsulta":{"statusNota":100,
          "chaveAcesso":"k","retornoSefaz":true,"numeroNotaSubstituta":9}})");
  EXPECT_EQ(resposta->versaoAPI(), "2.1");
  EXPECT_EQ(resposta->retornoStatus()->statusSefaz(), 107);
  ASSERT_NE(resposta->retornoConsulta(), nullptr);
  EXPECT_TRUE(resposta->retornoConsulta()->RetornoSefaz());
  EXPECT_EQ(resposta->retornoConsulta()->NumeroNotaSubstituta(), 9);
  const Json escrito = Json::parse(resposta->ToJsonString());
  EXPECT_EQ(escrito.begin().key(), "retornoStatus");  // inherited fields first
  // The last member written is retornoConsulta. Its twelve keys include those that the answer did
  // not carry, since writing leaves none out.
  EXPECT_EQ(escrito.back().size(), 12u);
}

TEST(RecordsModel, UserWithoutACompanyInTheAnswerKeepsAnEmptyOne) {
  const auto usuario = TUsuario::FromJsonString(R"({"login":"ana","permissoes":[{"funcionalidade":"NFCE"}]})");
  // The text has no company, so the one made by the constructor must remain.
  ASSERT_NE(usuario->empresa(), nullptr);
  EXPECT_EQ(usuario->empresa()->cnpj(), "");
  ASSERT_EQ(usuario->permissoes().size(), 1u);
  EXPECT_EQ(usuario->permissoes()[0]->funcionalidade(), "NFCE");
  EXPECT_NE(TBaseEmpresaResponse().retornoObjeto(), nullptr);
  EXPECT_NE(TBaseEmpresaResponse().retornoValidacao(), nullptr);
}

TEST(RecordsModel, CompanyWrittenInFieldOrder) {
  TEmpresa empresa;
  empresa.Setid(7);
  empresa.SetcodigoClienteSac(15);
  // Two fields are set and the other fifteen show their defaults, so the text fixes the order and
  // the empty form of the whole record.
  EXPECT_EQ(empresa.ToJsonString(),
            R"({"id":7,"ativo":false,"bairro":"","cep":"","cidade":"","cnpj":"","codigoClienteSac":15,)"
            R"("codigoIbge":"","complemento":"","csc":"","endereco":"","estado":"","idToken":"","nomeFantasia":"",)"
            R"("numero":"","razaoSocial":"","telefone":""})");
}

}  // namespace
