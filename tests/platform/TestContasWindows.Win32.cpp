/*
 * Compares the Windows accounts that names resolve to, then checks which of them a trusted set
 * includes. Several spellings must give one service account, distinct from the current user, the
 * administrator and another service account. The set includes that account only when it is built
 * with its name.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Platform.Owners.h"

namespace {

// The issuer started by Kindler's service runs as the service's account, which
// Implantacao.ini names as the service manager does.
TEST(WindowsAccountsTest, TheServiceAccountIsNamedAsTheServiceManagerAndTheSystemNameIt) {
  const auto servico = platform::UserNamed("NT AUTHORITY\\LocalService");
  ASSERT_TRUE(servico.has_value());
  for (const std::string outroNome : {"NT AUTHORITY\\LOCAL SERVICE", "LocalService"})
    EXPECT_EQ(platform::UserNamed(outroNome), servico) << outroNome;
  // Holds only while the tests themselves run under another account.
  EXPECT_NE(*servico, platform::CurrentUser());
  EXPECT_NE(*servico, platform::AdministratorUser());
  EXPECT_NE(platform::UserNamed("NT AUTHORITY\\NetworkService"), servico);
}

TEST(WindowsAccountsTest, OnlyTheNamedIssuerAccountIsTrustedBesidesOursAndTheSystem) {
  const platform::UserId servico = platform::UserNamed("NT AUTHORITY\\LocalService").value();
  EXPECT_TRUE(platform::TrustedUsers("NT AUTHORITY\\LocalService").Includes(servico));
  EXPECT_FALSE(platform::TrustedUsers().Includes(servico));
  for (const std::string semConta : {"NT AUTHORITY\\NaoExiste", "VeltraNFCeContaInexistente", ""}) {
    EXPECT_FALSE(platform::UserNamed(semConta).has_value()) << semConta;
    // A name without an account adds nobody and does not throw; the current user stays in the set.
    const platform::TrustedUsers confiaveis(semConta);
    EXPECT_FALSE(confiaveis.Includes(servico)) << semConta;
    EXPECT_TRUE(confiaveis.Includes(platform::CurrentUser())) << semConta;
  }
}

}  // namespace
