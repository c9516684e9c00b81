#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <httplib.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "ProcessoFilho.h"
#include "TempDir.h"
#include "platform/Platform.Paths.h"

// fiscald.exe's options for a child: standard output read through a pipe (it announces its port
// there), standard error kept in `arquivoErros`.
inline OpcoesProcessoFilho SaidaPorTubo(const std::filesystem::path& arquivoErros) {
  OpcoesProcessoFilho opcoes;
  opcoes.ArquivoErros = arquivoErros;
  return opcoes;
}

// Credentials of one test run, random and in the shapes the deployment uses.
struct CredenciaisTeste {
  std::string Cliente;  // 16 characters: letters, one dot, one at-sign
  std::string Segredo;  // 8 characters: letters, one at-sign, digits
  std::string Usuario;  // 3 lower-case letters
  std::string Senha;    // 6 digits
};

inline CredenciaisTeste CredenciaisAleatorias() {
  std::random_device semente;
  std::mt19937 gerador(semente());
  const auto texto = [&gerador](std::size_t tamanho, std::string_view alfabeto) {
    std::uniform_int_distribution<std::size_t> indice(0, alfabeto.size() - 1);
    std::string saida;
    for (std::size_t i = 0; i < tamanho; ++i) saida += alfabeto[indice(gerador)];
    return saida;
  };
  constexpr std::string_view minusculas = "abcdefghijklmnopqrstuvwxyz";
  constexpr std::string_view letras = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  constexpr std::string_view digitos = "0123456789";
  return {texto(7, minusculas) + "." + texto(3, minusculas) + "@" + texto(4, minusculas),
          texto(4, letras) + "@" + texto(3, digitos), texto(3, minusculas), texto(6, digitos)};
}

inline void GravaImplantacao(const std::filesystem::path& arquivo, const CredenciaisTeste& c) {
  WriteWholeFile(arquivo, "[API]\r\nCLIENTE=" + c.Cliente + "\r\nSEGREDO=" + c.Segredo + "\r\nUSUARIO=" + c.Usuario +
                              "\r\nSENHA=" + c.Senha + "\r\n");
}

inline bool Contem(const std::string& texto, const std::string& trecho) {
  return texto.find(trecho) != std::string::npos;
}

// A body parsed as JSON; a discarded value when it is not JSON.
inline nlohmann::json Json(const httplib::Result& resposta) {
  return resposta ? nlohmann::json::parse(resposta->body, nullptr, false) : nlohmann::json();
}

// Form fields in the order they are sent.
struct CamposFormulario {
  std::vector<std::pair<std::string, std::string>> Lista;

  CamposFormulario() = default;
  CamposFormulario(std::initializer_list<std::pair<std::string, std::string>> campos) : Lista(campos) {}

  // Replaces the value where the field stands, or adds the field at the end.
  void Define(const std::string& nome, const std::string& valor) {
    for (auto& campo : Lista)
      if (campo.first == nome) {
        campo.second = valor;
        return;
      }
    Lista.emplace_back(nome, valor);
  }
  void erase(const std::string& nome) {
    std::erase_if(Lista, [&](const auto& campo) { return campo.first == nome; });
  }
  auto begin() const { return Lista.begin(); }
  auto end() const { return Lista.end(); }

  // application/x-www-form-urlencoded, in order.
  std::string Corpo() const {
    std::string corpo;
    for (const auto& [nome, valor] : Lista)
      corpo += (corpo.empty() ? "" : "&") + httplib::detail::encode_query_param(nome) + "=" +
               httplib::detail::encode_query_param(valor);
    return corpo;
  }
};

// One token request: basic authentication and form fields.
struct PedidoToken {
  std::string UsuarioBasico, SenhaBasica;  // empty user: no basic authentication
  CamposFormulario Campos;
};

// A fiscald.exe started in a fresh folder with random credentials, on a port of its choice.
class FiscaldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    credenciais_ = CredenciaisAleatorias();
    GravaImplantacao(pasta_ / "Implantacao.ini", credenciais_);
  }

  void Inicia(std::vector<std::string> argumentos = {}) {
    argumentos.insert(argumentos.begin(), {"--folder", platform::Utf8FromPath(pasta_.path()), "--port", "0"});
    IniciaExecutavel(FISCALD_EXE, argumentos);
  }

  void IniciaExecutavel(const std::filesystem::path& executavel, const std::vector<std::string>& argumentos) {
    processo_ = std::make_unique<ProcessoFilho>(executavel, argumentos, SaidaPorTubo(pasta_ / "stderr.txt"));
    ASSERT_TRUE(processo_->Iniciou());
    const auto porta = processo_->EsperaLinha("listening on 127.0.0.1:", std::chrono::seconds(20));
    ASSERT_TRUE(porta.has_value()) << "fiscald.exe did not announce its port; stderr: "
                                   << ReadWholeFile(pasta_ / "stderr.txt");
    porta_ = std::stoi(*porta);
    cliente_ = NovoCliente();
  }

  std::unique_ptr<httplib::Client> NovoCliente() const {
    auto cliente = std::make_unique<httplib::Client>("127.0.0.1", porta_);
    cliente->set_connection_timeout(std::chrono::seconds(5));
    cliente->set_read_timeout(std::chrono::seconds(20));
    return cliente;
  }

  PedidoToken PedidoTokenCorreto() const {
    return {credenciais_.Cliente,
            credenciais_.Segredo,
            {{"client", credenciais_.Cliente},
             {"username", credenciais_.Usuario},
             {"password", credenciais_.Senha},
             {"grant_type", "password"}}};
  }

  httplib::Headers AutenticacaoBasica(const std::string& usuario, const std::string& senha) const {
    if (usuario.empty()) return {};
    return {httplib::make_basic_authentication_header(usuario, senha)};
  }

  httplib::Result PedeToken(const PedidoToken& pedido, const std::string& base = "/nfceapi") {
    return cliente_->Post((base + "/oauth/token").c_str(), AutenticacaoBasica(pedido.UsuarioBasico, pedido.SenhaBasica),
                          pedido.Campos.Corpo(), "application/x-www-form-urlencoded");
  }

  // A fresh token's JSON; fails the test when none is granted.
  nlohmann::json ObtemToken() {
    const auto resposta = PedeToken(PedidoTokenCorreto());
    EXPECT_TRUE(resposta && resposta->status == 200);
    return Json(resposta);
  }

  // The body a client sends back to "/oauth/validToken" and "/oauth/logoff" for `token`.
  static std::string CorpoDoToken(const nlohmann::json& token) {
    return nlohmann::json{{"access_token", token["access_token"]},
                          {"expires_in", token["expires_in"]},
                          {"jti", token["jti"]},
                          {"dT_Consulta", "2026-07-28T14:03:09.120Z"}}
        .dump();
  }

  // Posts a JSON body with the client's basic authentication ("/oauth/validToken", "/oauth/logoff").
  httplib::Result PostaComCliente(const std::string& caminho, const std::string& corpo) {
    return cliente_->Post(("/nfceapi" + caminho).c_str(),
                          AutenticacaoBasica(credenciais_.Cliente, credenciais_.Segredo), corpo, "application/json");
  }

  // An "/api" operation with the given Authorization header value (none when empty).
  httplib::Result Api(const std::string& caminho, const std::string& autorizacao, const std::string& corpo = "") {
    httplib::Headers cabecalhos;
    if (!autorizacao.empty()) cabecalhos.emplace("Authorization", autorizacao);
    return cliente_->Post(("/nfceapi" + caminho).c_str(), cabecalhos, corpo, "application/json");
  }

  httplib::Result ApiComToken(const std::string& caminho, const std::string& corpo = "") {
    if (token_.empty()) token_ = ObtemToken().value("access_token", "");
    return Api(caminho, "Bearer " + token_, corpo);
  }

  std::string Log() const { return ReadWholeFile(pasta_ / "log" / "nfce-api.log"); }

  TempDir pasta_;
  CredenciaisTeste credenciais_;
  std::unique_ptr<ProcessoFilho> processo_;
  int porta_ = 0;
  std::unique_ptr<httplib::Client> cliente_;
  std::string token_;
};

// The same, started with the default options.
class FiscaldRodandoTest : public FiscaldTest {
 protected:
  void SetUp() override {
    FiscaldTest::SetUp();
    Inicia();
  }
};
