/*
 * Exercises the conversion of model objects to JSON text and back, and the masking and escaping of
 * texts meant for the log. Writing is compared as exact text, while reading runs over tables that
 * pair a text with a check or an expected error. Two kinds of failure are kept apart: text that is
 * not a JSON object raises one fixed message, and a value that does not fit its field raises
 * EConvertError. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string_view>

#include "Json.Documento.h"
#include "Json.Escritor.h"
#include "Json.Leitor.h"
#include "Json.Segredos.h"
#include "issuerapi/Model.NFCEApi.h"
#include "issuerapi/Rest.Cliente.h"
#include "foundation/Util.Exception.h"

namespace {

// A leading F or f is dropped and the first letter left is lowered; the rest keeps its case and
// its underscores. FDT_Consulta loses the F, and DT_Consulta then becomes dT_Consulta. Versao has
// no prefix to drop, so only its first letter changes.
TEST(JsonKey, DerivedFromTheFieldName) {
  const std::pair<const char*, const char*> casos[] = {
      {"FCnpj", "cnpj"},
      {"fSerie", "serie"},
      {"FNumeroNFCe", "numeroNFCe"},
      {"FAccess_token", "access_token"},
      {"FDT_Consulta", "dT_Consulta"},
      {"Fjti", "jti"},
      {"FNomeMaquinaAPI", "nomeMaquinaAPI"},
      {"Versao", "versao"},
  };
  for (const auto& [campo, chave] : casos) EXPECT_EQ(ChaveJsonDoCampo(campo), chave) << campo;
}

// Property and field names may differ: NomeArmazenamentoAPI finds the field FNomeMaquinaAPI, and
// the key is derived from the latter. Renaming the field would therefore change the JSON, even
// with the property left as it is.
TEST(JsonKey, KeyComesFromTheFieldNotTheProperty) {
  const TCampoJson* campo = TConsultarArmazenamentoDisco::Classe().CampoDaPropriedade("NomeArmazenamentoAPI");
  ASSERT_NE(campo, nullptr);
  EXPECT_EQ(campo->Nome, "FNomeMaquinaAPI");
  EXPECT_EQ(campo->Chave(), "nomeMaquinaAPI");
}

// Fifteen significant digits are kept and trailing zeros dropped. 123456789012345678 has eighteen
// digits, so it takes the exponent form and its digits are rounded to 1.23456789012346.
TEST(JsonNumberFormat, GeneralFormWithFifteenDigits) {
  const std::pair<double, const char*> casos[] = {
      {1, "1"},
      {2.5, "2.5"},
      {0, "0"},
      {-3.25, "-3.25"},
      {0.1, "0.1"},
      {1.0 / 3, "0.333333333333333"},
      {123456789012345678.0, "1.23456789012346e+17"},
      {12.5, "12.5"},
  };
  for (const auto& [valor, texto] : casos) EXPECT_EQ(FormataNumeroJson(valor), texto) << texto;
}

// The texts are compared whole, so an omitted default, a swapped field or an added space fails.
// Empty lists are written as [] and a child that is null as null. Whether a new object has its
// child depends on its class: TInformacoesSistemaResponse starts with null,
// TStatusEmissaoEmpresasResponse with an object.
TEST(JsonWriting, NothingLeftOutInFieldOrder) {
  struct Caso {
    std::function<std::string()> escreve;
    std::string json;
  };
  const Caso casos[] = {
      {[] { return TValidacaoResponse().ToJsonString(); }, R"({"dadosValidos":false,"mensagens":[],"sucesso":false})"},
      {[] { return TConsultaStatusRequest().ToJsonString(); }, R"({"cnpj":""})"},
      {[] { return TInformacoesSistemaResponse().ToJsonString(); },
       R"({"retornoValidacao":null,"versao":"","melhorHorarioAtualizacaoSistema":""})"},
      {[] { return TStatusEmissaoEmpresasResponse().ToJsonString(); },
       R"({"retornoValidacao":{"dadosValidos":false,"mensagens":[],"sucesso":false},"retornoStatusEmissao":[]})"},
      {[] { return TConsultarArmazenamentoDisco().ToJsonString(); },
       R"({"armazenamentoLocal":"","nomeMaquinaAPI":"","quantidadeArmazenamento":0})"},
      {[] {
         TConsultarArmazenamentoDisco d;
         d.SetArmazenamentoLocal("C:\\dados \"x\"");
         d.SetNomeArmazenamentoAPI("máquina");
         d.SetQuantidadeArmazenamento(2.5);
         return d.ToJsonString();
       },
       R"({"armazenamentoLocal":"C:\\dados \"x\"","nomeMaquinaAPI":"máquina","quantidadeArmazenamento":2.5})"},
      {[] {
         TToken t;
         t.Setaccess_token("a");
         t.Setexpires_in(1);
         t.Setjti("j");
         // The hour goes out unshifted although the text ends in Z: 14:03:09.120 is written as
         // 14:03:09.120Z.
         t.SetDT_Consulta(EncodeDateTime({2025, 7, 28, 14, 3, 9, 120}));
         return t.ToJsonString();
       },
       R"({"access_token":"a","expires_in":1,"jti":"j","dT_Consulta":"2025-07-28T14:03:09.120Z"})"},
      {[] {
         TStatusEmissaoEmpresasResponse r;
         // The constructor has already made this child, so it is changed in place through the
         // getter.
         r.retornoValidacao()->Setmensagens({"um", "dois"});
         r.retornoValidacao()->Setsucesso(true);
         std::vector<std::unique_ptr<TRetornoStatusEmissao>> filiais;
         filiais.push_back(std::make_unique<TRetornoStatusEmissao>());
         filiais.back()->Setcnpj("12");
         filiais.back()->SetstatusEmissao(2);
         // The list holds unique_ptr elements and cannot be copied, so it has to be moved into the
         // answer, which owns the elements from then on.
         r.SetretornoStatusEmissao(std::move(filiais));
         return r.ToJsonString();
       },
       R"({"retornoValidacao":{"dadosValidos":false,"mensagens":["um","dois"],"sucesso":true},)"
       R"("retornoStatusEmissao":[{"cnpj":"12","empresa":"","statusEmissao":2,"tipoAmbiente":0,)"
       R"("vencimentoCertificado":"","quantidadeNotasContingencia":0}]})"},
  };
  for (const Caso& caso : casos) EXPECT_EQ(caso.escreve(), caso.json);
}

// ---- Reading ----

struct CasoLeitura {
  // Becomes the last part of the test name, so it must be unique in the table and hold only
  // letters, digits and underscores, as GoogleTest requires.
  const char* nome;
  const char* json;
  // Receives the object already read. An ASSERT that fails in it leaves only this function, not
  // the test that called it.
  std::function<void(const TStatusEmissaoEmpresasResponse&)> confere;
};

const CasoLeitura kCasosLeitura[] = {
    {"KeysInAnyCase", R"({"RETORNOSTATUSEMISSAO":[{"CNPJ":"1","Empresa":"Loja"}]})",
     [](const auto& r) {
       // The size is asserted first because the lines after it index the list.
       ASSERT_EQ(r.retornoStatusEmissao().size(), 1u);
       EXPECT_EQ(r.retornoStatusEmissao()[0]->cnpj(), "1");
       EXPECT_EQ(r.retornoStatusEmissao()[0]->empresa(), "Loja");
     }},
    {"UnknownKeyIgnored", R"({"token_type":"bearer","retornoStatusEmissao":[]})",
     [](const auto& r) { EXPECT_TRUE(r.retornoStatusEmissao().empty()); }},
    {"MissingKeepsTheChildTheConstructorMade", R"({})",
     [](const auto& r) {
       // With no key in the text the reader leaves the child alone, unlike an explicit null, which
       // removes it.
       ASSERT_NE(r.retornoValidacao(), nullptr);
       EXPECT_FALSE(r.retornoValidacao()->sucesso());
     }},
    {"NullClearsTheChild", R"({"retornoValidacao":null})",
     [](const auto& r) { EXPECT_EQ(r.retornoValidacao(), nullptr); }},
    {"ChildReplaced", R"({"retornoValidacao":{"sucesso":true,"mensagens":["a","b"]}})",
     [](const auto& r) {
       ASSERT_NE(r.retornoValidacao(), nullptr);
       EXPECT_TRUE(r.retornoValidacao()->sucesso());
       EXPECT_EQ(r.retornoValidacao()->mensagens(), (std::vector<std::string>{"a", "b"}));
     }},
    {"ValueForms",
     R"({"retornoStatusEmissao":[{"cnpj":123,"statusEmissao":"2","tipoAmbiente":1.0,)"
     R"("quantidadeNotasContingencia":-7,"vencimentoCertificado":true},{"cnpj":null,"statusEmissao":null}]})",
     [](const auto& r) {
       // Scalars cross between JSON forms when the value fits: the number 123 becomes the text
       // "123", the text "2" the integer 2, 1.0 the integer 1, and true the text "true". A null
       // resets a text to empty and an integer to zero.
       ASSERT_EQ(r.retornoStatusEmissao().size(), 2u);
       const auto& a = *r.retornoStatusEmissao()[0];
       EXPECT_EQ(a.cnpj(), "123");
       EXPECT_EQ(a.statusEmissao(), 2);
       EXPECT_EQ(a.tipoAmbiente(), 1);
       EXPECT_EQ(a.quantidadeNotasContingencia(), -7);
       EXPECT_EQ(a.vencimentoCertificado(), "true");
       EXPECT_EQ(r.retornoStatusEmissao()[1]->cnpj(), "");
       EXPECT_EQ(r.retornoStatusEmissao()[1]->statusEmissao(), 0);
     }},
    {"LastOccurrenceOfAKeyWins", R"({"retornoStatusEmissao":[{"cnpj":"1","Cnpj":"2"}]})",
     [](const auto& r) { EXPECT_EQ(r.retornoStatusEmissao()[0]->cnpj(), "2"); }},
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// CasoLeitura. A failing case then shows its JSON instead of the raw bytes of the struct.
void PrintTo(const CasoLeitura& caso, std::ostream* saida) { *saida << caso.json; }

class JsonReading : public ::testing::TestWithParam<CasoLeitura> {};

// The null check must come first, since the case's function takes the object by reference.
TEST_P(JsonReading, Rules) {
  const auto lido = TStatusEmissaoEmpresasResponse::FromJsonString(GetParam().json);
  ASSERT_NE(lido, nullptr);
  GetParam().confere(*lido);
}

// The generator puts the case name in place of an index, giving
// Cases/JsonReading.Rules/KeysInAnyCase. The prefix also keeps this suite apart from the plain
// tests that use the name JsonReading.
INSTANTIATE_TEST_SUITE_P(Cases, JsonReading, ::testing::ValuesIn(kCasosLeitura),
                         [](const auto& caso) { return std::string(caso.param.nome); });

// Malformed text and valid JSON with another root, such as 42 or [{}], give the same message, so a
// caller cannot tell them apart by it.
TEST(JsonReading, TextThatIsNoObjectFails) {
  for (const char* texto : {"", "[]", "  ", "null", "42", "\"x\"", "{", "não json", "[{}]"}) {
    try {
      TValidacaoResponse::FromJsonString(texto);
      ADD_FAILURE() << "accepted: " << texto;
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "The input value is not a valid Object") << texto;
    }
  }
}

// The integer cases cover a word, a fraction, a value above the 32-bit limit of 2147483647 and a
// boolean. The others put an object or a list where a scalar is due, or the reverse, and check
// that a bad element inside a list fails the whole reading.
TEST(JsonReading, ValueOfTheWrongTypeFailsWithAConversionError) {
  const char* casos[] = {
      R"({"retornoStatusEmissao":[{"statusEmissao":"abc"}]})",
      R"({"retornoStatusEmissao":[{"statusEmissao":1.5}]})",
      R"({"retornoStatusEmissao":[{"statusEmissao":3000000000}]})",
      R"({"retornoStatusEmissao":[{"statusEmissao":true}]})",
      R"({"retornoStatusEmissao":[{"cnpj":{"a":1}}]})",
      R"({"retornoStatusEmissao":[{"cnpj":["1"]}]})",
      R"({"retornoStatusEmissao":{}})",
      R"({"retornoStatusEmissao":"x"})",
      R"({"retornoStatusEmissao":[1]})",
      R"({"retornoValidacao":"x"})",
      R"({"retornoValidacao":[]})",
      R"({"retornoValidacao":{"sucesso":"talvez"}})",
      R"({"retornoValidacao":{"mensagens":"a"}})",
      R"({"retornoValidacao":{"mensagens":[{}]}})",
  };
  for (const char* texto : casos)
    EXPECT_THROW(TStatusEmissaoEmpresasResponse::FromJsonString(texto), EConvertError) << texto;
}

// Words count in any letter case and numbers by being non-zero, with or without quotes, so the
// quoted 2 is true.
TEST(JsonReading, BooleanAndRealInTheirForms) {
  const std::pair<const char*, bool> booleanos[] = {{"true", true},       {"false", false}, {"\"TRUE\"", true},
                                                    {"\"False\"", false}, {"1", true},      {"0", false},
                                                    {"\"2\"", true}};
  for (const auto& [valor, esperado] : booleanos)
    EXPECT_EQ(TProcessosEmExecucaoResponse::FromJsonString(std::string(R"({"processosEmExecucao":)") + valor + "}")
                  ->processosEmExecucao(),
              esperado)
        << valor;
  const std::pair<const char*, double> reais[] = {{"12.5", 12.5}, {"\"12.5\"", 12.5}, {"7", 7}, {"null", 0}};
  for (const auto& [valor, esperado] : reais)
    EXPECT_EQ(TConsultarArmazenamentoDisco::FromJsonString(std::string(R"({"quantidadeArmazenamento":)") + valor + "}")
                  ->QuantidadeArmazenamento(),
              esperado)
        << valor;
}

TEST(JsonReading, DateTimeWithoutTimeZoneConversion) {
  const auto token = TToken::FromJsonString(R"({"dT_Consulta":"2025-07-28T14:03:09.120Z"})");
  // The Z is not applied as an offset, so the hour read is 14 whatever the time zone of the
  // machine.
  EXPECT_EQ(token->DT_Consulta(), EncodeDateTime({2025, 7, 28, 14, 3, 9, 120}));
  EXPECT_EQ(TToken::FromJsonString(token->ToJsonString())->DT_Consulta(), token->DT_Consulta());
  EXPECT_THROW(TToken::FromJsonString(R"({"dT_Consulta":"28/07/2025"})"), EConvertError);
  // The form is right but February has no day 30, so the calendar is checked as well as the
  // pattern.
  EXPECT_THROW(TToken::FromJsonString(R"({"dT_Consulta":"2025-02-30T00:00:00Z"})"), EConvertError);
}

TEST(JsonReading, TokenIgnoresFieldsNotItsOwn) {
  const auto token = TToken::FromJsonString(
      R"({"access_token":"x","token_type":"bearer","expires_in":3599,"scope":"read write","jti":"j"})");
  EXPECT_EQ(token->access_token(), "x");
  EXPECT_EQ(token->expires_in(), 3599);
  EXPECT_EQ(token->jti(), "j");
  // The text has no dT_Consulta, so the field keeps its initial zero.
  EXPECT_EQ(token->DT_Consulta(), 0);
}

TEST(TextToBoolean, AcceptsWordsAndNumbers) {
  EXPECT_TRUE(TextoParaBooleano("TrUe"));
  EXPECT_FALSE(TextoParaBooleano("FALSE"));
  EXPECT_TRUE(TextoParaBooleano("-1"));
  EXPECT_FALSE(TextoParaBooleano("0"));
  try {
    TextoParaBooleano("sim");
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    // The message quotes the text as it was received.
    EXPECT_STREQ(e.what(), "'sim' is not a valid boolean value");
  }
}

// Secret keys are found inside nested objects too, here csc two objects below the root. The value
// of jti is not treated as a secret and must stay readable.
TEST(JsonSecretMasking, MasksSecretValuesAtAnyLevel) {
  const std::string texto = OcultaSegredosJson(
      R"({"access_token":"T0K","jti":"j","usuario":{"senha":"S3NH4","confirmacaoSenha":"S3NH4","empresa":{"csc":"C5C"}}})");
  for (const char* segredo : {"T0K", "S3NH4", "C5C"}) EXPECT_EQ(texto.find(segredo), std::string::npos) << segredo;
  EXPECT_NE(texto.find("\"jti\":\"j\""), std::string::npos);
  EXPECT_EQ(OcultaSegredosJson("não json"), "não json");
}

// Masking works on the text itself, so spacing, key case and broken endings survive. A null stays
// null, a number turns into a quoted mask, and an object is replaced whole, its end found despite
// the brace inside a string. A secret cut off before its closing quote is still masked and gets
// the quote. Key names that appear as values, or inside them, change nothing.
TEST(JsonSecretMasking, MasksTextsThatAreNotValidJson) {
  struct Caso {
    std::string texto;
    std::string esperado;
  };
  // These brackets are left open, so the text cannot be parsed, yet the key after 20000 of them
  // must still be found.
  const std::string fundo(20000, '[');
  const Caso casos[] = {
      {R"({"Access_Token" : "T0K", "n": null, "senha": null})",
       R"({"Access_Token" : "***", "n": null, "senha": null})"},
      {R"({"senha":{"a":["x",{"b":"}"}]},"jti":"j"})", R"({"senha":"***","jti":"j"})"},
      {R"({"csc": 123456, "x": 1})", R"({"csc": "***", "x": 1})"},
      {R"({"jti":"j","access_token":"T0K-cort)", R"({"jti":"j","access_token":"***")"},
      {fundo + R"({"access_token":"T0K"})", fundo + R"({"access_token":"***"})"},
      {R"({"nome":"access_token","texto":"senha: 1"})", R"({"nome":"access_token","texto":"senha: 1"})"},
  };
  for (const Caso& caso : casos) EXPECT_EQ(OcultaSegredosJson(caso.texto), caso.esperado) << caso.texto.substr(0, 80);
}

TEST(ReceivedTextForLog, EscapesControlsReplacesInvalidBytesAndCutsTheLong) {
  struct Caso {
    std::string texto;
    std::string esperado;
  };
  // Line breaks and tabs are escaped by default, which keeps a received text on one log line. The
  // explicit length of 12 keeps the NUL inside the second text instead of ending it there. Each
  // byte that is not valid UTF-8 gets a replacement character of its own, so E7 E3 gives two.
  const Caso casos[] = {
      {"linha 1\r\nlinha 2\n\tfim", "linha 1\\x0D\\x0Alinha 2\\x0A\\x09fim"},
      {std::string("a\x1B[31mb\0c\x7F\rd", 12), "a\\x1B[31mb\\x00c\\x7F\\x0Dd"},
      {"opera\xE7\xE3o \xFF", "opera\uFFFD\uFFFDo \uFFFD"},
      {R"({"access_token":"T0K"})", R"({"access_token":"***"})"},
  };
  for (const Caso& caso : casos) EXPECT_EQ(TextoRecebidoParaLog(caso.texto), caso.esperado);
  // With the second argument true, line feeds and tabs stay as they are, but a carriage return is
  // still escaped.
  EXPECT_EQ(TextoRecebidoParaLog("{\n\t\"a\": 1\r\n}", true), "{\n\t\"a\": 1\\x0D\n}");

  // The first letter takes two bytes in UTF-8, so this text is two bytes over the limit. The cut
  // keeps that letter and the limit less two of the x, exactly the limit in bytes, and reports 2
  // omitted.
  const std::string longo = "ç" + std::string(kTamanhoMaximoCitacao, 'x');
  const std::string cortado = TextoRecebidoParaLog(longo);
  EXPECT_EQ(cortado, "ç" + std::string(kTamanhoMaximoCitacao - 2, 'x') + " [... 2 bytes omitidos]");
}

TEST(JsonReading, NestingBeyondTheLimitIsNotValidJson) {
  // Builds as many objects inside one another as asked: for 2 the text is
  // {"retornoStatus":{"a":1}}. The first loop starts at 1 because the outer object is already
  // open.
  auto aninhado = [](std::size_t niveis) {
    std::string texto = R"({"retornoStatus":)";
    for (std::size_t i = 1; i < niveis; ++i) texto += R"({"a":)";
    texto += "1";
    for (std::size_t i = 0; i < niveis; ++i) texto += "}";
    return texto;
  };
  // The outer object is one level, the value of "retornoStatus" the second.
  EXPECT_NO_THROW(TBaseResponse::FromJsonString(aninhado(kProfundidadeMaximaJson)));
  // One level past the limit tests the boundary itself, and 200000 tests that the refusal holds
  // far beyond it.
  for (const std::size_t niveis : {kProfundidadeMaximaJson + 1, std::size_t{200000}}) {
    try {
      TBaseResponse::FromJsonString(aninhado(niveis));
      ADD_FAILURE() << niveis;
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "The input value is not a valid Object") << niveis;
    }
  }
  TRESTResponse resposta;
  // The brackets balance, so depth alone makes this text unacceptable. Here the refusal shows as
  // an empty text, not as an exception.
  resposta.SetResposta(200, "OK", std::string(200000, '[') + std::string(200000, ']'));
  EXPECT_EQ(resposta.JSONText(), "");
}

TEST(JsonReading, NumberOutOfRangeFailsOnlyTheValue) {
  struct Caso {
    std::string texto;
    std::string mensagem;
  };
  // The messages quote the number as it was received, 1e999 and not an infinity, so the original
  // text must reach the conversion. Integer errors name the field, FExpires_in, and not the JSON
  // key; the date error names none.
  const Caso casos[] = {
      {R"({"expires_in":1e999,"jti":"j"})", "'1e999' is not a valid integer value for FExpires_in"},
      {R"({"expires_in":-2E+400})", "'-2E+400' is not a valid integer value for FExpires_in"},
      {R"({"dT_Consulta":1e309})", "'1e309' is not a valid date and time"},
  };
  for (const Caso& caso : casos) {
    try {
      TToken::FromJsonString(caso.texto);
      ADD_FAILURE() << caso.texto;
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), caso.mensagem);
    }
  }
  // A number too small to tell from zero is zero, as before.
  EXPECT_EQ(TToken::FromJsonString(R"({"dT_Consulta":1e-999})")->DT_Consulta(), 0);
}

}  // namespace
