#include "ApiTest.h"
#include "Service.NFCEApi.Destino.h"

namespace {

TEST(AddressTargetTest, HostAndPortOfTheBaseAddress) {
  struct Caso {
    std::string url;
    std::string host;
    int porta;
  };
  const Caso casos[] = {
      {"http://localhost:8080/nfceapi", "localhost", 8080},
      {"http://127.0.0.1:18080", "127.0.0.1", 18080},
      {"HTTPS://emissor.loja/nfceapi", "emissor.loja", 443},
      {"http://emissor.loja/nfceapi", "emissor.loja", 80},
      {"http://[::1]:8080/nfceapi", "::1", 8080},
      {"http://[::1]/nfceapi", "::1", 80},
      {"http://usuario:senha@127.0.0.1:9000/x", "127.0.0.1", 9000},
      {"localhost:8080/nfceapi", "localhost", 8080},
  };
  for (const Caso& caso : casos) {
    const auto destino = DestinoDoEndereco(caso.url);
    ASSERT_TRUE(destino.has_value()) << caso.url;
    EXPECT_EQ(destino->Host, caso.host) << caso.url;
    EXPECT_EQ(destino->Porta, caso.porta) << caso.url;
  }
  for (const std::string invalido : {"", "http://", "http://:8080/x", "http://h:porta/x", "http://[::1:8080/x"})
    EXPECT_FALSE(DestinoDoEndereco(invalido).has_value()) << invalido;
}

class CredentialsTest : public ApiTest {};

// Our own issuer (the loopback server of the test) and a remote address get the credentials.
TEST_F(CredentialsTest, AnIssuerOfOursGetsTheCredentials) {
  servidor.Answer(Caminho("/api/statusAPI"), 200, "");
  EXPECT_TRUE(api.StatusAPI());
  EXPECT_EQ(Pedidos("/oauth/token"), 1u);
  EXPECT_FALSE(RecusaDasCredenciais("http://192.0.2.1:8080/nfceapi", platform::TrustedUsers()).has_value());
}

}  // namespace
