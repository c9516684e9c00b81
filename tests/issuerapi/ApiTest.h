#pragma once

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "ManualClock.h"
#include "ScriptedHttpServer.h"
#include "Service.NFCEApi.Operacao.h"
#include "TempDir.h"
#include "foundation/Util.LogArquivo.h"
#include "platform/Platform.Paths.h"

// Credentials that appear nowhere else, so a test can look for them in the log.
inline TImplantacao::Api CredenciaisDeTeste() { return {"cliente.teste@ox", "segr3d@9", "qzw", "864209"}; }

inline const std::string kTokenDeTeste = "tok-3f9a1c77e2";

inline std::string RespostaToken(const std::string& acesso = kTokenDeTeste, int expiraEm = 3600) {
  return R"({"access_token":")" + acesso + R"(","token_type":"bearer","expires_in":)" + std::to_string(expiraEm) +
         R"(,"scope":"read write","jti":"j-1"})";
}

// The token steps that no public operation isolates.
struct TNFCEApiAcessoTeste {
  static bool Logoff(TNFCEApi& api) { return api.Logoff(); }
  static bool PreparaRequestComLogoff(TNFCEApi& api, THTTPConnectionClient& holder, const std::string& caminho) {
    return api.PreparaRequestComLogoff(holder, caminho);
  }
  static TConexoesHttp& Conexoes(TNFCEApi& api) { return *api.vConexoes; }
  static std::optional<std::string> TrataErroAPI(TNFCEApi& api, const std::string& texto) {
    return api.TrataErroAPI(texto);
  }
  static TResultadoOperacao Executa(TNFCEApi& api, const TOperacaoApi& operacao, const TChamadaApi& chamada,
                                    const TClasseJson* classeResposta) {
    return api.Executa(operacao, chamada, classeResposta);
  }
};

// A client on its own log, clock and loopback server; the server grants tokens and confirms
// them unless a test scripts otherwise.
class ApiTest : public ::testing::Test {
 protected:
  ApiTest()
      : relogio(EncodeDateTime({2026, 3, 10, 9, 30, 0, 0})),
        log("Teste", pasta / "log", relogio),
        api(CredenciaisDeTeste(), relogio, log) {
    ConcedeTokens(servidor);
    api.SetUrlBase(servidor.BaseUrl("/nfceapi"));
  }

  // A server that grants tokens, confirms them and takes a logoff.
  static void ConcedeTokens(ScriptedHttpServer& pServidor) {
    pServidor.Answer("/nfceapi/oauth/token", 200, RespostaToken());
    pServidor.Answer("/nfceapi/oauth/validToken", 200, "true");
    pServidor.Answer("/nfceapi/oauth/logoff", 200, "");
  }

  // A failed expectation about the requests alone does not say why the client sent none; its log does.
  void TearDown() override {
    if (HasFailure()) std::cout << "The client's log:\n" << Log() << std::endl;
  }

  // Everything logged so far.
  std::string Log() {
    log.Flush();
    return ReadWholeFile(platform::PathFromUtf8(log.NomeLog()));
  }

  // The lines (without the end of line) that contain `texto`.
  std::vector<std::string> LinhasCom(const std::string& texto) {
    std::vector<std::string> linhas;
    const std::string tudo = Log();
    std::size_t inicio = 0;
    // A logged text may hold "\r\n" itself; a log line starts with the date stamp.
    while (inicio < tudo.size()) {
      std::size_t fim = tudo.find("\r\n20", inicio);
      if (fim == std::string::npos) fim = tudo.size();
      const std::string linha = tudo.substr(inicio, fim - inicio);
      if (linha.find(texto) != std::string::npos) linhas.push_back(linha);
      inicio = fim + 2;
    }
    return linhas;
  }

  std::size_t ContaLinhas(const std::string& texto) { return LinhasCom(texto).size(); }

  static std::string Caminho(const std::string& relativo) { return "/nfceapi" + relativo; }
  std::size_t Pedidos(const std::string& relativo) { return servidor.CountTo(Caminho(relativo)); }
  // The paths requested, relative to the base address.
  std::vector<std::string> Sequencia() {
    std::vector<std::string> caminhos = servidor.Paths();
    for (auto& c : caminhos) c.erase(0, std::string("/nfceapi").size());
    return caminhos;
  }

  TempDir pasta;
  ManualClock relogio;
  TLogArquivo log;
  ScriptedHttpServer servidor;
  TNFCEApi api;
};
