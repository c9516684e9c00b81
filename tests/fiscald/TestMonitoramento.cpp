/*
 * Runs the issuer's monitoring operations over HTTP and checks the JSON answers against the state
 * file in the test's folder. The fixture writes a known state and starts the issuer, then the
 * tests post requests with a bearer token. Some tests overwrite the file while the issuer runs, so
 * expected values come from two prepared state texts, one with a single branch and one with two.
 * The remaining tests cover refused authorization and malformed requests.
 */
#include <atomic>
#include <thread>

#include "AmbienteFiscald.h"
#include "EstadoFiscald.h"

namespace {

// The list includes /api/finalizarApi, so the authorization test also sends finalize requests that
// must be refused. An operation missing from this list is not covered by that test.
const char* const kOperacoes[] = {
    "/api/statusAPI",           "/api/consultarStatus",    "/api/statusEmissaoEmpresas",
    "/api/processosEmExecucao", "/api/informacoesSistema", "/api/consultarArmazenamentoDisco",
    "/api/finalizarApi",
};

// The values are positional: CNPJ, name, statusEmissao 1, tipoAmbiente 1, certificate expiry and 0
// notes in contingency. The far expiry keeps the days to expiry positive. It must stay above
// kEstadoInicial, because objects in one file are initialized in the order they are declared.
const FilialFiscald kMatriz{"11222333000181", "Matriz", 1, 1, "31/12/2099", 0};

const std::string kEstadoInicial =
    EstadoFiscald().Versao("2.3.4.5").MelhorHorarioAtualizacao("22:30:00").Filial(kMatriz).Json();

// Differs from kEstadoInicial in version, update time, busy text and number of branches, so a
// stale answer cannot pass for a fresh one. The concurrency test tells the two states apart by
// their one or two branches.
const std::string kEstadoEditado = EstadoFiscald()
                                       .Versao("2.3.4.6")
                                       .MelhorHorarioAtualizacao("03:15:00")
                                       .Ocupado("Transmitindo notas em contingência")
                                       .Filial({"11222333000181", "Matriz", 2, 1, "31/12/2099", 7})
                                       .Filial({"11444777000161", "Filial Sul", 1, 2, "01/01/2098", 0})
                                       .Json();

class MonitoringTest : public FiscaldTest {
 protected:
  void SetUp() override {
    FiscaldTest::SetUp();
    // The file is written before Inicia, so the known state is already on disk when the tests make
    // their first request.
    WriteWholeFile(pasta_ / "fiscald-estado.json", kEstadoInicial);
    Inicia();
  }

  // Posts with a token and returns the parsed body. With no response it records a failure and
  // returns a null JSON, on which value() throws and ends the test. With a status other than 200
  // it also records a failure, but still parses the body.
  nlohmann::json Consulta(const std::string& caminho, const std::string& corpo = "") {
    const auto resposta = ApiComToken(caminho, corpo);
    // EXPECT is needed here, since the ASSERT macros return without a value and do not compile in
    // a function that returns JSON.
    EXPECT_TRUE(resposta);
    if (!resposta) return {};
    EXPECT_EQ(resposta->status, 200) << caminho << ": " << resposta->body;
    return Json(resposta);
  }
};

TEST_F(MonitoringTest, EveryOperationWithoutAValidBearerTokenAnswers401InvalidToken) {
  const nlohmann::json token = ObtemToken();
  const std::string revogado = token.value("access_token", "");
  // Logging off a token that was really granted gives a revoked one, which is a different case
  // from the made-up token in the list.
  ASSERT_EQ(PostaComCliente("/oauth/logoff", CorpoDoToken(token))->status, 200);
  // This token is still valid, so the last three variants can be refused only for the letter case
  // of the scheme or the doubled space.
  const std::string valido = ObtemToken().value("access_token", "");
  const std::string autorizacoes[] = {
      "",
      "Bearer ",
      "Bearer 0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef",
      "Bearer " + revogado,
      httplib::make_basic_authentication_header(credenciais_.Cliente, credenciais_.Segredo).second,
      // The bearer word as the API's clients write it, and nothing else.
      "bearer " + valido,
      "BEARER " + valido,
      "Bearer  " + valido,
  };
  for (const char* operacao : kOperacoes) {
    for (const std::string& autorizacao : autorizacoes) {
      // Subtracting the array's start from the element's address gives its index, so the revoked
      // token shows up as variant 3 and the token text stays out of the trace.
      SCOPED_TRACE(std::string(operacao) + " with Authorization variant " +
                   std::to_string(&autorizacao - autorizacoes));
      // The body holds a CNPJ that exists in the state, so the 401 cannot be blamed on the input.
      const auto resposta = Api(operacao, autorizacao, "{\"cnpj\":\"11222333000181\"}");
      ASSERT_TRUE(resposta);
      EXPECT_EQ(resposta->status, 401);
      EXPECT_EQ(Json(resposta), nlohmann::json::parse(R"({"error":"invalid_token"})"));
    }
  }
  EXPECT_TRUE(processo_->Rodando()) << "a refused finalize must not end the issuer";
}

TEST_F(MonitoringTest, AnswersComeFromTheStateFileAndFollowItsEdits) {
  EXPECT_EQ(Consulta("/api/statusAPI").value("versaoAPI", ""), "2.3.4.5");

  auto informacoes = Consulta("/api/informacoesSistema");
  EXPECT_EQ(informacoes.value("versao", ""), "2.3.4.5");
  EXPECT_EQ(informacoes.value("melhorHorarioAtualizacaoSistema", ""), "22:30:00");
  EXPECT_TRUE(informacoes["retornoValidacao"].value("sucesso", false));

  auto processos = Consulta("/api/processosEmExecucao");
  // Comparing the whole object also catches an extra key, which checks on single values would
  // miss.
  EXPECT_EQ(processos, nlohmann::json::parse(R"({"processosEmExecucao":false,"processos":""})"));

  auto empresas = Consulta("/api/statusEmissaoEmpresas");
  EXPECT_TRUE(empresas["retornoValidacao"].value("sucesso", false));
  EXPECT_EQ(empresas["retornoStatusEmissao"], nlohmann::json::parse(R"([
    {"cnpj": "11222333000181", "empresa": "Matriz", "statusEmissao": 1, "tipoAmbiente": 1,
     "vencimentoCertificado": "31/12/2099", "quantidadeNotasContingencia": 0}])"));

  // There is no restart and no wait after this write: the very next request must already show the
  // edited state.
  WriteWholeFile(pasta_ / "fiscald-estado.json", kEstadoEditado);

  informacoes = Consulta("/api/informacoesSistema");
  EXPECT_EQ(informacoes.value("versao", ""), "2.3.4.6");
  EXPECT_EQ(informacoes.value("melhorHorarioAtualizacaoSistema", ""), "03:15:00");
  processos = Consulta("/api/processosEmExecucao");
  EXPECT_EQ(processos,
            nlohmann::json::parse(R"({"processosEmExecucao":true,"processos":"Transmitindo notas em contingência"})"));
  empresas = Consulta("/api/statusEmissaoEmpresas");
  ASSERT_EQ(empresas["retornoStatusEmissao"].size(), 2u);
  EXPECT_EQ(empresas["retornoStatusEmissao"][0].value("statusEmissao", 0), 2);
  EXPECT_EQ(empresas["retornoStatusEmissao"][0].value("quantidadeNotasContingencia", 0), 7);
  EXPECT_EQ(empresas["retornoStatusEmissao"][1].value("empresa", ""), "Filial Sul");
}

TEST_F(MonitoringTest, ServesConcurrentClientsWhileTheStateFileIsRewritten) {
  constexpr int kClientes = 6;
  constexpr int kPedidosPorCliente = 15;
  const std::string portador = "Bearer " + ObtemToken().value("access_token", "");
  std::atomic<int> respostasBoas{0};
  std::vector<std::thread> clientes;
  for (int c = 0; c < kClientes; ++c) {
    // The lambda captures by reference, which holds because the threads are joined before the
    // locals go out of scope. Each thread makes its own client and shares just the token text and
    // the counter.
    clientes.emplace_back([&] {
      const auto cliente = NovoCliente();
      for (int i = 0; i < kPedidosPorCliente; ++i) {
        const auto resposta =
            cliente->Post("/nfceapi/api/statusEmissaoEmpresas", {{"Authorization", portador}}, "", "application/json");
        // A lost or refused answer is not counted here; it shows up in the final total, which must
        // be 6 * 15 = 90.
        if (!resposta || resposta->status != 200) continue;
        // Every answer is one whole state, never a mix or a half-written file.
        const auto filiais = Json(resposta)["retornoStatusEmissao"];
        if (filiais.size() == 1 || filiais.size() == 2) ++respostasBoas;
      }
    });
  }
  // 90 / 2 gives 45 rewrites that alternate between the two states, beginning and ending with
  // kEstadoEditado.
  for (int i = 0; i < kClientes * kPedidosPorCliente / 2; ++i) {
    WriteWholeFile(pasta_ / "fiscald-estado.json", i % 2 == 0 ? kEstadoEditado : kEstadoInicial);
  }
  // Destroying a thread that was not joined would terminate the test program.
  for (std::thread& cliente : clientes) cliente.join();
  EXPECT_EQ(respostasBoas.load(), kClientes * kPedidosPorCliente);
}

TEST_F(MonitoringTest, AnUnreadableEditKeepsTheLastGoodStateAndIsLogged) {
  // This request makes sure the issuer has answered from a good state before the file is broken.
  EXPECT_EQ(Consulta("/api/informacoesSistema").value("versao", ""), "2.3.4.5");
  // The three texts are JSON cut short, a number where text belongs and text where a list belongs,
  // so both syntax and wrong kinds are covered.
  for (const char* quebrado : {"{\"versao\": ", R"({"versao": 12})", R"({"filiais": "none"})"}) {
    SCOPED_TRACE(quebrado);
    WriteWholeFile(pasta_ / "fiscald-estado.json", quebrado);
    EXPECT_EQ(Consulta("/api/informacoesSistema").value("versao", ""), "2.3.4.5");
  }
  EXPECT_TRUE(Contem(Log(), "ALERTA Arquivo de estado inválido"));
}

TEST_F(MonitoringTest, ConsultarStatusReportsTheBranchOfTheCnpj) {
  // The CNPJ is sent with punctuation while the state file holds bare digits; the two must still
  // match.
  const auto achou = Consulta("/api/consultarStatus", R"({"cnpj":"11.222.333/0001-81"})");
  EXPECT_TRUE(achou["retornoValidacao"].value("sucesso", false));
  EXPECT_EQ(achou["retornoStatus"].value("statusEmissao", 0), 1);
  EXPECT_EQ(achou["retornoStatus"].value("tipoAmbiente", 0), 1);
  // The exact number of days changes with the date of the run, so just its sign is checked.
  EXPECT_GT(achou["retornoStatus"].value("diasVencimentoCertificado", 0), 0);

  // An unknown CNPJ is not an HTTP error: Consulta still expects 200, and the failure is told by
  // sucesso and the messages. The default of true makes a missing key fail the check.
  const auto naoAchou = Consulta("/api/consultarStatus", R"({"cnpj":"99999999000191"})");
  EXPECT_FALSE(naoAchou["retornoValidacao"].value("sucesso", true));
  EXPECT_FALSE(naoAchou["retornoValidacao"]["mensagens"].empty());
}

TEST_F(MonitoringTest, ConsultarArmazenamentoDiscoReportsTheMachineAndFreeSpace) {
  // The values depend on the machine running the test, so just their kinds are checked, both for
  // an empty body and for an object with blank fields.
  for (const char* corpo : {"", R"({"armazenamentoLocal":"","nomeMaquinaAPI":"","quantidadeArmazenamento":0})"}) {
    const auto armazenamento = Consulta("/api/consultarArmazenamentoDisco", corpo);
    EXPECT_TRUE(armazenamento["armazenamentoLocal"].is_string());
    EXPECT_TRUE(armazenamento["nomeMaquinaAPI"].is_string());
    EXPECT_TRUE(armazenamento["quantidadeArmazenamento"].is_number());
  }
}

TEST_F(MonitoringTest, BadInputGets4xxWithAJsonErrorObject) {
  // An empty body is refused for consultarStatus, which needs a CNPJ, and the CNPJ must be text:
  // the same digits sent as a number also give 400.
  struct {
    const char* Caminho;
    const char* Corpo;
    int Status;
  } const kCasos[] = {
      {"/api/consultarStatus", "{bad json", 400},
      {"/api/consultarStatus", "", 400},
      {"/api/consultarStatus", R"({"outro":1})", 400},
      {"/api/consultarStatus", R"({"cnpj":11222333000181})", 400},
      {"/api/statusAPI", "not json at all", 400},
      {"/api/statusEmissaoEmpresas", "{\"x\":", 400},
      {"/api/naoExiste", "", 404},
  };
  for (const auto& caso : kCasos) {
    SCOPED_TRACE(std::string(caso.Caminho) + " <- " + caso.Corpo);
    const auto resposta = ApiComToken(caso.Caminho, caso.Corpo);
    ASSERT_TRUE(resposta);
    EXPECT_EQ(resposta->status, caso.Status);
    const auto corpo = Json(resposta);
    ASSERT_TRUE(corpo.is_object()) << resposta->body;
    EXPECT_FALSE(corpo.value("error", "").empty());
  }
  // The concurrency test gets 200 for an empty body sent as application/json, so the 415 here
  // comes from the content type.
  for (const char* tipo : {"text/plain", "application/x-www-form-urlencoded"}) {
    SCOPED_TRACE(tipo);
    if (token_.empty()) token_ = ObtemToken().value("access_token", "");
    const auto resposta = cliente_->Post("/nfceapi/api/statusAPI", {{"Authorization", "Bearer " + token_}}, "", tipo);
    ASSERT_TRUE(resposta);
    EXPECT_EQ(resposta->status, 415);
    EXPECT_EQ(Json(resposta).value("error", ""), "invalid_request");
  }
  // No Authorization header is passed, yet the answer is 405 and not 401.
  const auto comGet = cliente_->Get("/nfceapi/api/statusAPI");
  ASSERT_TRUE(comGet);
  EXPECT_EQ(comGet->status, 405);
  EXPECT_TRUE(Json(comGet).is_object());
  EXPECT_TRUE(processo_->Rodando());
}

}  // namespace
