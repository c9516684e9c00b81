#include "ApiTest.h"

TEST_F(ApiTest, StatusApiAsksForATokenAndSendsBearer) {
  servidor.Answer("/nfceapi/api/statusAPI", 200, "");
  EXPECT_TRUE(api.StatusAPI());
  const auto pedidos = servidor.RequestsTo("/nfceapi/api/statusAPI");
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].Header("Authorization"), "Bearer " + kTokenDeTeste);
  const auto token = servidor.RequestsTo("/nfceapi/oauth/token");
  ASSERT_EQ(token.size(), 1u);
  EXPECT_EQ(token[0].FieldNames(), (std::vector<std::string>{"client", "username", "password", "grant_type"}));
}
