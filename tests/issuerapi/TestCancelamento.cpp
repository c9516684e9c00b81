#include <chrono>
#include <future>

#include "ApiTest.h"
#include "EsperaAte.h"

namespace {

// At exit the program cancels what is in flight: a request the issuer is slow to answer ends at
// once, and so does every later one, without waiting for its time limit.
TEST_F(ApiTest, CancelEndsTheQueryUnderWayAndTheFollowingOnes) {
  std::promise<void> libera;
  std::shared_future<void> liberada = libera.get_future().share();
  servidor.Handle("/nfceapi/api/statusEmissaoEmpresas", [liberada](const RecordedRequest&) {
    liberada.wait_for(std::chrono::seconds(20));
    return ScriptedAnswer{200, R"({"retornoStatusEmissao":[]})", "application/json", {}};
  });
  std::future<void> consulta = std::async(std::launch::async, [this] { api.ConsultaStatusEmissaoEmpresas(); });
  ASSERT_TRUE(EsperaAte([&] { return Pedidos("/api/statusEmissaoEmpresas") == 1; }, std::chrono::seconds(10)));

  api.CancelaTransferencias();
  const bool terminou = consulta.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  libera.set_value();

  EXPECT_TRUE(terminou);
  EXPECT_FALSE(api.StatusAPI());
  EXPECT_EQ(Pedidos("/api/statusAPI"), 0u);
  EXPECT_NE(Log().find("Transferência cancelada"), std::string::npos);
}

}  // namespace
