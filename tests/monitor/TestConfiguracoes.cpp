/*
 * Exercises the settings in Oriel.ini from both sides: the panel that reads and applies them, and
 * the dialog's controller that writes them and tries out a typed address. Panel tests talk to the
 * scripted issuer, while dialog tests run over fake controls and send real HTTP requests to a
 * loopback server. Both work in the same temporary folder, so a test that needs another starting
 * file replaces or removes the one the fixture wrote before it creates the panel or loads the
 * dialog. Message boxes are recorded in caixas, and a connection test must leave both the file and
 * the panel's client as they were.
 */
#include <stdexcept>
#include <utility>

#include "Controller.ConfigMonitor.h"
#include "PanelTest.h"
#include "ScriptedHttpServer.h"

namespace {

struct CasoGerarLog {
  const char* nome;
  // A raw line placed under [CONFIG], so the case of the key and the quotes reach the reader as
  // written; an empty one leaves the key out.
  const char* linha;
  bool gerarLog;
};

void PrintTo(const CasoGerarLog& caso, std::ostream* saida) { *saida << caso.nome; }

class GerarLogTest : public PanelTest, public ::testing::WithParamInterface<CasoGerarLog> {};

TEST_P(GerarLogTest, OnlyTheValueOneSwitchesTheLogOn) {
  // Replaces the fixture's file, which has GERARLOG=1, and must come before Cria, because the
  // settings are read at creation.
  WriteWholeFile(pasta / "Oriel.ini",
                 std::string("[CONFIG]\nENDERECOAPI=http://10.0.0.5:8080/nfceapi\n") + GetParam().linha + "\n");
  Cria();

  // The address is checked in each case to show that an odd log value does not disturb the other
  // key.
  EXPECT_EQ(painel->Configuracoes().EnderecoAPI, "http://10.0.0.5:8080/nfceapi");
  EXPECT_EQ(painel->Configuracoes().GerarLog, GetParam().gerarLog);
  EXPECT_EQ(log.Arquivo().LogAtivo(), GetParam().gerarLog);
}

// The value must be exactly 1, so "true" and a quoted 1 after a space leave the log off, while the
// key may be in lower case. A file without the key also means off, unlike a missing file, which
// leaves the log on.
INSTANTIATE_TEST_SUITE_P(Values, GerarLogTest,
                         ::testing::Values(CasoGerarLog{"One", "GERARLOG=1", true},
                                           CasoGerarLog{"OneUnderALowerCaseKey", "gerarlog=1", true},
                                           CasoGerarLog{"Zero", "GERARLOG=0", false},
                                           CasoGerarLog{"True", "GERARLOG=true", false},
                                           CasoGerarLog{"OneQuotedAfterASpace", "GERARLOG=\" 1\"", false},
                                           CasoGerarLog{"Missing", "", false}),
                         [](const auto& caso) { return std::string(caso.param.nome); });

TEST_F(PanelTest, WithoutAFileTheAddressStaysEmptyTheLogOnAndTheDialogOpensOnActivation) {
  std::filesystem::remove(pasta / "Oriel.ini");
  Cria();
  // Creation alone must not open the dialog, even with no file; that waits for activation.
  EXPECT_EQ(dialogo.aberturas, 0);
  EXPECT_EQ(painel->Configuracoes().EnderecoAPI, "");
  EXPECT_TRUE(log.Arquivo().LogAtivo());

  // The operator writes the settings in the dialog; they are read and a check starts at once.
  const std::string endereco = "http://10.0.0.7:8080/nfceapi";
  // Has to be set before FormActivate, since the dialog opens and returns inside that call.
  dialogo.operador = [&] { EscreveConfiguracao(endereco); };
  api.OnLine({});
  painel->FormActivate();
  // The check runs as a task, so wait for it before reading what the scripted issuer recorded.
  painel->AguardaTarefas();

  EXPECT_EQ(dialogo.aberturas, 1);
  EXPECT_EQ(painel->Configuracoes().EnderecoAPI, endereco);
  // A single request, sent to the new address, shows that the settings were read again before the
  // check started.
  EXPECT_EQ(api.Enderecos("StatusAPI"), std::vector<std::string>{endereco});

  painel->FormActivate();
  EXPECT_EQ(dialogo.aberturas, 1) << "with the file in place activation opens nothing";
}

TEST_F(PanelTest, ActivationDuringTheDialogOpensNoOther) {
  std::filesystem::remove(pasta / "Oriel.ini");
  Cria();
  // The operator writes nothing here, so the file is still missing during the nested activation
  // and only the dialog already being open can hold the count at 1.
  dialogo.operador = [&] { painel->FormActivate(); };

  painel->FormActivate();
  painel->AguardaTarefas();

  EXPECT_EQ(dialogo.aberturas, 1);
}

TEST_F(PanelTest, CreationShowsTheInitialState) {
  Cria();
  painel->FormShow();

  EXPECT_EQ(tela.caption, "Monitor do Veltra NFC-e - " + VersaoSistema);
  // UltimoEstado returns the last state sent to the window, or a default one if none was sent.
  EXPECT_EQ(UltimoEstado(), kTelaDaCriacao);
  // The fake keeps a list, so this also proves that the text was set just once; the same goes for
  // the timer below.
  EXPECT_EQ(tela.status, std::vector<std::string>{"Aguardando a inicialização do Veltra NFC-e"});
  EXPECT_EQ(tela.tmrStatus, std::vector<bool>{true});
  EXPECT_TRUE(tela.tmrFinalizaEmissor);
  EXPECT_EQ(tela.movimentos, 1);
  EXPECT_TRUE(painel->PrimeiraTentativaAtualizacao());
  EXPECT_TRUE(painel->AbrindoMonitor());
  EXPECT_EQ(painel->MelhorHorarioAtualizacao(), EncodeTime(18, 0, 0, 0));
  // No check has run yet, so the issuer counts as unavailable until one gets an answer.
  EXPECT_EQ(painel->StatusAPI(), TStatusAPI::Indisponivel);
}

inline const TImplantacao::Api kCredenciais{"cliente", "segredo", "usuario", "senha"};

std::string RespostaTokenDoTeste() {
  return R"({"access_token":"tok-painel-51","token_type":"bearer","expires_in":3600,"scope":"read write"})";
}

// The issuer's address on a loopback port where nothing listens.
std::string EnderecoSemServidor() { return ScriptedHttpServer::UnusedBaseUrl("/nfceapi"); }

// The settings dialog's controller over fake controls. It tests the typed address with a client of
// its own, so the issuer it talks to is a loopback server.
class ConfigMonitorTest : public PanelTest {
 protected:
  // dialogoConfig is declared last, so the controls and the server exist before the controller is
  // built over them. It receives the fixture's clock and log but not its scripted client.
  ConfigMonitorTest() : dialogoConfig(controles, pasta.path(), kCredenciais, relogio, log.Arquivo()) {
    // Carries the fake check box's click to the controller, so DefineGerarLog in a test reaches
    // chkGerarLogClick as a real tick would.
    controles.aoClicar = [this] { dialogoConfig.chkGerarLogClick(); };
    // The sign-in steps succeed by default, which leaves the outcome of a connection test to how
    // each test answers statusAPI.
    servidor.Answer("/nfceapi/oauth/token", 200, RespostaTokenDoTeste());
    servidor.Answer("/nfceapi/oauth/validToken", 200, "true");
  }

  std::string Arquivo() { return ReadWholeFile(pasta / "Oriel.ini"); }

  ScriptedHttpServer servidor;
  ConfigMonitorFalso controles;
  TfrmConfiguracoes dialogoConfig;
};

TEST_F(ConfigMonitorTest, FirstUseShowsTheDefaultAndOKWritesBothKeys) {
  std::filesystem::remove(pasta / "Oriel.ini");

  dialogoConfig.FormCreate();
  EXPECT_EQ(controles.endereco, "http://localhost:8080/nfceapi");
  // With no file the dialog offers the log switched off, and OK then writes that choice as 0.
  EXPECT_FALSE(controles.gerarLog);
  // The loading mark must be down again after FormCreate, or later ticks would be taken for part
  // of loading.
  EXPECT_FALSE(dialogoConfig.CarregandoConfiguracao());

  dialogoConfig.btnOKClick();

  EXPECT_EQ(controles.resultados, std::vector<TResultadoModal>{TResultadoModal::OK});
  const platform::IniFile ini(pasta / "Oriel.ini");
  // Read with an empty default, so a key that was not written fails the comparison.
  EXPECT_EQ(ini.ReadString("CONFIG", "ENDERECOAPI", ""), "http://localhost:8080/nfceapi");
  EXPECT_EQ(ini.ReadString("CONFIG", "GERARLOG", ""), "0");
  EXPECT_TRUE(caixas.Caixas().empty());
}

TEST_F(ConfigMonitorTest, TheLogWarningOnlyAppearsWhenTheOperatorTicks) {
  dialogoConfig.FormCreate();
  EXPECT_TRUE(controles.gerarLog) << "GERARLOG=1 in the file";
  // Loading GERARLOG=1 ticks the box, but that is the file's choice and not the operator's, so no
  // warning appears.
  EXPECT_TRUE(caixas.Caixas().empty());

  // Clearing the box is silent; it has to be cleared first so that the next call is a real change
  // to ticked.
  controles.DefineGerarLog(false);
  EXPECT_TRUE(caixas.Caixas().empty());
  controles.DefineGerarLog(true);

  ASSERT_EQ(caixas.Caixas().size(), 1u);
  EXPECT_EQ(caixas.Caixas()[0].Tipo, TTipoMensagem::Informacao);
  EXPECT_EQ(caixas.Caixas()[0].Texto, kMensagemAvisoLog);
  EXPECT_NE(caixas.Caixas()[0].Texto.find("adequadamente.\r\rRecomenda-se"), std::string::npos);
}

TEST_F(ConfigMonitorTest, EmptyAddressWarnsAndWritesNothingBlanksAreWrittenAsTyped) {
  dialogoConfig.FormCreate();
  // The whole text is kept, so the later comparison would catch any rewrite and not just a changed
  // address.
  const std::string antes = Arquivo();

  controles.endereco = "";
  dialogoConfig.btnOKClick();
  EXPECT_EQ(caixas.Textos(), std::vector<std::string>{"Endereço do Veltra NFC-e não pode ficar em branco."});
  EXPECT_EQ(caixas.Caixas()[0].Tipo, TTipoMensagem::Alerta);
  EXPECT_TRUE(controles.resultados.empty());
  EXPECT_EQ(Arquivo(), antes);

  // Three blanks are not an empty string and are not trimmed, so they pass the check and are
  // written as typed.
  controles.endereco = "   ";
  dialogoConfig.btnOKClick();
  EXPECT_EQ(controles.resultados, std::vector<TResultadoModal>{TResultadoModal::OK});
  EXPECT_NE(Arquivo().find("ENDERECOAPI=   "), std::string::npos) << Arquivo();
}

TEST_F(ConfigMonitorTest, CancelAndEscapeWriteNothingEnterMovesToTheNextControl) {
  dialogoConfig.FormCreate();
  const std::string antes = Arquivo();
  // Differs from the file's address, so a write by mistake would show in the comparison at the
  // end.
  controles.endereco = "http://outro:8080/nfceapi";

  dialogoConfig.btnCancelarClick();
  // The result tells whether the key was handled: Escape closes like Cancel, Enter only moves the
  // focus and other keys are left to the caller.
  EXPECT_TRUE(dialogoConfig.FormKeyDown(TTecla::Escape));
  EXPECT_TRUE(dialogoConfig.FormKeyDown(TTecla::Enter));
  EXPECT_FALSE(dialogoConfig.FormKeyDown(TTecla::Outra));

  EXPECT_EQ(controles.resultados, (std::vector<TResultadoModal>{TResultadoModal::Cancelar, TResultadoModal::Cancelar}));
  EXPECT_EQ(controles.focosProximo, 1);
  EXPECT_EQ(Arquivo(), antes);
}

TEST_F(ConfigMonitorTest, AnUnwritableFileShowsAnErrorAndTheDialogStays) {
  std::filesystem::remove(pasta / "Oriel.ini");
  // A folder with the file's name makes the write fail whatever permissions the account running
  // the test has.
  std::filesystem::create_directory(pasta / "Oriel.ini");
  controles.endereco = "http://10.0.0.5:8080/nfceapi";

  dialogoConfig.btnOKClick();

  ASSERT_EQ(caixas.Caixas().size(), 1u);
  EXPECT_EQ(caixas.Caixas()[0].Tipo, TTipoMensagem::Erro);
  // No modal result was set, and that is what keeps the dialog open for another try.
  EXPECT_TRUE(controles.resultados.empty());
}

struct CasoTeste {
  const char* nome;
  int statusServidor;  // 0: nothing listens
  // Beginnings of the expected texts, in order, so a message may go on with details that come from
  // the server.
  std::vector<std::string> avisos;
  TTipoMensagem ultimoTipo;
};

void PrintTo(const CasoTeste& caso, std::ostream* saida) { *saida << caso.nome; }

class TestaConexaoTest : public ConfigMonitorTest, public ::testing::WithParamInterface<CasoTeste> {};

TEST_P(TestaConexaoTest, ShowsTheResultsMessages) {
  const CasoTeste& caso = GetParam();
  // The case with status 0 registers an answer too, but it is never asked for: its address below
  // points to a port where nothing listens.
  if (caso.statusServidor == 500)
    servidor.Answer("/nfceapi/api/statusAPI", 500, R"({"error":"sem banco","error_description":"sem banco"})");
  else
    servidor.Answer("/nfceapi/api/statusAPI", caso.statusServidor, "");
  dialogoConfig.FormCreate();
  const std::string antes = Arquivo();
  controles.endereco = caso.statusServidor == 0 ? EnderecoSemServidor() : servidor.BaseUrl("/nfceapi");

  dialogoConfig.btnTestaConexaoClick();

  const auto textos = caixas.Textos();
  // Must stop on a wrong count, because the loop uses the same index in both lists.
  ASSERT_EQ(textos.size(), caso.avisos.size());
  for (std::size_t i = 0; i < textos.size(); ++i)
    EXPECT_EQ(textos[i].substr(0, caso.avisos[i].size()), caso.avisos[i]) << i;
  if (caso.statusServidor == 500) {
    EXPECT_NE(textos[0].find("sem banco"), std::string::npos) << "the reason";
  }
  // For the 500 answer the last box is the general warning, which follows the box with the
  // server's reason.
  EXPECT_EQ(caixas.Caixas().back().Tipo, caso.ultimoTipo);
  // The wait cursor goes on once and comes off once, also when the connection fails.
  EXPECT_EQ(controles.cursores, (std::vector<bool>{true, false}));
  EXPECT_EQ(servidor.CountTo("/nfceapi/api/statusAPI"), caso.statusServidor == 0 ? 0u : 1u);
  // Still empty because nothing in this test gave the scripted client an address.
  EXPECT_EQ(api.UrlBase(), "") << "the panel's client keeps its own address";
  EXPECT_EQ(Arquivo(), antes);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, TestaConexaoTest,
    ::testing::Values(CasoTeste{"Answered", 200, {"Conexão realizada com sucesso."}, TTipoMensagem::Informacao},
                      CasoTeste{"NoAnswer",
                                0,
                                {"Não foi possível conectar-se com o Veltra NFC-e.\rVerifique se o endereço está "
                                 "correto e tente novamente."},
                                TTipoMensagem::Alerta},
                      CasoTeste{"RaisedAnError",
                                500,
                                {"A conexão com o Veltra NFC-e falhou.\rMotivo: ",
                                 "Não foi possível conectar-se com o Veltra NFC-e.\rVerifique se o endereço está "
                                 "correto e tente novamente."},
                                TTipoMensagem::Alerta}),
    [](const auto& parametro) { return std::string(parametro.param.nome); });

// A box that fails as it opens: any other error of the test ends in one warning with its reason.
class CaixaQueFalhaNaPrimeira : public IMessageBackend {
 public:
  bool Exibe(TTipoMensagem pTipo, const std::string& pTexto, TBotaoMensagem) override {
    // The counter is read before it grows: the first box sees 0 and throws, and later ones see 1
    // or more and are recorded.
    if (vFalhas++ == 0) throw std::runtime_error("caixa indisponível");
    vMostradas.push_back({pTipo, pTexto});
    return true;
  }
  std::vector<std::pair<TTipoMensagem, std::string>> vMostradas;

 private:
  int vFalhas = 0;
};

TEST_F(ConfigMonitorTest, AnotherTestErrorWarnsWithTheReasonAndGivesTheCursorBack) {
  // The connection itself succeeds, so the box that fails is the success message and the error
  // comes from outside the HTTP call.
  servidor.Answer("/nfceapi/api/statusAPI", 200, "");
  controles.endereco = servidor.BaseUrl("/nfceapi");
  CaixaQueFalhaNaPrimeira falha;
  TMessageUtil::InstalaBackend(&falha);

  dialogoConfig.btnTestaConexaoClick();
  // Put caixas back before the assertions: falha is local to this test, and a failed ASSERT_EQ
  // would leave at once with it still installed.
  TMessageUtil::InstalaBackend(&caixas);

  ASSERT_EQ(falha.vMostradas.size(), 1u);
  EXPECT_EQ(falha.vMostradas[0].first, TTipoMensagem::Alerta);
  EXPECT_EQ(falha.vMostradas[0].second, "Falha ao consultar o Veltra NFC-e: \rcaixa indisponível");
  EXPECT_EQ(controles.cursores, (std::vector<bool>{true, false}));
}

TEST_F(ConfigMonitorTest, TestWithAnEmptyAddressOnlyWarns) {
  controles.endereco = "";

  dialogoConfig.btnTestaConexaoClick();

  EXPECT_EQ(caixas.Textos(), std::vector<std::string>{"Endereço do Veltra NFC-e não pode ficar em branco."});
  EXPECT_EQ(servidor.CountTo("/nfceapi/api/statusAPI"), 0u);
  // The cursor is switched on and given back even when an empty address ends the test before any
  // request.
  EXPECT_EQ(controles.cursores, (std::vector<bool>{true, false}));
}

// The typed issuer grants a token but has no status operation. While the test talks to it, a
// status check of the panel sets the panel's client to the configured issuer, which is on line:
// the test must still report the typed address, and leave the panel's client alone.
TEST_F(ConfigMonitorTest, TestUsesAClientOfItsOwnWithTheTypedAddress) {
  // The configured issuer would answer with success, so a request that went there by mistake would
  // change the message.
  servidor.Answer("/nfceapi/api/statusAPI", 200, "");
  const std::string configurado = servidor.BaseUrl("/nfceapi");
  api.SetUrlBase(configurado);
  ScriptedHttpServer digitado;
  // Runs in the middle of the connection test, after the token is asked for and before the status
  // request. If the dialog shared the panel's client, the status request would go to the
  // configured issuer and report success.
  digitado.Handle("/nfceapi/oauth/token", [&](const RecordedRequest&) {
    api.SetUrlBase(configurado);
    return ScriptedAnswer{200, RespostaTokenDoTeste(), "application/json", {}};
  });
  digitado.Answer("/nfceapi/oauth/validToken", 200, "true");
  controles.endereco = digitado.BaseUrl("/nfceapi");

  dialogoConfig.btnTestaConexaoClick();

  EXPECT_EQ(caixas.Textos(), std::vector<std::string>{kMensagemNaoConectou});
  // The request did reach the typed issuer, so the warning reflects its missing status operation
  // and not a failed sign-in.
  EXPECT_EQ(digitado.CountTo("/nfceapi/api/statusAPI"), 1u);
  EXPECT_EQ(servidor.CountTo("/nfceapi/api/statusAPI"), 0u);
  EXPECT_EQ(servidor.CountTo("/nfceapi/oauth/token"), 0u);
  EXPECT_EQ(api.UrlBase(), configurado);
}

}  // namespace
