/*
 * Starts the built executable as a real child process in each test and judges it from outside, by
 * exit code, HTTP answers and the files it leaves in the test folder pasta_. Tests of settings
 * write or remove the ini files before the start, then check what the running server made of them.
 * Where the process has to end, its exit is awaited before the port file and the log are read,
 * because the answer to a finalize request can arrive while the server is still closing.
 */
#include "AmbienteFiscald.h"
#include "platform/Platform.Paths.h"

namespace {

// Upper bound, not a pause: a wait returns as soon as the child ends. When the time runs out the
// result is empty, which compares unequal to any exit code, so the expectations on the code fail
// too.
constexpr auto kLimiteTermino = std::chrono::seconds(20);

using LifecycleTest = FiscaldTest;

TEST_F(LifecycleTest, FinalizarApiAnswers200AndTheProcessEndsCleanly) {
  Inicia();
  // The port file exists while the server runs and holds the same number the tests connect to.
  ASSERT_TRUE(std::filesystem::exists(pasta_ / "fiscald.porta"));
  EXPECT_EQ(std::stoi(ReadWholeFile(pasta_ / "fiscald.porta")), porta_);

  const auto resposta = ApiComToken("/api/finalizarApi");
  ASSERT_TRUE(resposta);
  EXPECT_EQ(resposta->status, 200);
  EXPECT_TRUE(Json(resposta).is_object());

  // The files are checked after this wait; right after the 200 the port file may still be there
  // and the last log line may not.
  EXPECT_EQ(processo_->EsperaTermino(kLimiteTermino), 0);
  EXPECT_FALSE(std::filesystem::exists(pasta_ / "fiscald.porta"));
  EXPECT_TRUE(Contem(Log(), "Servidor finalizado."));
}

TEST_F(LifecycleTest, SigtermEndsTheServerCleanlyLikeTheFinalizeRequest) {
  Inicia();
  // A served request first, so that the signal reaches a server in full operation and not one
  // still starting.
  ASSERT_EQ(ApiComToken("/api/statusAPI")->status, 200);
  processo_->EnviaSinal(SIGTERM);
  EXPECT_EQ(processo_->EsperaTermino(kLimiteTermino), 0);
  EXPECT_FALSE(std::filesystem::exists(pasta_ / "fiscald.porta"));
  const std::string log = Log();
  EXPECT_TRUE(Contem(log, "Sinal SIGTERM recebido"));
  EXPECT_TRUE(Contem(log, "Servidor finalizado."));
}

TEST_F(LifecycleTest, ASecondCopyOnATakenPortLogsItAndExitsWithoutHarm) {
  Inicia();
  // Taken before the second copy starts, to prove afterwards that the losing copy rewrote nothing
  // in the shared folder.
  const std::string estadoAntes = ReadWholeFile(pasta_ / "fiscald-estado.json");
  // Same folder and same port as the running server. Standard error goes to a file of its own, so
  // the two processes do not write over each other's stderr.txt.
  ProcessoFilho segunda(FISCALD_EXE,
                        {"--folder", platform::Utf8FromPath(pasta_.path()), "--port", std::to_string(porta_)},
                        SaidaPorTubo(pasta_ / "stderr-segunda.txt"));
  ASSERT_TRUE(segunda.Iniciou());
  const auto codigo = segunda.EsperaTermino(kLimiteTermino);
  ASSERT_TRUE(codigo.has_value()) << "the second copy kept running";
  EXPECT_NE(*codigo, 0);

  // Both copies work on the same folder, so the message of the second one is looked for in the
  // common log.
  EXPECT_TRUE(Contem(Log(), "a porta está em uso"));
  EXPECT_EQ(ReadWholeFile(pasta_ / "fiscald-estado.json"), estadoAntes);
  // The port file must still name the first copy: the second may neither overwrite it nor delete
  // it on its way out.
  EXPECT_EQ(std::stoi(ReadWholeFile(pasta_ / "fiscald.porta")), porta_);
  EXPECT_TRUE(processo_->Rodando());
  EXPECT_EQ(ApiComToken("/api/statusAPI")->status, 200);
}

TEST_F(LifecycleTest, CreatesDemonstrationStateWhenMissing) {
  Inicia();
  // With exceptions off, broken JSON gives a discarded value, which is not an object, so the next
  // assertion fails instead of the parse throwing.
  const auto estado = nlohmann::json::parse(ReadWholeFile(pasta_ / "fiscald-estado.json"), nullptr, false);
  ASSERT_TRUE(estado.is_object());
  EXPECT_FALSE(estado.value("versao", "").empty());
  // Indexing a missing key inserts null, and null counts as empty, so this also fails when the key
  // is absent.
  ASSERT_FALSE(estado["filiais"].empty());
  const auto empresas = Json(ApiComToken("/api/statusEmissaoEmpresas"));
  EXPECT_EQ(empresas["retornoStatusEmissao"].size(), estado["filiais"].size());
  EXPECT_EQ(Json(ApiComToken("/api/informacoesSistema")).value("versao", ""), estado.value("versao", ""));
}

// Sends each secret through accepted and refused requests, ends the server, then searches its log
// and standard error for all of them.
TEST_F(LifecycleTest, TheLogHoldsNoSecret) {
  Inicia();
  const auto token = ObtemToken();
  const std::string corpoToken = CorpoDoToken(token);
  PostaComCliente("/oauth/validToken", corpoToken);
  ApiComToken("/api/statusEmissaoEmpresas");
  // Kept apart from the first token, whose logoff is sent before the end; finalizarApi must still
  // be accepted with this one.
  const std::string tokenUsado = token_;
  PedidoToken senhaErrada = PedidoTokenCorreto();
  senhaErrada.Campos = {{"client", credenciais_.Cliente},
                        {"username", credenciais_.Usuario},
                        {"password", "987654"},
                        {"grant_type", "password"}};
  PedeToken(senhaErrada);
  PedidoToken segredoErrado = PedidoTokenCorreto();
  segredoErrado.SenhaBasica = "Qwer@765";
  PedeToken(segredoErrado);
  // The suffix makes the token invalid but leaves the real one whole inside it, so logging the
  // refused header would be caught by the search for the token.
  Api("/api/statusAPI", "Bearer " + token.value("access_token", "") + "ff");
  // The body stops before the closing quote and brace, so the token travels in JSON that cannot be
  // parsed, where an error message might quote its input.
  PostaComCliente("/oauth/validToken", "{\"access_token\":\"" + token.value("access_token", ""));
  PostaComCliente("/oauth/logoff", corpoToken);
  ASSERT_EQ(Api("/api/finalizarApi", "Bearer " + tokenUsado)->status, 200);
  ASSERT_EQ(processo_->EsperaTermino(kLimiteTermino), 0);

  const std::string log = Log();
  const std::string erros = ReadWholeFile(pasta_ / "stderr.txt");
  ASSERT_FALSE(log.empty());
  // The basic credentials lose the six characters of "Basic ", leaving the encoded text; the
  // search for the plain client secret would not find it in that form.
  const std::pair<const char*, std::string> kSegredos[] = {
      {"client secret", credenciais_.Segredo},
      {"password", credenciais_.Senha},
      {"wrong password tried", "987654"},
      {"wrong client secret tried", "Qwer@765"},
      {"access token", token.value("access_token", "")},
      {"access token of the operations", tokenUsado},
      {"basic credentials",
       httplib::make_basic_authentication_header(credenciais_.Cliente, credenciais_.Segredo).second.substr(6)},
  };
  for (const auto& [nome, segredo] : kSegredos) {
    // An empty text is found in any string, so the searches below would prove nothing for a secret
    // that was never filled in.
    ASSERT_FALSE(segredo.empty()) << nome;
    EXPECT_FALSE(Contem(log, segredo)) << "the log holds the " << nome;
    EXPECT_FALSE(Contem(erros, segredo)) << "standard error holds the " << nome;
  }
}

TEST_F(LifecycleTest, WithoutDeploymentSettingsEveryTokenIsRefusedAndTheFileIsNamed) {
  std::filesystem::remove(pasta_ / "Implantacao.ini");
  Inicia();
  PedidoToken vazio{"", "", {{"client", ""}, {"username", ""}, {"password", ""}, {"grant_type", "password"}}};
  // The correct request is tried too: without settings there is nothing it can match, so it fails
  // at the client check like the other.
  for (PedidoToken pedido : {PedidoTokenCorreto(), vazio}) {
    const auto resposta = PedeToken(pedido);
    ASSERT_TRUE(resposta);
    EXPECT_EQ(resposta->status, 401);
    EXPECT_EQ(Json(resposta).value("error", ""), "invalid_client");
  }
  EXPECT_TRUE(Contem(
      Log(), "ERRO   Arquivo de implantação não encontrado: " + platform::Utf8FromPath(pasta_ / "Implantacao.ini")));
  // Missing settings are not fatal: the server refuses tokens but stays up.
  EXPECT_TRUE(processo_->Rodando());
}

TEST_F(LifecycleTest, AnEmptyCredentialRefusesEveryTokenAndTheKeyIsNamed) {
  // Three of the four credentials are written; SENHA is left out.
  WriteWholeFile(pasta_ / "Implantacao.ini", "[API]\nCLIENTE=" + credenciais_.Cliente + "\nSEGREDO=" +
                                                 credenciais_.Segredo + "\nUSUARIO=" + credenciais_.Usuario + "\n");
  Inicia();
  PedidoToken semSenha = PedidoTokenCorreto();
  semSenha.Campos.Define("password", "");
  const auto resposta = PedeToken(semSenha);
  ASSERT_TRUE(resposta);
  // 400 with invalid_grant, not 401 with invalid_client: the client and its secret match the file,
  // so the refusal comes from the user's password.
  EXPECT_EQ(resposta->status, 400);
  EXPECT_EQ(Json(resposta).value("error", ""), "invalid_grant");
  EXPECT_TRUE(Contem(Log(), "seção [API] sem SENHA. Todo pedido de token será recusado."));
}

TEST_F(LifecycleTest, BasePathAndTokenLifetimeComeFromSettingsAndCommandLine) {
  // Only the lifetime of 77 has no rival on the command line, so it is the value that must survive
  // from this file.
  WriteWholeFile(pasta_ / "fiscald.ini", "[SERVIDOR]\nPORTA=1\nCAMINHO_BASE=/viaini\nVALIDADE_TOKEN=77\n");
  // The path is given without a leading slash and with a trailing one, yet the requests below use
  // /outro, so both forms must lead to the same base.
  Inicia({"--base-path", "outro/"});  // the command line's port 0 wins over PORTA=1

  const auto token = PedeToken(PedidoTokenCorreto(), "/outro");
  ASSERT_TRUE(token);
  ASSERT_EQ(token->status, 200);
  EXPECT_EQ(Json(token).value("expires_in", 0), 77);
  const std::string portador = "Bearer " + Json(token).value("access_token", "");
  EXPECT_EQ(cliente_->Post("/outro/api/statusAPI", {{"Authorization", portador}}, "", "application/json")->status, 200);

  // /viaini lost to the command line, and /outroX begins with the right text but is another
  // segment, so a plain prefix comparison would wrongly accept it.
  for (const char* alheia : {"/nfceapi", "/viaini", "/outroX", ""}) {
    const auto resposta = PedeToken(PedidoTokenCorreto(), alheia);
    ASSERT_TRUE(resposta);
    EXPECT_EQ(resposta->status, 404) << alheia;
    EXPECT_EQ(Json(resposta).value("error", ""), "not_found");
  }
}

TEST_F(LifecycleTest, RunsFromItsOwnFolderByDefault) {
  const auto pastaPrograma = pasta_ / "programa";
  std::filesystem::create_directories(pastaPrograma);
  std::filesystem::copy_file(FISCALD_EXE, pastaPrograma / "fiscald.exe");
  GravaImplantacao(pastaPrograma / "Implantacao.ini", credenciais_);
  // No folder is passed, so settings, state, port file and log must all be found or made beside
  // the copied executable.
  IniciaExecutavel(pastaPrograma / "fiscald.exe", {"--port", "0"});

  // No fiscald.ini was written in this folder, so the lifetime is the default.
  EXPECT_EQ(ObtemToken().value("expires_in", 0), 3600);
  EXPECT_TRUE(std::filesystem::exists(pastaPrograma / "fiscald-estado.json"));
  EXPECT_TRUE(std::filesystem::exists(pastaPrograma / "fiscald.porta"));
  EXPECT_TRUE(std::filesystem::exists(pastaPrograma / "log" / "nfce-api.log"));
  EXPECT_FALSE(std::filesystem::exists(pasta_ / "log"));
}

TEST_F(LifecycleTest, HelpExplainsOptionsFilesEndpointsAndCurl) {
  ProcessoFilho ajuda(FISCALD_EXE, {"--help"}, SaidaPorTubo(pasta_ / "stderr.txt"));
  ASSERT_TRUE(ajuda.Iniciou());
  // The output is read to its end before the exit is awaited: a child blocked on a full pipe would
  // never end.
  const std::string texto = ajuda.SaidaCompleta();
  EXPECT_EQ(ajuda.EsperaTermino(kLimiteTermino), 0);
  for (const char* termo : {"--port",
                            "--base-path",
                            "--folder",
                            "--token-lifetime",
                            "Implantacao.ini",
                            "fiscald.ini",
                            "fiscald-estado.json",
                            "log/nfce-api.log",
                            "/oauth/token",
                            "/oauth/validToken",
                            "/oauth/logoff",
                            "/api/statusAPI",
                            "/api/consultarStatus",
                            "/api/statusEmissaoEmpresas",
                            "/api/processosEmExecucao",
                            "/api/informacoesSistema",
                            "/api/consultarArmazenamentoDisco",
                            "/api/finalizarApi",
                            "invalid_token",
                            "listening on 127.0.0.1:",
                            "curl -u"}) {
    EXPECT_TRUE(Contem(texto, termo)) << termo;
  }
  EXPECT_FALSE(std::filesystem::exists(pasta_ / "log")) << "--help must not start anything";
}

TEST_F(LifecycleTest, BadOptionsOrSettingsExitWithAnError) {
  const std::string pasta = "--folder=" + platform::Utf8FromPath(pasta_.path());
  // The last argument of each row is the offending one, which the trace below prints. 70000 is
  // above 65535, the highest port.
  const std::vector<std::string> kCasos[] = {
      {pasta, "--nope"},
      {pasta, "--port"},
      {pasta, "--port", "70000"},
      {pasta, "--port", "http"},
      {pasta, "--token-lifetime", "0"},
      {"--folder="},
      {"--folder", platform::Utf8FromPath(pasta_ / "nao-existe")},
  };
  for (const auto& argumentos : kCasos) {
    SCOPED_TRACE(argumentos.back());
    ProcessoFilho ruim(FISCALD_EXE, argumentos, SaidaPorTubo(pasta_ / "stderr.txt"));
    ASSERT_TRUE(ruim.Iniciou());
    EXPECT_EQ(ruim.EsperaTermino(kLimiteTermino), 2);
    EXPECT_FALSE(ReadWholeFile(pasta_ / "stderr.txt").empty());
  }
  // A wrong folder must be refused, not created.
  EXPECT_FALSE(std::filesystem::exists(pasta_ / "nao-existe"));

  // Here the folder is usable and only the value is bad, so the error is expected in the log, with
  // file, section and key.
  WriteWholeFile(pasta_ / "fiscald.ini", "[SERVIDOR]\nPORTA=oitenta\n");
  ProcessoFilho iniRuim(FISCALD_EXE, {"--folder", platform::Utf8FromPath(pasta_.path())},
                        SaidaPorTubo(pasta_ / "stderr.txt"));
  ASSERT_TRUE(iniRuim.Iniciou());
  EXPECT_EQ(iniRuim.EsperaTermino(kLimiteTermino), 2);
  EXPECT_TRUE(Contem(Log(), "ERRO   Configuração inválida: fiscald.ini [SERVIDOR] PORTA"));
}

}  // namespace
