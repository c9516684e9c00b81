#include "ApiTest.h"
#include "Service.NFCEApi.Destino.h"

namespace {

// What the system told of the far end decides: another machine's end is not checked here; on this
// machine every account named must be trusted, and at least one must be named.
TEST(CredentialsRefusalTest, DecidedByTheAccountsAtTheFarEnd) {
  const platform::UserId stranger = 4000000000U;  // no machine of ours gives this number
  ASSERT_FALSE(platform::TrustedUsers().Includes(stranger));
  const platform::UserId ours = platform::CurrentUser();
  const platform::UserId root = platform::AdministratorUser();
  struct Case {
    const char* name;
    std::optional<platform::PeerSocketOwners> owners;
    const char* refusal;  // null: the credentials go
  };
  const Case cases[] = {
      {"another machine", platform::PeerSocketOwners{false, {}}, nullptr},
      {"ours", platform::PeerSocketOwners{true, {ours}}, nullptr},
      {"ours and root", platform::PeerSocketOwners{true, {ours, root}}, nullptr},
      {"a stranger's", platform::PeerSocketOwners{true, {stranger}},
       "Credenciais não enviadas: quem atende em [::1]:8080 é o usuário 4000000000, que não é o deste programa, o "
       "root nem o USUARIO_EMISSOR."},
      {"ours accepted by a stranger", platform::PeerSocketOwners{true, {ours, stranger}},
       "Credenciais não enviadas: quem atende em [::1]:8080 é o usuário 4000000000, que não é o deste programa, o "
       "root nem o USUARIO_EMISSOR."},
      {"here but nobody named", platform::PeerSocketOwners{true, {}},
       "Credenciais não enviadas: não foi possível verificar quem atende em [::1]:8080."},
      {"the system not asked", std::nullopt,
       "Credenciais não enviadas: não foi possível verificar quem atende em [::1]:8080."},
  };
  const platform::TcpConnectionEnds ends{"::1", 50000, "::1", 8080};
  for (const Case& c : cases) {
    const auto refusal = RecusaPelosDonos(ends, c.owners, platform::TrustedUsers());
    if (c.refusal)
      EXPECT_EQ(refusal, std::string(c.refusal)) << c.name;
    else
      EXPECT_FALSE(refusal.has_value()) << c.name << ": " << refusal.value_or("");
  }
  EXPECT_EQ(RecusaPelosDonos({"127.0.0.1", 50000, "127.0.0.1", 18080}, std::nullopt, platform::TrustedUsers()),
            "Credenciais não enviadas: não foi possível verificar quem atende em 127.0.0.1:18080.");
}

struct IssuerAddress {
  const char* name;
  const char* listenOn;
  const char* host;  // as the base address names it
};

void PrintTo(const IssuerAddress& address, std::ostream* out) { *out << address.name; }

class OurIssuerTest : public ApiTest, public ::testing::WithParamInterface<IssuerAddress> {};

// Our own issuer gets the credentials on either loopback address, also where libcurl reaches it by
// the name "localhost" (which it takes for ::1 as well as 127.0.0.1).
TEST_P(OurIssuerTest, GetsTheCredentials) {
  ScriptedHttpServer emissor(GetParam().listenOn);
  ConcedeTokens(emissor);
  emissor.Answer("/nfceapi/api/statusAPI", 200, "");
  // A client of its own, which closes its connections before the server goes.
  TNFCEApi cliente(CredenciaisDeTeste(), relogio, log);
  cliente.SetUrlBase("http://" + std::string(GetParam().host) + ":" + std::to_string(emissor.Port()) + "/nfceapi");
  EXPECT_TRUE(cliente.StatusAPI());
  EXPECT_EQ(emissor.CountTo("/nfceapi/oauth/token"), 1u);
  EXPECT_EQ(emissor.CountTo("/nfceapi/api/statusAPI"), 1u);
  EXPECT_EQ(ContaLinhas("Credenciais não enviadas"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Loopback, OurIssuerTest,
                         ::testing::Values(IssuerAddress{"IPv4", "127.0.0.1", "127.0.0.1"},
                                           IssuerAddress{"IPv6", "::1", "[::1]"},
                                           IssuerAddress{"LocalhostOnIPv6", "::1", "localhost"}),
                         [](const auto& caso) { return std::string(caso.param.name); });

}  // namespace
