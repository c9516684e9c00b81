#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CaixasDeMensagem.h"
#include "Controller.Painel.h"
#include "EstadosDaTela.h"
#include "LogDoTeste.h"
#include "ManualClock.h"
#include "OuvinteGravador.h"
#include "PainelFalso.h"
#include "ApiEmissorRoteirizada.h"
#include "TempDir.h"
#include "foundation/Util.GlobalVAR.h"
#include "foundation/Util.LogArquivo.h"

// The issuer's address in Oriel's settings; the scripted issuer never connects to it.
inline constexpr const char* kEnderecoEmissor = "http://127.0.0.1:8080/nfceapi";

// The panel's controller over fakes of its window, a scripted issuer, a manual clock, a scripted
// process count and a recorded program start. Oriel's folder is a fresh temporary folder.
class PanelTest : public ::testing::Test {
 protected:
  PanelTest() : relogio(EncodeDateTime({2026, 3, 10, 10, 0, 30, 0})) {
    api.AoFinalizar = [] { return true; };
    EscreveConfiguracao(kEnderecoEmissor);
  }

  ~PanelTest() override {
    // Workers finish before the fakes they use go away.
    if (painel) painel->AguardaTarefas();
  }

  TAmbientePainel Ambiente() {
    TAmbientePainel ambiente;
    ambiente.Emissor.PastaAplicacao = pasta.path();
    ambiente.Emissor.Relogio = &relogio;
    ambiente.Emissor.Api = &api;
    ambiente.Emissor.Log = &log.Arquivo();
    ambiente.Emissor.ContaProcessos = [this](std::string_view pNome) {
      std::lock_guard lock(mutex);
      nomesContados.emplace_back(pNome);
      return processos.load();
    };
    ambiente.Emissor.IniciaPrograma = [this](const std::string& pPrograma) {
      std::lock_guard lock(mutex);
      iniciados.push_back(pPrograma);
      return platform::StartResult{true, ""};
    };
    ambiente.AbreDocumento = [this](const std::string& pDocumento) {
      std::lock_guard lock(mutex);
      abertos.push_back(pDocumento);
      return platform::StartResult{true, ""};
    };
    ambiente.Emissor.ArquivoFinalizaEmissor = pasta / "pdvroot" / "finalizaemissor.txt";
    ambiente.Ouvinte = &ouvinte;
    return ambiente;
  }

  TfrmPainel& Cria() {
    painel = std::make_unique<TfrmPainel>(tela, ui, aplicacao, dialogo, Ambiente());
    painel->FormCreate();
    return *painel;
  }

  // One whole status check, as the timer runs it.
  void VerificaEAguarda() {
    painel->tmrStatusTimer();
    painel->AguardaTarefas();
  }

  void EscreveConfiguracao(const std::string& pEndereco) {
    WriteWholeFile(pasta / "Oriel.ini", "[CONFIG]\nENDERECOAPI=" + pEndereco + "\nGERARLOG=1\n");
  }

  std::vector<std::string> Iniciados() {
    std::lock_guard lock(mutex);
    return iniciados;
  }

  TEstadoTela UltimoEstado() const {
    return tela.Le([this] { return tela.estados.empty() ? TEstadoTela{} : tela.estados.back(); });
  }

  LogDoTeste log;
  TempDir pasta;
  ManualClock relogio;
  ApiEmissorRoteirizada api;
  CaixasDeMensagem caixas;
  PainelFalso tela;
  DispatcherDoTeste ui;
  AplicacaoFalsa aplicacao;
  DialogoFalso dialogo;
  OuvinteGravador ouvinte;

  std::atomic<int> processos{0};
  std::mutex mutex;
  std::vector<std::string> nomesContados;
  std::vector<std::string> iniciados;
  std::vector<std::string> abertos;

  std::unique_ptr<TfrmPainel> painel;
};

inline FilialRoteirizada Filial(const std::string& pCnpj, int pStatus, int pAmbiente) {
  return {.Cnpj = pCnpj, .StatusEmissao = pStatus, .TipoAmbiente = pAmbiente};
}
