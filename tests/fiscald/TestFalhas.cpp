#include <atomic>
#include <thread>

#include "AmbienteFiscald.h"
#include "EstadoFiscald.h"

// The fault switches of the state file, and a server that stays available to well-behaved
// clients while others are slow or oversized.
namespace {

const FilialFiscald kMatriz{"11222333000181", "Operação Matriz", 1, 1, "31/12/2099", 0};

class FalhasTest : public FiscaldTest {
 protected:
  void SetUp() override {
    FiscaldTest::SetUp();
    DefineFalhas(nlohmann::json::object());
    Inicia();
    ASSERT_FALSE(ObtemToken().value("access_token", "").empty());
    token_ = ObtemToken().value("access_token", "");
  }

  void DefineFalhas(const nlohmann::json& falhas) {
    nlohmann::json estado = nlohmann::json::parse(EstadoFiscald().Filial(kMatriz).Json());
    estado["falhas"] = falhas;
    WriteWholeFile(pasta_ / "fiscald-estado.json", estado.dump());
  }
};

TEST_F(FalhasTest, StatusECorpoDadosSubstituemAResposta) {
  DefineFalhas({{"status", 503}, {"corpo", R"({"error":"manutencao"})"}, {"rotas", {"/api/statusAPI"}}});
  const auto falha = ApiComToken("/api/statusAPI");
  ASSERT_TRUE(falha);
  EXPECT_EQ(falha->status, 503);
  EXPECT_EQ(falha->body, R"({"error":"manutencao"})");
  // Paths outside the list answer as usual.
  EXPECT_EQ(ApiComToken("/api/statusEmissaoEmpresas")->status, 200);
}

TEST_F(FalhasTest, RespostaEmIso88591DeclaradaNoTipo) {
  DefineFalhas({{"iso88591", true}});
  const auto resposta = ApiComToken("/api/statusEmissaoEmpresas");
  ASSERT_TRUE(resposta);
  EXPECT_EQ(resposta->status, 200);
  EXPECT_EQ(resposta->get_header_value("Content-Type"), "application/json;charset=ISO-8859-1");
  EXPECT_NE(resposta->body.find("Opera\xE7\xE3o Matriz"), std::string::npos) << resposta->body;
}

TEST_F(FalhasTest, AtrasoESemRespostaSeguramOPedido) {
  auto apressado = NovoCliente();
  apressado->set_read_timeout(std::chrono::milliseconds(300));
  const httplib::Headers portador{{"Authorization", "Bearer " + token_}};

  DefineFalhas({{"atrasoMs", 1500}, {"rotas", {"/api/statusAPI"}}});
  EXPECT_FALSE(apressado->Post("/nfceapi/api/statusAPI", portador, "", "application/json"));
  const auto atrasada = ApiComToken("/api/statusAPI");
  ASSERT_TRUE(atrasada);
  EXPECT_EQ(atrasada->status, 200);

  DefineFalhas({{"semResposta", true}, {"rotas", {"/api/statusAPI"}}});
  EXPECT_FALSE(apressado->Post("/nfceapi/api/statusAPI", portador, "", "application/json"));
  EXPECT_EQ(ApiComToken("/api/statusEmissaoEmpresas")->status, 200);
  // A held request does not keep the issuer from ending when asked.
  EXPECT_EQ(ApiComToken("/api/finalizarApi")->status, 200);
  EXPECT_TRUE(processo_->EsperaTermino(std::chrono::seconds(10)).has_value());
}

TEST_F(FalhasTest, ClientesLentosNaoSeguramOsDemais) {
  std::atomic<bool> parar{false};
  std::vector<std::thread> lentos;
  for (int i = 0; i < 12; ++i) {
    lentos.emplace_back([&] {
      auto cliente = NovoCliente();
      // A body announced whole and sent a few bytes at a time.
      cliente->Post(
          "/nfceapi/api/consultarStatus", {{"Authorization", "Bearer " + token_}}, 4096,
          [&](size_t, size_t, httplib::DataSink& sink) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            sink.write("{", 1);
            return !parar.load();
          },
          "application/json");
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the slow ones hold their workers
  auto normal = NovoCliente();
  normal->set_read_timeout(std::chrono::seconds(3));
  const auto resposta =
      normal->Post("/nfceapi/api/statusAPI", {{"Authorization", "Bearer " + token_}}, "", "application/json");
  parar = true;
  for (std::thread& lento : lentos) lento.join();
  ASSERT_TRUE(resposta);
  EXPECT_EQ(resposta->status, 200);
}

TEST_F(FalhasTest, CorpoGrandeDemaisRecebe413EOServidorContinua) {
  const auto resposta = ApiComToken("/api/consultarStatus", std::string(2 << 20, ' '));
  ASSERT_TRUE(resposta);
  EXPECT_EQ(resposta->status, 413);
  EXPECT_EQ(Json(resposta).value("error", ""), "invalid_request");
  EXPECT_EQ(ApiComToken("/api/statusAPI")->status, 200);
}

}  // namespace
