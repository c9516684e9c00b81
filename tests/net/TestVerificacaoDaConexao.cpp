/*
 * Checks the hook that inspects a connection before a request goes out on it. Each test installs a
 * callback that records the connection's two ends and then allows, refuses or throws. The server's
 * request count shows whether anything was sent after that decision. The first test uses a new
 * connection for each case, and the second shares a set of kept connections between three
 * transfers.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ScriptedHttpServer.h"
#include "net/Net.Conexoes.h"
#include "net/Net.Destino.h"
#include "net/Net.Transferencia.h"

namespace {

// The check sees the connection's real ends, and what it says decides whether the request leaves:
// a refusal, or a check that fails, ends the transfer before its first byte.
TEST(ConnectionCheckTest, DecidesBeforeTheFirstByte) {
  struct Case {
    const char* name;
    const char* listenOn;
    // Empty lets the request go, while a text refuses it and must come back unchanged as the
    // transfer's error.
    std::optional<std::string> refusal;
    bool fails;
    TFimTransferencia end;
    const char* error;
  };
  const Case cases[] = {
      {"passes on IPv4", "127.0.0.1", std::nullopt, false, TFimTransferencia::Concluida, ""},
      {"passes on IPv6", "::1", std::nullopt, false, TFimTransferencia::Concluida, ""},
      {"refuses", "::1", "não é o emissor", false, TFimTransferencia::ConexaoRecusada, "não é o emissor"},
      {"fails", "127.0.0.1", std::nullopt, true, TFimTransferencia::ConexaoRecusada,
       "Falha ao verificar a conexão: sem resposta"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The address listened on also serves as the expected address of both ends, since a loopback
    // connection starts from the same address it goes to.
    ScriptedHttpServer server(c.listenOn);
    server.Answer("/segredo", 200, "ok");
    std::vector<platform::TcpConnectionEnds> seen;
    TTransferenciaHttp transfer;
    transfer.DefineEndereco(server.BaseUrl("/segredo"));
    transfer.VerificaConexaoCom([&](const platform::TcpConnectionEnds& ends) {
      seen.push_back(ends);
      // A check that throws counts as a refusal. The exception's text follows a fixed prefix in
      // the error: "Falha ao verificar a conexão: sem resposta".
      if (c.fails) throw std::runtime_error("sem resposta");
      return c.refusal;
    });
    TCorpoEmMemoria body;
    const TResultadoTransferencia result = transfer.Executa(body);
    EXPECT_EQ(result.Fim, c.end) << result.Erro;
    EXPECT_EQ(result.Erro, c.error);
    // Zero requests at the server proves that the refusal came before the request was sent and not
    // after its answer.
    EXPECT_EQ(server.CountTo("/segredo"), c.end == TFimTransferencia::Concluida ? 1u : 0u);
    // The check must run exactly once per request, and the lines below need that one entry.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].peerAddress, c.listenOn);
    EXPECT_EQ(seen[0].peerPort, server.Port());
    EXPECT_EQ(seen[0].localAddress, c.listenOn);
    // The system picks the local port, so no exact value can be expected.
    EXPECT_GT(seen[0].localPort, 0);
  }
}

// A connection kept from an earlier request was checked then; it is checked again before each
// request that takes it up.
TEST(ConnectionCheckTest, AKeptConnectionIsCheckedForEachRequest) {
  ScriptedHttpServer server;
  server.Answer("/segredo", 200, "ok");
  // Lives outside the loop, so a connection opened by one transfer is still there for the next
  // one.
  TConjuntoConexoes kept;
  std::vector<int> localPorts;
  for (const bool refuse : {false, false, true}) {
    TTransferenciaHttp transfer(&kept);
    transfer.DefineEndereco(server.BaseUrl("/segredo"));
    // The return type is written out because the two returns, a text and nullopt, would not deduce
    // to one type.
    transfer.VerificaConexaoCom([&](const platform::TcpConnectionEnds& ends) -> std::optional<std::string> {
      localPorts.push_back(ends.localPort);
      if (refuse) return "recusada";
      return std::nullopt;
    });
    TCorpoEmMemoria body;
    EXPECT_EQ(transfer.Executa(body).Fim, refuse ? TFimTransferencia::ConexaoRecusada : TFimTransferencia::Concluida);
  }
  ASSERT_EQ(localPorts.size(), 3u);
  // The local port identifies the connection: a new one opened to the same server while the first
  // was still open would have a different port.
  EXPECT_EQ(localPorts[1], localPorts[0]) << "the second request took up the first one's connection";
  EXPECT_EQ(localPorts[2], localPorts[0]) << "the third request took up the first one's connection";
  // Three transfers but two requests: the third was refused on a connection that had passed the
  // check twice.
  EXPECT_EQ(server.CountTo("/segredo"), 2u);
}

}  // namespace
