// Listening as another account needs root and setuid; Windows has neither, so these stay Linux-tested.
#include "ApiTest.h"
#include "ProcessoDeOutroUsuario.h"
#include "Service.NFCEApi.Destino.h"

namespace {

class OtherAccountCredentialsTest : public ApiTest {};

// The attack: with the issuer down, a process of another account binds its port and waits for the
// token request.
TEST_F(OtherAccountCredentialsTest, NothingGoesToAListenerOfAnotherUser) {
  if (!ProcessoDeOutroUsuario::Possivel()) GTEST_SKIP() << "needs root, to listen as another account";
  auto atacante = ProcessoDeOutroUsuario::Escutando("127.0.0.1");
  ASSERT_TRUE(atacante.Pronto()) << "the child could not become nobody and listen";
  const std::string onde = "127.0.0.1:" + std::to_string(atacante.Porta());
  api.SetUrlBase("http://" + onde + "/nfceapi");

  EXPECT_FALSE(api.StatusAPI());
  EXPECT_EQ(atacante.BytesRecebidos(), 0u);
  const auto recusas = LinhasCom("Credenciais não enviadas: quem atende em " + onde + " é o usuário 65534");
  ASSERT_EQ(recusas.size(), 1u) << Log();
  EXPECT_NE(recusas.front().find("ERRO   : [TNFCEApi"), std::string::npos) << recusas.front();
  const std::string tudo = Log();
  for (const std::string& segredo : {CredenciaisDeTeste().Segredo, CredenciaisDeTeste().Senha})
    EXPECT_EQ(tudo.find(segredo), std::string::npos);
}

TEST_F(OtherAccountCredentialsTest, TheIssuersConfiguredAccountIsTrusted) {
  if (!ProcessoDeOutroUsuario::Possivel()) GTEST_SKIP() << "needs root, to listen as another account";
  auto emissor = ProcessoDeOutroUsuario::Escutando("127.0.0.1");
  ASSERT_TRUE(emissor.Pronto()) << "the child could not become nobody and listen";
  const std::string url = "http://localhost:" + std::to_string(emissor.Porta()) + "/nfceapi/oauth/token";
  EXPECT_TRUE(RecusaDasCredenciais(url, platform::TrustedUsers()).has_value());
  EXPECT_FALSE(RecusaDasCredenciais(url, platform::TrustedUsers("nobody")).has_value());
}

}  // namespace
