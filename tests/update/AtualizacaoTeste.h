#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CertificadosTeste.h"
#include "LinhasDoLog.h"
#include "ManualClock.h"
#include "TempDir.h"
#include "foundation/Util.LogArquivo.h"
#include "platform/Platform.Paths.h"
#include "update/Service.AtualizacaoAutomatica.h"
#include "update/Service.Recursos.h"

// The version service as a test scripts it: each call answers with what `Resposta` gives.
class VersaoRoteirizada : public WebServiceIntegrador {
 public:
  using Roteiro = std::function<std::unique_ptr<ArquivoItem>(int grupo, const std::string& complemento)>;
  explicit VersaoRoteirizada(Roteiro roteiro) : roteiro_(std::move(roteiro)) {}
  std::unique_ptr<ArquivoItem> retornaVersao(int grupo, const std::string& complemento) override {
    return roteiro_(grupo, complemento);
  }

 private:
  Roteiro roteiro_;
};

inline std::unique_ptr<ArquivoItem> ItemPublicado(const std::string& versao, const std::string& nome = "pacote.zip",
                                                  const std::string& descricao = "VeltraNFCe",
                                                  const std::string& complemento = "ATUALIZACAO_API") {
  auto item = std::make_unique<ArquivoItem>();
  item->arquivoCabecalho = std::make_unique<ArquivoCabecalho>();
  item->arquivoCabecalho->descricao = descricao;
  item->complemento = complemento;
  item->nome = nome;
  item->versao = versao;
  return item;
}

// Writes `conteudo` to `arquivo`, making its folders, and dates it `data`.
inline void GravaComData(const std::filesystem::path& arquivo, const std::string& conteudo, std::time_t data) {
  std::filesystem::create_directories(arquivo.parent_path());
  WriteWholeFile(arquivo, conteudo);
  platform::SetFileModificationTime(arquivo, std::chrono::system_clock::from_time_t(data));
}

// An update service on a folder, log and clock of the test; its version service is whatever
// `roteiro` says, and its downloads trust the test CA, whose certificate for 127.0.0.1 is ready.
class AtualizacaoTeste : public ::testing::Test {
 protected:
  static constexpr const char* kWsdl = "http://versoes.teste:32100/tarvosync/services/WebServiceIntegrador?wsdl";

  AtualizacaoTeste()
      : relogio(EncodeDateTime({2026, 3, 10, 9, 30, 0, 0})),
        log("Teste", pasta / "log", relogio),
        recursos(pasta.path()),
        ca("CA de teste") {
    ca.GravaCertificado(pasta / "ca.pem");
    ca.EmiteServidor("IP:127.0.0.1,DNS:localhost", pasta / "servidor.pem", pasta / "servidor.key");
    opcoes.ArquivoCA = platform::Utf8FromPath(pasta / "ca.pem");
  }

  // The service, made at first use so a test can set `opcoes` and `download` before.
  TAtualizacaoAutomaticaService& Servico() {
    if (!servico_)
      servico_ = std::make_unique<TAtualizacaoAutomaticaService>(
          TEnderecosAtualizacao{kWsdl, download}, opcoes,
          [this](bool usaWsdl, const std::string& endereco) -> std::unique_ptr<WebServiceIntegrador> {
            proxies.push_back({usaWsdl, endereco});
            if (!roteiro) return nullptr;
            return std::make_unique<VersaoRoteirizada>(roteiro);
          },
          recursos, platform::Utf8FromPath(pasta.path()), log);
    return *servico_;
  }

  std::string Log() {
    log.Flush();
    return ReadWholeFile(platform::PathFromUtf8(log.NomeLog()));
  }

  // The texts of the lines of that level ("DEBUG", "ERRO"), in order.
  std::vector<std::string> Linhas(const std::string& nivel) {
    std::vector<std::string> textos;
    for (const LinhaDoLog& linha : LinhasDoLog(Log()))
      if (linha.Nivel == nivel) textos.push_back(linha.Texto);
    return textos;
  }

  // How many lines of that level begin with `inicio`.
  int Conta(const std::string& nivel, const std::string& inicio) {
    int n = 0;
    for (const std::string& texto : Linhas(nivel)) n += texto.starts_with(inicio);
    return n;
  }

  std::filesystem::path VersoesN() const { return pasta / "VERSOES_N"; }

  TempDir pasta;
  ManualClock relogio;
  TLogArquivo log;
  TRecursosService recursos;
  AutoridadeTeste ca;
  TOpcoesDownload opcoes;
  std::string download = "https://127.0.0.1:1/documentos/";
  VersaoRoteirizada::Roteiro roteiro;
  std::vector<std::pair<bool, std::string>> proxies;

 private:
  std::unique_ptr<TAtualizacaoAutomaticaService> servico_;
};
