#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

#include "AmbienteFiscald.h"
#include "EsperaAte.h"
#include "EstadoFiscald.h"
#include "platform/Platform.Memory.h"
#include "platform/Platform.Paths.h"

// The fault switches of the state file, and a server that stays available to well-behaved
// clients while others are slow or oversized.
namespace {

const FilialFiscald kMatriz{"11222333000181", "Operação Matriz", 1, 1, "31/12/2099", 0};

constexpr std::size_t kCabecalhoMaximo = 64 * 1024;

// Header lines of about `tamanhoLinha` bytes each ("Name: value" and the line break), `total`
// bytes of them or a little more.
httplib::Headers CabecalhosDe(std::size_t total, std::size_t tamanhoLinha) {
  httplib::Headers cabecalhos;
  for (std::size_t i = 0, soma = 0; soma < total; ++i) {
    const std::string nome = "X-Linha-" + std::to_string(i);
    const std::string valor(tamanhoLinha - nome.size() - 4, 'a');
    soma += nome.size() + 2 + valor.size() + 2;
    cabecalhos.emplace(nome, valor);
  }
  return cabecalhos;
}

struct CasoCabecalho {
  const char* Nome;
  std::size_t Total;
  std::size_t TamanhoLinha;
};

// One multi-megabyte line; thousands of lines of 8 KB (each under the line limit of the HTTP
// layer); a head just over the limit in short lines.
constexpr CasoCabecalho kCabecalhosGrandes[] = {
    {"one 4 MB line", 4 << 20, 4 << 20},
    {"500 lines of 8 KB", 4 << 20, 8 << 10},
    {"just over the limit", kCabecalhoMaximo + 100, 100},
};

class FaultsTest : public FiscaldTest {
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

  // A well-behaved status request, made once the issuer has accepted the connection of every slow
  // client in `lentos`; they are stopped after it.
  httplib::Result PedidoNormalEntreLentos(std::vector<std::thread>& lentos, std::atomic<bool>& parar,
                                          std::chrono::seconds espera) {
    EXPECT_TRUE(EsperaAte([&] { return SoquetesDoEmissor() >= 1 + lentos.size(); }, std::chrono::seconds(10)))
        << SoquetesDoEmissor() << " sockets for " << lentos.size() << " slow clients";
    auto normal = NovoCliente();
    normal->set_read_timeout(espera);
    auto resposta =
        normal->Post("/nfceapi/api/statusAPI", {{"Authorization", "Bearer " + token_}}, "", "application/json");
    parar = true;
    for (std::thread& lento : lentos) lento.join();
    return resposta;
  }

  httplib::Result ComCabecalhos(httplib::Headers cabecalhos) {
    cabecalhos.emplace("Authorization", "Bearer " + token_);
    return NovoCliente()->Post("/nfceapi/api/statusAPI", cabecalhos, "", "application/json");
  }

  // The sockets the issuer holds: the one it listens on and one per connection it accepted.
  std::size_t SoquetesDoEmissor() const {
    std::size_t soquetes = 0;
    std::error_code erro;
    for (const auto& descritor : std::filesystem::directory_iterator(
             platform::PathFromUtf8("/proc/" + std::to_string(processo_->Pid()) + "/fd"), erro)) {
      std::error_code semLink;
      soquetes +=
          platform::Utf8FromPath(std::filesystem::read_symlink(descritor.path(), semLink)).starts_with("socket:");
    }
    return soquetes;
  }

  std::size_t Memoria() const {
    const auto bytes = platform::ResidentMemory(processo_->Pid());
    EXPECT_TRUE(bytes.has_value());
    return bytes.value_or(0);
  }
};

TEST_F(FaultsTest, GivenStatusAndBodyReplaceTheAnswer) {
  DefineFalhas({{"status", 503}, {"corpo", R"({"error":"manutencao"})"}, {"rotas", {"/api/statusAPI"}}});
  const auto falha = ApiComToken("/api/statusAPI");
  ASSERT_TRUE(falha);
  EXPECT_EQ(falha->status, 503);
  EXPECT_EQ(falha->body, R"({"error":"manutencao"})");
  // Paths outside the list answer as usual.
  EXPECT_EQ(ApiComToken("/api/statusEmissaoEmpresas")->status, 200);
}

TEST_F(FaultsTest, AnswerInIso88591DeclaredInTheContentType) {
  DefineFalhas({{"iso88591", true}});
  const auto resposta = ApiComToken("/api/statusEmissaoEmpresas");
  ASSERT_TRUE(resposta);
  EXPECT_EQ(resposta->status, 200);
  EXPECT_EQ(resposta->get_header_value("Content-Type"), "application/json;charset=ISO-8859-1");
  EXPECT_NE(resposta->body.find("Opera\xE7\xE3o Matriz"), std::string::npos) << resposta->body;
}

TEST_F(FaultsTest, DelayAndNoAnswerHoldTheRequest) {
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

TEST_F(FaultsTest, SlowClientsDoNotHoldTheOthers) {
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
  const auto resposta = PedidoNormalEntreLentos(lentos, parar, std::chrono::seconds(3));
  ASSERT_TRUE(resposta);
  EXPECT_EQ(resposta->status, 200);
}

TEST_F(FaultsTest, TooLargeABodyGets413AndTheServerGoesOn) {
  const auto resposta = ApiComToken("/api/consultarStatus", std::string(2 << 20, ' '));
  ASSERT_TRUE(resposta);
  EXPECT_EQ(resposta->status, 413);
  EXPECT_EQ(Json(resposta).value("error", ""), "invalid_request");
  EXPECT_EQ(ApiComToken("/api/statusAPI")->status, 200);
}

TEST_F(FaultsTest, TooLargeHeadersGet431AndTheServerGoesOn) {
  for (const CasoCabecalho& caso : kCabecalhosGrandes) {
    SCOPED_TRACE(caso.Nome);
    const auto resposta = ComCabecalhos(CabecalhosDe(caso.Total, caso.TamanhoLinha));
    ASSERT_TRUE(resposta) << httplib::to_string(resposta.error());
    EXPECT_EQ(resposta->status, 431);
    EXPECT_EQ(resposta->get_header_value("Content-Type"), "application/json;charset=UTF-8");
    EXPECT_EQ(Json(resposta).value("error", ""), "invalid_request");
    EXPECT_FALSE(Json(resposta).value("error_description", "").empty());
    EXPECT_EQ(ApiComToken("/api/statusAPI")->status, 200);
  }
  EXPECT_TRUE(Contem(Log(), "Requisição recusada com 431"));
}

TEST_F(FaultsTest, HeadersJustBelowTheLimitAreServed) {
  const auto resposta = ComCabecalhos(CabecalhosDe(kCabecalhoMaximo - 2048, 1000));
  ASSERT_TRUE(resposta) << httplib::to_string(resposta.error());
  EXPECT_EQ(resposta->status, 200);
}

// Before, eight such requests at once left the server about 100 MB larger for good, and eight
// bodies of 1 MB about 50 MB.
TEST_F(FaultsTest, MemoryReturnsToItsFormerSizeAfterLargeRequests) {
  for (int i = 0; i < 4; ++i) ASSERT_EQ(ApiComToken("/api/statusEmissaoEmpresas")->status, 200);
  const std::size_t antes = Memoria();

  std::string corpoGrande = "[";  // a JSON array of 500,000 elements: just under the body limit of 1 MB
  for (int i = 0; i < 500000; ++i) corpoGrande += "1,";
  corpoGrande.back() = ']';
  const std::vector<std::function<void()>> kPedidos = {
      [&] {
        const auto resposta = ComCabecalhos(CabecalhosDe(4 << 20, 4 << 20));
        ASSERT_TRUE(resposta) << httplib::to_string(resposta.error());
        EXPECT_EQ(resposta->status, 431);
      },
      [&] {
        const auto resposta = ComCabecalhos(CabecalhosDe(4 << 20, 8 << 10));
        ASSERT_TRUE(resposta) << httplib::to_string(resposta.error());
        EXPECT_EQ(resposta->status, 431);
      },
      [&] {
        const auto resposta = NovoCliente()->Post("/nfceapi/oauth/validToken",
                                                  AutenticacaoBasica(credenciais_.Cliente, credenciais_.Segredo),
                                                  corpoGrande, "application/json");
        ASSERT_TRUE(resposta);
        EXPECT_EQ(resposta->status, 400);
      },
  };
  for (const auto& pedido : kPedidos) {
    for (int rodada = 0; rodada < 3; ++rodada) {
      std::vector<std::thread> juntos;
      for (int i = 0; i < 8; ++i) juntos.emplace_back(pedido);
      for (std::thread& t : juntos) t.join();
    }
  }

  EXPECT_EQ(ApiComToken("/api/statusAPI")->status, 200);
  const std::size_t depois = Memoria();
  EXPECT_LT(depois, antes + (16 << 20)) << "before: " << antes / 1024 << " KB, after: " << depois / 1024 << " KB";
}

// A connection on which a request head arrives a line at a time, as a client stuck mid-request.
class ClienteLento {
 public:
  explicit ClienteLento(int porta) : vSocket(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_port = htons(static_cast<std::uint16_t>(porta));
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    vConectado = ::connect(vSocket, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) == 0;
  }
  ~ClienteLento() { ::close(vSocket); }

  bool Envia(const std::string& texto) {
    return vConectado &&
           ::send(vSocket, texto.data(), texto.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(texto.size());
  }

  // The status line of what the server has answered so far, empty when nothing.
  std::string Resposta() {
    char buffer[256] = {};
    const ssize_t lidos = ::recv(vSocket, buffer, sizeof buffer - 1, MSG_DONTWAIT);
    const std::string texto(buffer, static_cast<std::size_t>(std::max<ssize_t>(lidos, 0)));
    return texto.substr(0, texto.find("\r\n"));
  }

 private:
  int vSocket;
  bool vConectado = false;
};

TEST_F(FaultsTest, ClientsSendingTheHeaderBitByBitDoNotHoldTheOthers) {
  constexpr int kTrabalhadores = 32;  // the server's
  constexpr int kLentos = kTrabalhadores + 8;
  std::atomic<bool> parar{false};
  std::vector<std::string> respostas(kLentos);
  std::vector<std::thread> lentos;
  for (int i = 0; i < kLentos; ++i) {
    lentos.emplace_back([&, i] {
      ClienteLento cliente(porta_);
      bool enviando = cliente.Envia("POST /nfceapi/api/statusAPI HTTP/1.1\r\nHost: 127.0.0.1\r\n");
      for (int linha = 0; enviando && !parar; ++linha) {
        std::this_thread::sleep_for(std::chrono::seconds(1));  // the pace of the slow client itself
        enviando = cliente.Envia("X-Lento-" + std::to_string(linha) + ": 1\r\n");
      }
      respostas[i] = cliente.Resposta();
    });
  }
  const auto resposta = PedidoNormalEntreLentos(lentos, parar, std::chrono::seconds(15));
  ASSERT_TRUE(resposta) << httplib::to_string(resposta.error());
  EXPECT_EQ(resposta->status, 200);
  // The normal request waited behind the slow ones beyond the workers: it was served once that
  // many more workers had dropped a late request.
  for (const std::string& recebida : respostas) {
    if (!recebida.empty()) {
      EXPECT_EQ(recebida, "HTTP/1.1 408 Request Timeout");
    }
  }
  EXPECT_GT(std::count(respostas.begin(), respostas.end(), "HTTP/1.1 408 Request Timeout"), kLentos - kTrabalhadores);
  EXPECT_TRUE(Contem(Log(), "Requisição recusada com 408"));
}

}  // namespace
