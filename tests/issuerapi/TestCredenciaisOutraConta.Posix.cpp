// Listening as another account needs root and setuid; Windows has neither, so these stay Linux-tested.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ApiTest.h"
#include "ProcessoDeOutroUsuario.h"
#include "Service.NFCEApi.Destino.h"
#include "platform/Platform.Connections.h"

namespace {

const std::string kRecusa = "Credenciais não enviadas: quem atende em ";

struct AttackerAddress {
  const char* name;
  const char* listenOn;
  const char* host;    // as the base address names it
  const char* seenAt;  // as the refusal names the far end
};

void PrintTo(const AttackerAddress& address, std::ostream* out) { *out << address.name; }

class OtherAccountListenerTest : public ApiTest, public ::testing::WithParamInterface<AttackerAddress> {
 protected:
  void SetUp() override {
    if (!ProcessoDeOutroUsuario::Possivel()) GTEST_SKIP() << "needs root, to listen as another account";
  }
};

// The attack: with the issuer down, a process of another account binds its port and waits for the
// token request. libcurl reaches "localhost" at ::1 too, whatever the system's resolver says.
TEST_P(OtherAccountListenerTest, GetsNothing) {
  auto atacante = ProcessoDeOutroUsuario::Escutando(GetParam().listenOn);
  ASSERT_TRUE(atacante.Pronto()) << "the child could not become nobody and listen";
  const std::string porta = std::to_string(atacante.Porta());
  api.SetUrlBase("http://" + std::string(GetParam().host) + ":" + porta + "/nfceapi");

  EXPECT_FALSE(api.StatusAPI());
  EXPECT_EQ(atacante.BytesRecebidos(), 0u);
  const auto recusas = LinhasCom(kRecusa + GetParam().seenAt + ":" + porta + " é o usuário 65534");
  ASSERT_EQ(recusas.size(), 1u) << Log();
  EXPECT_NE(recusas.front().find("ERRO   : [TNFCEApi"), std::string::npos) << recusas.front();
  const std::string tudo = Log();
  for (const std::string& segredo : {CredenciaisDeTeste().Segredo, CredenciaisDeTeste().Senha})
    EXPECT_EQ(tudo.find(segredo), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Loopback, OtherAccountListenerTest,
                         ::testing::Values(AttackerAddress{"IPv4", "127.0.0.1", "127.0.0.1", "127.0.0.1"},
                                           AttackerAddress{"IPv6", "::1", "[::1]", "[::1]"},
                                           AttackerAddress{"LocalhostOnIPv6", "::1", "localhost", "[::1]"}),
                         [](const auto& caso) { return std::string(caso.param.name); });

class OtherAccountCredentialsTest : public ApiTest {
 protected:
  void SetUp() override {
    if (!ProcessoDeOutroUsuario::Possivel()) GTEST_SKIP() << "needs root, to listen as another account";
  }
};

// The status check runs every 20 seconds: the same refusal is logged once, and again only after
// the outcome changed.
TEST_F(OtherAccountCredentialsTest, ARefusalIsLoggedOncePerChange) {
  auto atacante = ProcessoDeOutroUsuario::Escutando("127.0.0.1");
  ASSERT_TRUE(atacante.Pronto()) << "the child could not become nobody and listen";
  const std::string urlAtacante = "http://127.0.0.1:" + std::to_string(atacante.Porta()) + "/nfceapi";
  servidor.Answer(Caminho("/api/statusAPI"), 200, "");

  api.SetUrlBase(urlAtacante);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(api.StatusAPI());
  EXPECT_EQ(ContaLinhas(kRecusa), 1u) << Log();
  // The panel tells the operator why, each time.
  EXPECT_EQ(api.FalhaCredenciais().Falha, TNFCEApi::TFalhaCredenciais::DestinoNaoConfiavel);
  EXPECT_NE(api.FalhaCredenciais().Motivo.find("é o usuário 65534"), std::string::npos);
  api.SetUrlBase(servidor.BaseUrl("/nfceapi"));
  EXPECT_TRUE(api.StatusAPI());
  EXPECT_EQ(api.FalhaCredenciais().Falha, TNFCEApi::TFalhaCredenciais::Nenhuma);
  api.SetUrlBase(urlAtacante);
  EXPECT_FALSE(api.StatusAPI());
  EXPECT_EQ(ContaLinhas(kRecusa), 2u) << Log();
  EXPECT_EQ(atacante.BytesRecebidos(), 0u);
}

// A listener that appears between a look at the port and the connection: the check is made on the
// connection itself, so however the turns fall, nothing of the request reaches it.
TEST_F(OtherAccountCredentialsTest, AListenerSwitchedOnAndOffNeverGetsThePassword) {
  auto atacante = ProcessoDeOutroUsuario::Alternando("127.0.0.1");
  ASSERT_TRUE(atacante.Pronto()) << "the child could not become nobody and listen";
  api.SetUrlBase("http://127.0.0.1:" + std::to_string(atacante.Porta()) + "/nfceapi");
  for (int tentativa = 0; tentativa < 400; ++tentativa) EXPECT_FALSE(api.StatusAPI());
  const std::size_t bytes = atacante.BytesRecebidos();
  EXPECT_EQ(bytes, 0u);
  // Otherwise the attack never met a request and proved nothing.
  EXPECT_GT(atacante.ConexoesAceitas(), 0u);
  EXPECT_EQ(Log().find(CredenciaisDeTeste().Senha), std::string::npos);
}

// The issuer's own account, named in USUARIO_EMISSOR, is trusted at the far end of a connection.
TEST_F(OtherAccountCredentialsTest, TheIssuersConfiguredAccountIsTrusted) {
  auto emissor = ProcessoDeOutroUsuario::Escutando("127.0.0.1");
  ASSERT_TRUE(emissor.Pronto()) << "the child could not become nobody and listen";
  const int conexao = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(conexao, 0);
  sockaddr_in endereco{};
  endereco.sin_family = AF_INET;
  endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  endereco.sin_port = htons(static_cast<std::uint16_t>(emissor.Porta()));
  ASSERT_EQ(connect(conexao, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco), 0);
  const platform::ConnectionEnd local = platform::LocalEnd(conexao);
  const platform::ConnectionEnd remota = platform::PeerEnd(conexao);
  const platform::TcpConnectionEnds pontas{local.Address, local.Port, remota.Address, remota.Port};
  EXPECT_TRUE(RecusaDasCredenciais(pontas, platform::TrustedUsers()).has_value());
  EXPECT_FALSE(RecusaDasCredenciais(pontas, platform::TrustedUsers("nobody")).has_value());
  close(conexao);
}

}  // namespace
