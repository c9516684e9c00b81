// The optional loopback endpoint.
#include <gtest/gtest.h>

#include <httplib.h>

#include "AmostrasMetricas.h"
#include "LogDoTeste.h"
#include "ManualClock.h"
#include "PortaLivre.h"
#include "Service.Metricas.Endereco.h"
#include "Service.Metricas.Publicacao.h"

namespace {

struct CasoEndereco {
  const char* endereco;
  bool aceito;
};

class MetricsAddressTest : public ::testing::TestWithParam<CasoEndereco> {};

// ProblemaEnderecoMetricas returns a problem or nothing, so an address is accepted when the
// optional is empty.
TEST_P(MetricsAddressTest, OnlyLoopbackWithAPort) {
  EXPECT_EQ(!ProblemaEnderecoMetricas(GetParam().endereco).has_value(), GetParam().aceito) << GetParam().endereco;
}

// Accepted are localhost, [::1] and addresses in 127.x.x.x, with ports from 1 to 65535. Refused
// are other hosts, a missing host or port, ports 0 and 65536, trailing letters, and malformed
// addresses such as 127.0.0.256. The name localhost.example shows that merely beginning with
// localhost is not enough.
INSTANTIATE_TEST_SUITE_P(Addresses, MetricsAddressTest,
                         ::testing::Values(CasoEndereco{"127.0.0.1:9464", true}, CasoEndereco{"127.1.2.3:1", true},
                                           CasoEndereco{"localhost:65535", true}, CasoEndereco{"[::1]:9464", true},
                                           CasoEndereco{"0.0.0.0:9464", false},
                                           CasoEndereco{"192.168.0.10:9464", false}, CasoEndereco{":9464", false},
                                           CasoEndereco{"[::]:9464", false}, CasoEndereco{"127.0.0.1", false},
                                           CasoEndereco{"127.0.0.1:0", false}, CasoEndereco{"127.0.0.1:65536", false},
                                           CasoEndereco{"127.0.0.1:94x", false},
                                           CasoEndereco{"127.0.0.256:9464", false}, CasoEndereco{"127.0.0:9464", false},
                                           CasoEndereco{"127.0.0.1.5:9464", false},
                                           CasoEndereco{"localhost.example:9464", false}));

class EnderecoMetricasTest : public ::testing::Test {
 protected:
  std::shared_ptr<TMetricasOriel> Metricas() {
    TIdentidadeMetricas identidade;
    identidade.Loja = "Loja Sul";
    identidade.VersaoOriel = "3.1.0.7";
    return std::make_shared<TMetricasOriel>(identidade, relogio);
  }

  LogDoTeste log;
  // Declared before use by Metricas(), which hands this clock to each object it makes.
  ManualClock relogio{EncodeDateTime({2026, 3, 10, 10, 0, 30, 0})};
};

TEST_F(EnderecoMetricasTest, ServesTheSeriesOnLoopback) {
  const int porta = PortaLivre();
  ASSERT_GT(porta, 0);
  auto metricas = Metricas();
  TEnderecoMetricas endereco("127.0.0.1:" + std::to_string(porta), metricas, log.Arquivo());
  // Porta() gives the port really served and 0 when nothing is, so this proves the endpoint is up
  // before a request is made.
  ASSERT_EQ(endereco.Porta(), porta) << log.Conteudo();

  TVerificacaoStatus verificacao;
  verificacao.EmissorRespondeu = true;
  // Told after the endpoint was built, so the reply must reflect the current state of the shared
  // metrics object.
  metricas->StatusVerificado(verificacao);

  httplib::Client cliente("127.0.0.1", porta);
  const auto resposta = cliente.Get("/metrics");
  // The result is empty when the connection fails, so it is tested before being dereferenced.
  ASSERT_TRUE(resposta);
  EXPECT_EQ(resposta->status, 200);
  EXPECT_EQ(ValorDe(resposta->body, "veltra_nfce_issuer_up", {{"loja", "Loja Sul"}}), 1);
}

// A refused address does not throw: the object exists, serves nothing, and leaves one error in the
// log.
TEST_F(EnderecoMetricasTest, AnAddressOffTheMachineServesNothingAndSaysWhy) {
  TEnderecoMetricas endereco("0.0.0.0:" + std::to_string(PortaLivre()), Metricas(), log.Arquivo());
  EXPECT_EQ(endereco.Porta(), 0);
  EXPECT_EQ(log.ContaErrosCom("Endereço de métricas fora da máquina recusado"), 1);
}

TEST_F(EnderecoMetricasTest, APortTakenServesNothingAndSaysWhy) {
  const int porta = PortaLivre();
  auto metricas = Metricas();
  TEnderecoMetricas primeiro("127.0.0.1:" + std::to_string(porta), metricas, log.Arquivo());
  ASSERT_EQ(primeiro.Porta(), porta);
  // The first endpoint is still in scope and holds the port, so this one cannot bind to it.
  TEnderecoMetricas segundo("127.0.0.1:" + std::to_string(porta), metricas, log.Arquivo());
  EXPECT_EQ(segundo.Porta(), 0);
  EXPECT_EQ(log.ContaErrosCom("Não foi possível servir as métricas em 127.0.0.1:" + std::to_string(porta)), 1);
}

}  // namespace
