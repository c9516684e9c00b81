#include <gtest/gtest.h>

#include <fcntl.h>

#include <memory>

#include "ScriptedHttpServer.h"
#include "foundation/Util.Curl.h"

namespace {

struct LiberaCurl {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

// libcurl opens its sockets without close-on-exec; a connection left open must not reach a
// program started meanwhile.
TEST(SocketsDoCurlTest, ConexaoAbertaNaoPassaParaProgramasIniciados) {
  ScriptedHttpServer servidor;
  const std::unique_ptr<CURL, LiberaCurl> curl(curl_easy_init());
  ASSERT_TRUE(curl);
  SocketsFechadosAoExecutar(curl.get());
  curl_easy_setopt(curl.get(), CURLOPT_URL, servidor.BaseUrl().c_str());
  curl_easy_setopt(curl.get(), CURLOPT_CONNECT_ONLY, 1L);
  ASSERT_EQ(curl_easy_perform(curl.get()), CURLE_OK);

  curl_socket_t socket = CURL_SOCKET_BAD;
  ASSERT_EQ(curl_easy_getinfo(curl.get(), CURLINFO_ACTIVESOCKET, &socket), CURLE_OK);
  ASSERT_NE(socket, CURL_SOCKET_BAD);
  EXPECT_NE(fcntl(socket, F_GETFD) & FD_CLOEXEC, 0);
}

}  // namespace
