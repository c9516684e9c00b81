#include <atomic>
#include <set>
#include <thread>

#include "ApiTest.h"

namespace {

// Several threads use one client while another switches its base address and a third revokes
// its token: the server keeps granting new tokens, rejecting some of them and failing some
// answers with error texts of different lengths. Every value a thread sees must be whole.
class ConcurrencyTest : public ApiTest {
 protected:
  ConcurrencyTest() {
    for (const std::string prefixo : {"/nfceapi", "/outra"}) {
      servidor.Handle(prefixo + "/oauth/token", [this](const RecordedRequest&) {
        const std::string token = "tok-" + std::to_string(++concedidos) + std::string(concedidos % 7, 'x');
        std::lock_guard lock(mutex);
        tokens.insert(token);
        return ScriptedAnswer{200, RespostaToken(token), "application/json", {}};
      });
      servidor.Handle(prefixo + "/oauth/validToken", [this](const RecordedRequest&) {
        return ScriptedAnswer{200, ++verificacoes % 3 == 0 ? "false" : "true", "text/plain", {}};
      });
      servidor.Answer(prefixo + "/oauth/logoff", 200, "");
      servidor.Answer(prefixo + "/api/statusAPI", 200, "");
      servidor.Handle(prefixo + "/api/statusEmissaoEmpresas", [this](const RecordedRequest&) {
        const int n = ++consultas;
        if (n % 2 == 0) return ScriptedAnswer{200, R"({"retornoValidacao":{"sucesso":true}})", "application/json", {}};
        return ScriptedAnswer{500, n % 4 == 1 ? kCurto : kLongo, "application/json", {}};
      });
    }
  }

  const std::string kCurto = R"({"error":"busy"})";
  const std::string kLongo = R"({"error":"ocupado com uma tarefa demorada"})";

  std::atomic<int> concedidos{0};
  std::atomic<int> verificacoes{0};
  std::atomic<int> consultas{0};
  std::mutex mutex;
  std::set<std::string> tokens;
};

TEST_F(ConcurrencyTest, SharedValuesNeverShowHalfChanged) {
  const std::string urlA = servidor.BaseUrl("/nfceapi");
  const std::string urlB = servidor.BaseUrl("/outra");
  const std::set<std::string> urls{urlA, urlB};
  const std::set<std::string> mensagens{"Falha ao consultar o sistema emissor: busy",
                                        "Falha ao consultar o sistema emissor: ocupado com uma tarefa demorada"};
  constexpr int kUsuarios = 4;
  constexpr int kVoltas = 25;
  std::atomic<bool> parar{false};
  std::atomic<int> inteiros{0};  // operations that came back with a whole result
  std::atomic<int> problemas{0};

  std::thread trocaEndereco([&] {
    for (int i = 0; !parar; ++i) {
      api.SetUrlBase(i % 2 ? urlA : urlB);
      if (urls.count(api.UrlBase()) == 0) ++problemas;
      std::this_thread::yield();
    }
  });
  std::thread revogaToken([&] {
    while (!parar) {
      try {
        TNFCEApiAcessoTeste::Logoff(api);
      } catch (const std::exception&) {
        ++problemas;
      }
      std::this_thread::yield();
    }
  });
  std::vector<std::thread> usuarios;
  for (int u = 0; u < kUsuarios; ++u) {
    usuarios.emplace_back([&] {
      for (int i = 0; i < kVoltas; ++i) {
        // A preparation may run out of attempts while tokens are revoked under it; only what
        // comes back is checked.
        if (api.StatusAPI()) ++inteiros;
        try {
          if (api.ConsultaStatusEmissaoEmpresas()) ++inteiros;
        } catch (const Exception& e) {
          if (mensagens.count(e.Message()) == 0)
            ++problemas;
          else
            ++inteiros;
        }
        const std::string msg = api.MsgErro();
        if (msg != "" && msg != "busy" && msg != "ocupado com uma tarefa demorada") ++problemas;
      }
    });
  }
  for (auto& t : usuarios) t.join();
  parar = true;
  trocaEndereco.join();
  revogaToken.join();

  EXPECT_EQ(problemas.load(), 0);
  EXPECT_GT(inteiros.load(), 0);
  std::lock_guard lock(mutex);
  for (const RecordedRequest& pedido : servidor.Requests()) {
    if (pedido.path.find("/api/") == std::string::npos) continue;
    const std::string bearer = pedido.Header("Authorization");
    ASSERT_EQ(bearer.rfind("Bearer ", 0), 0u);
    EXPECT_EQ(tokens.count(bearer.substr(7)), 1u) << bearer;
  }
}

}  // namespace
