/*
 * Drives each document, company and user operation of the client against a scripted HTTP server on
 * this machine, and checks four things: the request sent, the object returned, the error raised
 * and the log lines. What the operations have in common is a table run through one parameterised
 * suite; what sets one apart has its own tests further down, with a separate fixture for sending,
 * which logs off, renews its token and may resend. A test scripts the answer first, then calls the
 * operation, then reads the recorded requests and the log. Log lines add up within a test, so the
 * expected counts cover every call made in it.
 */
#include <functional>

#include <nlohmann/json.hpp>

#include "ApiTest.h"
#include "NFCeCompleta.h"

namespace {

using Json = nlohmann::json;

// The tests depend on the digits at fixed offsets counted from 0: the series 001 at 22 to 24 and
// the number 000012345 at 25 to 33.
const std::string kChave = "35250711222333000181650010000123451000123456";

// One operation as its failure table sees it.
struct Operacao {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // characters googletest accepts there.
  const char* nome;
  const char* caminho;  // as the server sees it, below the base address
  // Also decides what body Success expects: a JSON object for POST, an empty one otherwise.
  const char* metodo;
  // The name the failure line gives after "Falha no método: ". It has to match the log to the
  // letter, including the mixed upper and lower case of some rows.
  const char* tratador;
  const char* textoFalha;  // the line of a status 404
  // Stands before the issuer's error text in the raised message only; the log line of the same
  // failure goes without it.
  const char* prefixo;
  bool levantaAbaixoDe500;  // a failing answer with a JSON error body raises whatever its status
  // Answered with status 200: a valid object in which one field has a type the answer class can't
  // take, plus an "error" of "e" that must turn up in the raised message.
  const char* corpoTipoErrado;
  // Reduces the differing answer types to null or not null. Exceptions pass through, so a test
  // that expects one has to call it through EsperaErro.
  std::function<bool(TNFCEApi&)> executa;  // whether an answer object came back
};

// googletest finds this overload by argument type and uses it in its messages; without it the
// parameter would be printed as raw bytes.
void PrintTo(const Operacao& operacao, std::ostream* saida) { *saida << operacao.nome; }

// Must stay above the table: its rows keep the c_str() pointer, and objects in one source file are
// initialised from top to bottom. The string is const, so the pointers stay valid.
const std::string kFalhaConsultar = "Falha ao consultar o sistema emissor: ";

// A new row goes through all the DocumentFaults tests. The path must fit the arguments in the
// lambda, as in the look-ups, where the CNPJ or login passed is the end of the path. Only the two
// queries to /api/consultarNFCe raise below status 500.
const Operacao kOperacoes[] = {
    {"CancelarNFCE", "/api/cancelarNFCe", "POST", "METODO_CANCELAR_NFCE",
     "Cancelamento de NFCE não realizado. Código HTTP:", "Falha ao cancelar NFC-e no sistema emissor:\r\n", false,
     R"({"error":"e","retornoStatus":"x"})",
     [](TNFCEApi& a) { return a.CancelarNFCE(TCancelamentoNFCE()) != nullptr; }},
    {"ConsultarNota", "/api/consultarNFCe", "POST", "CONSULTAR_NFCE", "Consulta na SEFAZ não realizada. Código HTTP:",
     kFalhaConsultar.c_str(), true, R"({"error":"e","retornoConsulta":7})",
     [](TNFCEApi& a) { return a.ConsultarNota("1", kChave, true, false) != nullptr; }},
    {"ConsultarNotaPeloNumeroESerie", "/api/consultarNFCe", "POST", "CONSULTAR_NFCE",
     "Consulta de nota não realizada. Código HTTP:", kFalhaConsultar.c_str(), true, R"({"error":"e","versaoAPI":{}})",
     [](TNFCEApi& a) { return a.ConsultarNotaPeloNumeroESerie("1", "12", "1", false, false) != nullptr; }},
    {"ConsultarStatusContingencia", "/api/consultarNotasContingencia", "POST", "CONSULTAR_NOTAS_CONT",
     "Consulta de status em contingência não realizada. Código HTTP:", kFalhaConsultar.c_str(), false,
     R"({"error":"e","retornoStatusNota":{}})",
     [](TNFCEApi& a) { return a.ConsultarStatusContingencia("1", 0, "1") != nullptr; }},
    {"AlterarNotaRejeitada", "/api/alterarNotaRejeitada", "POST", "METODO_ALTERAR_NOTA_REJEITADA",
     "Alteração da nota não realizada. Código HTTP:", kFalhaConsultar.c_str(), false,
     R"({"error":"e","retornoValidacao":"x"})",
     [](TNFCEApi& a) { return a.AlterarNotaRejeitada("1", kChave, kChave) != nullptr; }},
    {"ExcluirNotaRejeitada", "/api/excluirNotaRejeitada", "POST", "METODO_EXCLUIR_NOTA_REJEITADA",
     "Exclusão de nota(s) não realizada. Código HTTP:", kFalhaConsultar.c_str(), false,
     R"({"error":"e","retornoInutilizacao":[]})",
     [](TNFCEApi& a) { return a.ExcluirNotaRejeitada("1", kChave) != nullptr; }},
    {"ReenviarEmailSMS", "/api/reenviarEmailSMS", "POST", "REENVIAR_EMAIL_SMS",
     "Reenvio de E-mail/SMS não realizado. Código HTTP:", kFalhaConsultar.c_str(), false,
     R"({"error":"e","retornoReenvioEmailSms":{}})",
     [](TNFCEApi& a) { return a.ReenviarEmailSMS("1", {kChave}, {}) != nullptr; }},
    {"CadastrarEmpresa", "/api/cadastrarEmpresa", "POST", "Cadastrar_Empresa",
     "Cadastro de empresa não realizado. Código HTTP:", "Falha ao cadastrar empresa no sistema emissor:\r\n", false,
     R"({"error":"e","requerConfiguracao":"talvez"})",
     [](TNFCEApi& a) { return a.CadastrarEmpresa(TEmpresa()) != nullptr; }},
    {"CadastrarUsuario", "/api/usuarios", "POST", "Cadastrar_Usuario",
     "Cadastro do usuário não realizado. Código HTTP:", "Falha ao cadastrar usuário no sistema emissor:\r\n", false,
     R"({"error":"e","permissoes":{}})", [](TNFCEApi& a) { return a.CadastrarUsuario(TUsuario()) != nullptr; }},
    {"BuscaEmpresaPorCNPJ", "/api/empresas/cnpj/11222333000181", "GET", "Busca Empresa CNPJ",
     "Cadastro do empresa não localizado. Código HTTP:", "Falha ao buscar empresa no sistema emissor: \r\n", false,
     R"({"error":"e","codigoClienteSac":"abc"})",
     [](TNFCEApi& a) { return a.BuscaEmpresaPorCNPJ("11222333000181") != nullptr; }},
    {"BuscaUsuarioPorLogin", "/api/usuarios/login/ana", "GET", "Busca Usuario Login",
     "Cadastro do usuário não realizado. Código HTTP:", "Falha ao buscar usuário no sistema emissor: ", false,
     R"({"error":"e","ativo":[]})", [](TNFCEApi& a) { return a.BuscaUsuarioPorLogin("ana") != nullptr; }},
};

// Runs one table row per test. The helpers build the expected failure text, script the answer at
// the row's path and check the raised error.
class DocumentFaults : public ApiTest, public ::testing::WithParamInterface<Operacao> {
 protected:
  // googletest sets the parameter before it builds the fixture, so a member initialiser may
  // already read it; the reference holds for the whole test.
  const Operacao& op = GetParam();
  std::string Motivo() const { return std::string("Falha no método: ") + op.tratador + ". Motivo:\r\n"; }
  void Responde(int status, const std::string& corpo) { servidor.Answer(Caminho(op.caminho), status, corpo); }
  // The text must match in full, and the class must be Exception itself: a derived class that
  // names itself otherwise fails on the second check. A call that returns normally is a failure
  // too.
  void EsperaErro(const std::string& mensagem) {
    try {
      op.executa(api);
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), mensagem);
      EXPECT_EQ(e.ClassName(), "Exception");
    }
  }
};

// The row's plain path: an empty object is enough for an answer object to come back, and no
// failure line may be logged.
TEST_P(DocumentFaults, Success) {
  Responde(200, "{}");
  EXPECT_TRUE(op.executa(api));
  const RecordedRequest pedido = servidor.RequestsTo(Caminho(op.caminho)).at(0);
  EXPECT_EQ(pedido.method, op.metodo);
  EXPECT_EQ(pedido.Header("Authorization"), "Bearer " + kTokenDeTeste);
  // A look-up keeps the content type of the preparation; only the method changes.
  EXPECT_EQ(pedido.Header("Content-Type"), "application/json");
  if (std::string(op.metodo) == "POST") {
    EXPECT_TRUE(Json::parse(pedido.body).is_object()) << pedido.body;
  } else {
    EXPECT_TRUE(pedido.body.empty());
  }
  EXPECT_EQ(ContaLinhas(Motivo()), 0u) << Log();
}

// With nobody listening there is no status to judge, so the operation returns null instead of
// raising. Both the failure itself and the attempt to read the absent JSON leave a line.
TEST_P(DocumentFaults, NoAnswerGivesNoneWithTwoLines) {
  api.SetUrlBase(ScriptedHttpServer::UnusedBaseUrl("/nfceapi"));
  EXPECT_FALSE(op.executa(api));
  EXPECT_EQ(ContaLinhas(Motivo()), 1u);
  EXPECT_EQ(ContaLinhas("Tratando falha na leitura do Json:"), 1u);
}

// The same 404 splits the table. The two queries raise the issuer's error and log a failure line;
// the other rows return null without one.
TEST_P(DocumentFaults, StatusBelow500) {
  Responde(404, R"({"error":"nao achei"})");
  if (op.levantaAbaixoDe500) {
    EsperaErro(std::string(op.prefixo) + "nao achei");
    EXPECT_EQ(ContaLinhas(Motivo() + op.textoFalha + "404Not Found"), 1u) << Log();
  } else {
    EXPECT_FALSE(op.executa(api));
    EXPECT_EQ(ContaLinhas(Motivo()), 0u);
  }
  // Every row logs this line, raising or not. The text must follow the tag directly, so the line
  // that starts with "Falha no método" isn't counted here as well. Status and reason are joined
  // without a space: "404Not Found".
  EXPECT_EQ(ContaLinhas(std::string("ERRO   : [TNFCEApi                        ] ") + op.textoFalha + "404Not Found"),
            1u)
      << Log();
}

// Without a JSON body there is no issuer's error to pass on, so even the two queries that raise
// below 500 return null.
TEST_P(DocumentFaults, StatusBelow500WithoutAJsonBodyGivesNone) {
  Responde(409, "conflito");
  EXPECT_FALSE(op.executa(api));
}

// From 500 up every row raises, whatever its flag says. The exception carries prefix and error,
// the log only the error: "Falha ao consultar o sistema emissor: busy" against "busy".
TEST_P(DocumentFaults, Status500WithAJsonObjectRaisesWithThePrefix) {
  Responde(500, R"({"error":"busy"})");
  EsperaErro(std::string(op.prefixo) + "busy");
  EXPECT_EQ(ContaLinhas(Motivo() + "busy"), 1u);
}

// "[1,2]" is valid JSON but no object, and is treated like empty or plain text: null comes back
// and the log names the HTTP status instead. Three bodies give three lines.
TEST_P(DocumentFaults, Status500WithoutAJsonObjectGivesNone) {
  for (const char* corpo : {"", "pane geral", "[1,2]"}) {
    Responde(503, corpo);
    EXPECT_FALSE(op.executa(api)) << corpo;
  }
  EXPECT_EQ(ContaLinhas(Motivo() + "Erro HTTP 503: Service Unavailable"), 3u);
}

// A 200 doesn't guarantee an answer object: an empty body, broken JSON and an array each give null
// and one line, with no exception.
TEST_P(DocumentFaults, SuccessWithABodyThatIsNoObject) {
  for (const char* corpo : {"", "oops", "[]"}) {
    Responde(200, corpo);
    EXPECT_FALSE(op.executa(api)) << corpo;
  }
  EXPECT_EQ(ContaLinhas(Motivo() + "The input value is not a valid Object"), 3u);
}

// Here a 200 does raise: the body is an object, but one value can't be converted, and the message
// is then taken from its "error" field.
TEST_P(DocumentFaults, SuccessWithAValueOfTheWrongTypeRaises) {
  Responde(200, op.corpoTipoErrado);
  EsperaErro(std::string(op.prefixo) + "e");
}

// Eleven rows through eight tests make 88 cases, named like
// Documents/DocumentFaults.Success/CancelarNFCE.
INSTANTIATE_TEST_SUITE_P(Documents, DocumentFaults, ::testing::ValuesIn(kOperacoes),
                         [](const auto& caso) { return std::string(caso.param.nome); });

// ---- Each operation's own request and departures ----

using DocumentsTest = ApiTest;

// Reads the first request recorded at that path, so a test that calls an operation twice sees the
// body of the first call. With no request, at(0) throws and the test fails.
Json CorpoEnviado(const ScriptedHttpServer& servidor, const std::string& caminho) {
  return Json::parse(servidor.RequestsTo("/nfceapi" + caminho).at(0).body);
}

TEST_F(DocumentsTest, CancelSendsTheRequestAndLogsTwice) {
  servidor.Answer(Caminho("/api/cancelarNFCe"), 200,
                  R"({"retornoCancelamentoNfce":{"protocolo":"135","statusNota":3}})");
  TCancelamentoNFCE pedido;
  pedido.SetchaveAcesso(kChave);
  pedido.SetJustificativa("Erro de digitação no valor");
  const auto resposta = api.CancelarNFCE(pedido);
  ASSERT_NE(resposta, nullptr);
  EXPECT_EQ(resposta->retornoCancelamentoNfce()->statusNota(), 3);
  EXPECT_EQ(CorpoEnviado(servidor, "/api/cancelarNFCe")["justificativa"], "Erro de digitação no valor");
  EXPECT_EQ(ContaLinhas("NFC-e a ser cancelada: " + pedido.ToJsonString()), 2u);
}

// The flags are given different values, so a mix-up between the two would show in the body. The
// answer is logged at the ERRO level even though the query succeeded; the count looks for an entry
// that begins with the JSON brace.
TEST_F(DocumentsTest, ConsultarNotaSendsTheFlagsAndLogsTheAnswerAsAnError) {
  servidor.Answer(Caminho("/api/consultarNFCe"), 200, R"({"retornoConsulta":{"statusNota":100}})");
  const auto resposta = api.ConsultarNota("11222333000181", kChave, true, false);
  ASSERT_NE(resposta, nullptr);
  EXPECT_EQ(resposta->retornoConsulta()->statusNota(), 100);
  EXPECT_EQ(CorpoEnviado(servidor, "/api/consultarNFCe"),
            Json::parse(R"({"cnpj":"11222333000181","chaveAcesso":")" + kChave +
                        R"(","naoRetornaStatusSefaz":false,"naoRetornaXml":true})"));
  EXPECT_EQ(ContaLinhas("ERRO   : [TNFCEApi                        ] {"), 1u) << Log();
}

// The text arguments travel as JSON numbers, so leading zeros go: "00123" is sent as 123. The log
// line keeps the text as the caller gave it.
TEST_F(DocumentsTest, QueryByNumberConvertsNumberAndSeries) {
  servidor.Answer(Caminho("/api/consultarNFCe"), 200, "{}");
  ASSERT_NE(api.ConsultarNotaPeloNumeroESerie("1", "00123", "2", false, true), nullptr);
  const Json corpo = CorpoEnviado(servidor, "/api/consultarNFCe");
  EXPECT_EQ(corpo["numeroNfce"], 123);
  EXPECT_EQ(corpo["serie"], 2);
  EXPECT_EQ(ContaLinhas("Consultar Nota Pelo Numero ESerie: 00123"), 1u);
}

// Either argument can fail the conversion, "A1" as series or "doze" as number. It happens before
// anything is sent: each call returns null and leaves one failure line, without an exception.
TEST_F(DocumentsTest, QueryByNumberWithASeriesThatIsNoNumberSendsNothing) {
  for (const auto& [numero, serie] : {std::pair{"12", "A1"}, std::pair{"doze", "1"}}) {
    EXPECT_EQ(api.ConsultarNotaPeloNumeroESerie("1", numero, serie, false, false), nullptr);
  }
  EXPECT_EQ(Pedidos("/api/consultarNFCe"), 0u);
  EXPECT_EQ(ContaLinhas("Falha no método: CONSULTAR_NFCE. Motivo:\r\n"), 2u);
}

// The date goes out zero-padded to the second, so 6:05:04 on 1 July is "2025-07-01 06:05:04", and
// the series "003" as the number 3. The answer's lists must keep their order.
TEST_F(DocumentsTest, ContingencySendsVersionAsDateTextAndSeriesAsInteger) {
  servidor.Answer(Caminho("/api/consultarNotasContingencia"), 200,
                  R"({"retornoStatusNota":[{"chaveAcesso":"a"},{"chaveAcesso":"b"}],
                      "retornoInutilizacoes":[{"numeroInicial":5,"numeroFinal":9}],
                      "version":"2025-07-28 10:00:00"})");
  const auto resposta = api.ConsultarStatusContingencia("1", EncodeDateTime({2025, 7, 1, 6, 5, 4, 0}), "003");
  ASSERT_NE(resposta, nullptr);
  ASSERT_EQ(resposta->retornoStatusNota().size(), 2u);
  EXPECT_EQ(resposta->retornoStatusNota()[1]->chaveAcesso(), "b");
  EXPECT_EQ(resposta->retornoInutilizacoes().at(0)->numeroFinal(), 9);
  EXPECT_EQ(CorpoEnviado(servidor, "/api/consultarNotasContingencia"),
            Json::parse(R"({"cnpj":"1","serie":3,"version":"2025-07-01 06:05:04"})"));
}

// Number and series aren't arguments but are cut from the old key. The number keeps its zeros,
// "000012345", while the series loses them, from "001" to "1"; both are sent as text.
TEST_F(DocumentsTest, AlterarNotaTakesNumberAndSeriesFromTheOldKey) {
  servidor.Answer(Caminho("/api/alterarNotaRejeitada"), 200, "{}");
  ASSERT_NE(api.AlterarNotaRejeitada("1", kChave, "nova"), nullptr);
  EXPECT_EQ(CorpoEnviado(servidor, "/api/alterarNotaRejeitada"),
            Json::parse(R"({"cnpj":"1","chaveAcessoOld":")" + kChave +
                        R"(","chaveAcessoNew":"nova","numeroNFCe":"000012345","serie":"1"})"));
}

// The key ends after 28 characters, so only three digits of the number are there, "000", and the
// series "020" becomes "20". A short key is neither refused nor read past its end.
TEST_F(DocumentsTest, AlterarNotaWithAShortKeyTakesWhatIsThere) {
  servidor.Answer(Caminho("/api/alterarNotaRejeitada"), 200, "{}");
  ASSERT_NE(api.AlterarNotaRejeitada("1", "3525071122233300018165020000", "nova"), nullptr);
  const Json corpo = CorpoEnviado(servidor, "/api/alterarNotaRejeitada");
  EXPECT_EQ(corpo["numeroNFCe"], "000");
  EXPECT_EQ(corpo["serie"], "20");
}

// The caller has no argument for this: inutilizarNumeracao is true in the request whatever is
// being deleted.
TEST_F(DocumentsTest, DeleteAlwaysVoidsTheNumbering) {
  servidor.Answer(Caminho("/api/excluirNotaRejeitada"), 200,
                  R"({"retornoInutilizacao":{"protocolo":"9","xmlInutilizacao":"<x/>"}})");
  const auto resposta = api.ExcluirNotaRejeitada("1", kChave);
  ASSERT_NE(resposta, nullptr);
  EXPECT_EQ(resposta->retornoInutilizacao()->xmlInutilizacao(), "<x/>");
  EXPECT_EQ(CorpoEnviado(servidor, "/api/excluirNotaRejeitada")["inutilizarNumeracao"], true);
}

// An empty list must be sent as [] and not left out; the comparison of the whole body would catch
// a missing key.
TEST_F(DocumentsTest, ResendWithAnEmptyEmailList) {
  servidor.Answer(Caminho("/api/reenviarEmailSMS"), 200,
                  R"({"retornoReenvioEmailSms":[{"chaveAcesso":"a","statusReenvio":1,"dadosValidos":true}]})");
  const auto resposta = api.ReenviarEmailSMS("1", {"a", "b"}, {});
  ASSERT_NE(resposta, nullptr);
  EXPECT_EQ(resposta->retornoReenvioEmailSms().at(0)->statusReenvio(), 1);
  EXPECT_EQ(CorpoEnviado(servidor, "/api/reenviarEmailSMS"),
            Json::parse(R"({"cnpj":"1","chavesAcesso":["a","b"],"listaEmails":[]})"));
  EXPECT_EQ(ContaLinhas("ReenviarEmailSMS "), 1u);
}

// ---- Send ----

class SendTest : public ApiTest {
 protected:
  // A token held, as after any earlier operation.
  void ComToken() {
    // The status check makes the client obtain its token. The requests are cleared afterwards, so
    // that Sequencia and Pedidos count only what the send itself causes.
    servidor.Answer(Caminho("/api/statusAPI"), 200, "");
    ASSERT_TRUE(api.StatusAPI());
    servidor.ClearRequests();
  }
  // Returns the message of the error that sending must raise. EFalhaLogin is caught apart so that
  // it can't pass for an ordinary error: it belongs to the resend logic and must not reach the
  // caller.
  std::string MensagemDoEnvio(const TNfce& documento) {
    try {
      api.EnviarNFCE(documento);
    } catch (const EFalhaLogin&) {
      ADD_FAILURE() << "EFalhaLogin reached the caller";
    } catch (const Exception& e) {
      EXPECT_EQ(e.ClassName(), "Exception");
      return e.Message();
    }
    ADD_FAILURE() << "no error";
    return "";
  }
  TNfce nfce;
};

// A held token isn't reused: the send logs off, fetches another, has it validated and only then
// posts. The body must equal the document's own JSON character by character.
TEST_F(SendTest, SendsWithLogoffAndANewToken) {
  ComToken();
  servidor.Answer(Caminho("/api/enviarNFCe"), 200,
                  R"({"retornoEnvioNfce":{"chaveAcesso":"k","dataHoraProtocolo":"2025-07-28 14:03:10"}})");
  const auto documento = NFCeCompleta();
  const auto resposta = api.EnviarNFCE(*documento);
  ASSERT_NE(resposta, nullptr);
  EXPECT_EQ(resposta->retornoEnvioNfce()->chaveAcesso(), "k");
  EXPECT_EQ(resposta->retornoEnvioNfce()->dataHoraProtocolo(), EncodeDateTime({2025, 7, 28, 14, 3, 10, 0}));
  EXPECT_EQ(Sequencia(),
            (std::vector<std::string>{"/oauth/logoff", "/oauth/token", "/oauth/validToken", "/api/enviarNFCe"}));
  EXPECT_EQ(servidor.RequestsTo(Caminho("/api/enviarNFCe")).at(0).body, documento->ToJsonString());
  EXPECT_EQ(ContaLinhas("NFC-e preparada: " + documento->ToJsonString()), 1u);
  EXPECT_EQ(ContaLinhas("NFC-e enviada: " + documento->ToJsonString()), 1u);
}

// With no token held there is nothing to log off from, so the sequence starts at the token
// request.
TEST_F(SendTest, FirstSendWithoutATokenObtainsOneWithoutLogoff) {
  servidor.Answer(Caminho("/api/enviarNFCe"), 200, "{}");
  EXPECT_NE(api.EnviarNFCE(nfce), nullptr);
  EXPECT_EQ(Sequencia(), (std::vector<std::string>{"/oauth/token", "/oauth/validToken", "/api/enviarNFCe"}));
}

// An invalid token earns one more attempt, not a loop. Each attempt prepares afresh, hence two
// posts and two logoffs; after the second 401 the caller gets the issuer's error text.
TEST_F(SendTest, InvalidTokenTwiceGivesInvalidToken) {
  ComToken();
  servidor.Answer(Caminho("/api/enviarNFCe"), 401, R"({"error":"invalid_token","error_description":"x"})");
  EXPECT_EQ(MensagemDoEnvio(nfce), "invalid_token");
  EXPECT_EQ(Pedidos("/api/enviarNFCe"), 2u);
  EXPECT_EQ(Pedidos("/oauth/logoff"), 2u);
  EXPECT_EQ(ContaLinhas("Tentando enviar a nota novamente por conta de token inválido."), 1u);
  EXPECT_EQ(ContaLinhas("Erro de token inválido na emissão da NFC-e."), 2u);  // Debug line and the message
  EXPECT_EQ(ContaLinhas("Falha no método: METODO_ENVIAR_NFCE. Motivo:\r\n Emissão de NFC-e não realizada. Erro de "
                        "token inválido na emissão da NFC-e.\r401Unauthorized\r\n Consulte o Log para mais detalhes."),
            1u)
      << Log();
  // Two 401 answers came, but the line with the content is logged once for the whole send.
  EXPECT_EQ(ContaLinhas("Emissão de NFCE não realizada. Código HTTP:401Unauthorized - CONTEÚDO: "), 1u);
}

// The answers are used in order, so the resend meets the 200 and the caller never learns of the
// first refusal.
TEST_F(SendTest, InvalidTokenOnceThenSuccess) {
  ComToken();
  servidor.AnswerInTurn(Caminho("/api/enviarNFCe"), {{401, R"({"error":"invalid_token"})", "application/json", {}},
                                                     {200, "{}", "application/json", {}}});
  EXPECT_NE(api.EnviarNFCE(nfce), nullptr);
  EXPECT_EQ(Pedidos("/api/enviarNFCe"), 2u);
}

// The status alone doesn't trigger a resend; the error must be invalid_token. Any other 401 goes
// to the caller after a single post.
TEST_F(SendTest, Another401ErrorIsNotResent) {
  ComToken();
  servidor.Answer(Caminho("/api/enviarNFCe"), 401, R"({"error":"acesso negado"})");
  EXPECT_EQ(MensagemDoEnvio(nfce), "acesso negado");
  EXPECT_EQ(Pedidos("/api/enviarNFCe"), 1u);
}

// Without a JSON error the message is built from the status. The body's text, "documento ruim",
// goes to the log and not to the caller.
TEST_F(SendTest, RejectionWithoutAJsonBodyGivesTheRejectionMessage) {
  ComToken();
  servidor.Answer(Caminho("/api/enviarNFCe"), 422, "documento ruim", "text/plain");
  EXPECT_EQ(MensagemDoEnvio(nfce),
            "Emissão de NFC-e não realizada. Rejeição HTTP:422Unprocessable Entity\r\n Consulte o Log para mais "
            "detalhes.");
  EXPECT_EQ(ContaLinhas("Emissão de NFCE não realizada. Código HTTP:422Unprocessable Entity - CONTEÚDO: documento "
                        "ruim"),
            1u);
}

// Unlike the operations in the table, a send without an answer raises. The wording comes from the
// transport, so the test only asks that it isn't empty and that the log holds the same text.
TEST_F(SendTest, ServerDownRaisesWithTheTransportMessage) {
  api.SetUrlBase(ScriptedHttpServer::UnusedBaseUrl("/nfceapi"));
  const std::string mensagem = MensagemDoEnvio(nfce);
  EXPECT_FALSE(mensagem.empty());
  EXPECT_EQ(ContaLinhas("Falha no método: METODO_ENVIAR_NFCE. Motivo:\r\n" + mensagem), 1u);
}

// A 500 at logoff raises and stops the send before the post. rfind with position 0 tests only the
// start of the message, so this checks the "[LOGOFF]" prefix.
TEST_F(SendTest, ErrorInLogoffArrivesAsLogoff) {
  ComToken();
  servidor.Answer(Caminho("/oauth/logoff"), 500, "");
  EXPECT_EQ(MensagemDoEnvio(nfce).rfind("[LOGOFF]", 0), 0u);
  EXPECT_EQ(Pedidos("/api/enviarNFCe"), 0u);
}

// A 403 at logoff, by contrast, doesn't raise there: the preparation just fails. No send took
// place, so the rejection message carries 0 where the HTTP status would be.
TEST_F(SendTest, FailedPreparationSendsNothingAndRejectsWithZero) {
  ComToken();
  servidor.Answer(Caminho("/oauth/logoff"), 403, "");
  EXPECT_EQ(MensagemDoEnvio(nfce),
            "Emissão de NFC-e não realizada. Rejeição HTTP:0\r\n Consulte o Log para mais "
            "detalhes.");
  EXPECT_EQ(ContaLinhas("Falha ao Preparar Request no envio NFCE."), 1u);
  EXPECT_EQ(Pedidos("/api/enviarNFCe"), 0u);
}

// The issuer's text arrives bare; sending adds no prefix, unlike the operations in the table.
TEST_F(SendTest, Error500WithAJsonBodyGivesTheIssuersError) {
  ComToken();
  servidor.Answer(Caminho("/api/enviarNFCe"), 500, R"({"error":"SEFAZ fora do ar"})");
  EXPECT_EQ(MensagemDoEnvio(nfce), "SEFAZ fora do ar");
}

// ---- Companies and users ----

using RecordsTest = ApiTest;

// Follows the marked values through request, answer, success log and failure log. They must reach
// the server and the returned object intact, but no log line may hold them. The markers are
// unusual strings, so searching the whole log for them gives no chance hits.
TEST_F(RecordsTest, CscAndPasswordsOnlyInTheBodyNeverInTheLog) {
  servidor.Answer(Caminho("/api/cadastrarEmpresa"), 200, R"({"retornoObjeto":{"cnpj":"1","csc":"CSC-SECRETO-77"}})");
  servidor.Answer(Caminho("/api/usuarios"), 201,
                  R"({"login":"ana","senha":"SENHA-Q9","empresa":{"csc":"CSC-SECRETO-77"}})");
  TEmpresa empresa;
  empresa.Setcnpj("11222333000181");
  empresa.Setcsc("CSC-SECRETO-77");
  TUsuario usuario;
  usuario.Setlogin("ana");
  usuario.Setsenha("SENHA-Q9");
  usuario.SetconfirmacaoSenha("SENHA-Q9");
  usuario.empresa()->Setcsc("CSC-SECRETO-77");

  const auto resposta = api.CadastrarEmpresa(empresa);
  ASSERT_NE(resposta, nullptr);
  EXPECT_EQ(resposta->retornoObjeto()->csc(), "CSC-SECRETO-77");
  ASSERT_NE(api.CadastrarUsuario(usuario), nullptr);
  // The failure paths log the answers too.
  servidor.Answer(Caminho("/api/usuarios"), 500, R"({"error":"x","senha":"SENHA-Q9","csc":"CSC-SECRETO-77"})");
  EXPECT_THROW(api.CadastrarUsuario(usuario), Exception);

  // Two users were posted, and CorpoEnviado reads the first, the one that was accepted.
  EXPECT_EQ(CorpoEnviado(servidor, "/api/cadastrarEmpresa")["csc"], "CSC-SECRETO-77");
  const Json corpoUsuario = CorpoEnviado(servidor, "/api/usuarios");
  EXPECT_EQ(corpoUsuario["senha"], "SENHA-Q9");
  EXPECT_EQ(corpoUsuario["confirmacaoSenha"], "SENHA-Q9");
  EXPECT_EQ(corpoUsuario["empresa"]["csc"], "CSC-SECRETO-77");

  const std::string tudo = Log();
  EXPECT_EQ(tudo.find("CSC-SECRETO-77"), std::string::npos) << tudo;
  EXPECT_EQ(tudo.find("SENHA-Q9"), std::string::npos) << tudo;
  EXPECT_EQ(tudo.find(kTokenDeTeste), std::string::npos);
  EXPECT_EQ(ContaLinhas("Empresa a ser cadastrada: "), 1u);
  // One line for each of the two calls, the accepted and the failed one. The field names must
  // still be there: only the values are kept out, not the whole document.
  const std::vector<std::string> linhasUsuario = LinhasCom("Usuário a ser cadastrado: ");
  ASSERT_EQ(linhasUsuario.size(), 2u);
  EXPECT_NE(linhasUsuario[0].find("\"senha\""), std::string::npos);
  EXPECT_NE(linhasUsuario[0].find("\"confirmacaoSenha\""), std::string::npos);
}

// Not every 2xx counts as success: 202 gives null although its body is a valid user, and is logged
// as a failure.
TEST_F(RecordsTest, RegisterUserByStatus) {
  struct Caso {
    int status;
    bool devolve;
  };
  for (const Caso caso : {Caso{200, true}, Caso{201, true}, Caso{202, false}}) {
    servidor.Answer(Caminho("/api/usuarios"), caso.status, R"({"login":"bia"})");
    const auto usuario = api.CadastrarUsuario(TUsuario());
    EXPECT_EQ(usuario != nullptr, caso.devolve) << caso.status;
    if (usuario) {
      EXPECT_EQ(usuario->login(), "bia");
    }
  }
  EXPECT_EQ(ContaLinhas("Cadastro do usuário não realizado. Código HTTP:202Accepted"), 1u);
}

// Both give null, but 204 has a text of its own instead of the general one. The 404 has no JSON
// body here.
TEST_F(RecordsTest, FindCompany204And404HaveTheirTexts) {
  servidor.Answer(Caminho("/api/empresas/cnpj/1"), 204, "");
  servidor.Answer(Caminho("/api/empresas/cnpj/2"), 404, "");
  EXPECT_EQ(api.BuscaEmpresaPorCNPJ("1"), nullptr);
  EXPECT_EQ(api.BuscaEmpresaPorCNPJ("2"), nullptr);
  EXPECT_EQ(ContaLinhas("Falha ao buscar empresa. Código HTTP:204No Content"), 1u);
  EXPECT_EQ(ContaLinhas("Cadastro do empresa não localizado. Código HTTP:404Not Found"), 1u);
  EXPECT_EQ(ContaLinhas("Buscando empresa CNPJ: 1"), 1u);
  EXPECT_EQ(ContaLinhas("Buscou empresa CNPJ: 2"), 1u);
}

// For users a 204 is an ordinary "not found" and logs nothing at ERRO, unlike the company look-up.
// The login follows the text without a space, hence "Loginana".
TEST_F(RecordsTest, FindUser204WithoutAnErrorLine) {
  servidor.Answer(Caminho("/api/usuarios/login/ana"), 204, "");
  EXPECT_EQ(api.BuscaUsuarioPorLogin("ana"), nullptr);
  EXPECT_EQ(ContaLinhas("ERRO"), 0u) << Log();
  EXPECT_EQ(ContaLinhas("Busca Usuario Por Loginana"), 1u);
  EXPECT_EQ(ContaLinhas("Usuário consultado: ana"), 1u);
}

// Unescaped, the slash would split the login into two segments and the question mark would start a
// query. The answer is scripted under the decoded path, while target keeps the raw form: "a/b?c d"
// travels as a%2Fb%3Fc%20d.
TEST_F(RecordsTest, LoginWithSlashAndQuestionMarkGoesInOneSegment) {
  servidor.Answer(Caminho("/api/usuarios/login/a/b?c d"), 200, R"({"login":"a/b?c d"})");
  const auto usuario = api.BuscaUsuarioPorLogin("a/b?c d");
  ASSERT_NE(usuario, nullptr);
  // The last request is the look-up; those that obtain the token come before it.
  const RecordedRequest pedido = servidor.Requests().back();
  EXPECT_EQ(pedido.target, "/nfceapi/api/usuarios/login/a%2Fb%3Fc%20d");
  EXPECT_EQ(pedido.method, "GET");
}

}  // namespace
