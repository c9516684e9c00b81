/*
 * Checks that a connection holder starts with a complete, wired set of client, request, response
 * and authenticator objects, and that clearing it brings back the same starting state. One helper
 * states the expected state, and the test runs it after construction and again after the set was
 * changed and cleared.
 */
#include <gtest/gtest.h>

#include "issuerapi/Service.NFCEApi.h"

namespace {

void ConfereConjuntoNovo(const THTTPConnectionClient& holder) {
  ASSERT_NE(holder.Client(), nullptr);
  ASSERT_NE(holder.Request(), nullptr);
  ASSERT_NE(holder.Response(), nullptr);
  ASSERT_NE(holder.Auth(), nullptr);
  EXPECT_EQ(holder.Request()->Client(), holder.Client());
  EXPECT_EQ(holder.Request()->Response(), holder.Response());
  EXPECT_EQ(holder.Request()->Method(), TRESTRequestMethod::rmPOST);
  EXPECT_EQ(holder.Request()->Timeout(), 60000);
  EXPECT_TRUE(holder.Request()->Params().empty());
  EXPECT_FALSE(holder.Request()->HasBody());
  EXPECT_EQ(holder.Client()->BaseURL(), "");
  EXPECT_EQ(holder.Client()->Authenticator(), nullptr);
  EXPECT_EQ(holder.Client()->ContentType(), "");
  EXPECT_EQ(holder.Response()->StatusCode(), 0);
  EXPECT_EQ(holder.Auth()->Username(), "cliente.x@y");
  EXPECT_EQ(holder.Auth()->Password(), "s@1");
}

TEST(THTTPConnectionClient, CreatedAndClearedWithAFreshSet) {
  THTTPConnectionClient holder("cliente.x@y", "s@1");
  ConfereConjuntoNovo(holder);

  // Each call below moves a value away from what the helper expects, so a leftover would fail the
  // second check.
  holder.Client()->SetBaseURL("http://127.0.0.1:1/x");
  holder.Client()->SetAuthenticator(holder.Auth());
  holder.Client()->SetContentType("application/json");
  holder.Request()->SetMethod(TRESTRequestMethod::rmGET);
  holder.Request()->SetTimeout(5000);
  holder.Request()->AddParameter("Authorization", "Bearer t", TRESTRequestParameterKind::HttpHeader);
  holder.Request()->AddBody("{}", "application/json");
  holder.Response()->SetResposta(500, "Internal Server Error", "{}");

  // The credentials are not passed again, so the second check also proves that they survive the
  // clearing.
  holder.LimpaObjetos();
  ConfereConjuntoNovo(holder);
}

}  // namespace
