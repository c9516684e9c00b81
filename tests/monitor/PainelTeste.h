/*
 * Runs the panel's controller with the real issuer client talking to a scripted loopback server,
 * while window, dialogs, clock, process count and program starts are fakes. The constructor
 * scripts the answers and writes the settings file; a test then adjusts them, calls Cria and runs
 * checks with VerificaEAguarda. Workers and the test share the recorded lists, which are guarded
 * by mutex. The functions at the end build the JSON bodies that ApiOnLine serves.
 */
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
#include "PainelFalso.h"
#include "ScriptedHttpServer.h"
#include "issuerapi/Service.NFCEApi.h"
#include "TempDir.h"
#include "foundation/Util.LogArquivo.h"

// The issuer's address on a loopback port where nothing listens.
inline std::string EnderecoSemServidor() { return ScriptedHttpServer::UnusedBaseUrl("/nfceapi"); }

inline const TImplantacao::Api kCredenciais{"cliente", "segredo", "usuario", "senha"};

inline std::string RespostaTokenDoTeste() {
  return R"({"access_token":"tok-painel-51","token_type":"bearer","expires_in":3600,"scope":"read write"})";
}

// The panel's controller over fakes of its window, a loopback issuer, a manual clock, a scripted
// process count and a recorded program start. Oriel's folder is a fresh temporary folder.
class PainelTeste : public ::testing::Test {
 protected:
  PainelTeste()
      : relogio(EncodeDateTime({2026, 3, 10, 10, 0, 30, 0})),
        logApi("Api", pasta / "logapi", relogio),
        api(kCredenciais, relogio, logApi) {
    // Only the token and shutdown paths are answered from the start; the status and branch list
    // answers come with ApiOnLine, so a test has to call it to have the issuer on line.
    servidor.Answer("/nfceapi/oauth/token", 200, RespostaTokenDoTeste());
    servidor.Answer("/nfceapi/oauth/validToken", 200, "true");
    servidor.Answer("/nfceapi/api/finalizarApi", 200, "");
    EscreveConfiguracao(servidor.BaseUrl("/nfceapi"));
  }

  ~PainelTeste() override {
    // Workers finish before the fakes they use go away.
    if (painel) painel->AguardaTarefas();
  }

  TAmbientePainel Ambiente() {
    TAmbientePainel ambiente;
    ambiente.PastaAplicacao = pasta.path();
    ambiente.Relogio = &relogio;
    ambiente.Api = &api;
    ambiente.Log = &log.Arquivo();
    ambiente.ContaProcessos = [this](std::string_view pNome) {
      std::lock_guard lock(mutex);
      // Copies the name into a string, since the view may not outlive the call. The count returned
      // is the same for every name.
      nomesContados.emplace_back(pNome);
      return processos.load();
    };
    ambiente.IniciaPrograma = [this](const std::string& pPrograma) {
      std::lock_guard lock(mutex);
      iniciados.push_back(pPrograma);
      // Reports success but does not touch processos; a test that wants the issuer to be seen
      // running sets the count itself.
      return platform::StartResult{true, ""};
    };
    ambiente.AbreDocumento = [this](const std::string& pDocumento) {
      std::lock_guard lock(mutex);
      abertos.push_back(pDocumento);
      return platform::StartResult{true, ""};
    };
    // Only the path is set: neither the folder nor the file is created here.
    ambiente.ArquivoFinalizaEmissor = pasta / "pdvroot" / "finalizaemissor.txt";
    return ambiente;
  }

  TfrmPainel& Cria() {
    painel = std::make_unique<TfrmPainel>(tela, ui, aplicacao, dialogo, Ambiente());
    painel->FormCreate();
    return *painel;
  }

  // One whole status check, as the timer runs it.
  void VerificaEAguarda() {
    // The handler may hand the check to a worker, so the wait is needed before the results are
    // read.
    painel->tmrStatusTimer();
    painel->AguardaTarefas();
  }

  void EscreveConfiguracao(const std::string& pEndereco) {
    WriteWholeFile(pasta / "Oriel.ini", "[CONFIG]\nENDERECOAPI=" + pEndereco + "\nGERARLOG=1\n");
  }

  void ApiOnLine(const std::string& pFiliais) {
    servidor.Answer("/nfceapi/api/statusAPI", 200, "");
    servidor.Answer("/nfceapi/api/statusEmissaoEmpresas", 200, pFiliais);
  }

  std::vector<std::string> Iniciados() {
    std::lock_guard lock(mutex);
    return iniciados;
  }

  TEstadoTela UltimoEstado() const {
    // Returns a copy made under the window's lock, or a default state when nothing was shown yet.
    return tela.Le([this] { return tela.estados.empty() ? TEstadoTela{} : tela.estados.back(); });
  }

  // Declaration order matters here: logApi is built from pasta and relogio, and api from relogio
  // and logApi, so each must come after what it uses.
  LogDoTeste log;
  TempDir pasta;
  ManualClock relogio;
  TLogArquivo logApi;
  ScriptedHttpServer servidor;
  TNFCEApi api;
  CaixasDeMensagem caixas;
  PainelFalso tela;
  DispatcherDoTeste ui;
  AplicacaoFalsa aplicacao;
  DialogoFalso dialogo;

  // Atomic so that a test can change the count without taking mutex, which guards the three lists
  // below.
  std::atomic<int> processos{0};
  std::mutex mutex;
  std::vector<std::string> nomesContados;
  std::vector<std::string> iniciados;
  std::vector<std::string> abertos;

  // Declared last so that it is destroyed first, while the fakes it refers to still exist.
  std::unique_ptr<TfrmPainel> painel;
};

// A branch list as the issuer sends it.
inline std::string Filiais(const std::vector<std::string>& pItens, bool pSucesso = true,
                           const std::string& pMensagens = "") {
  std::string itens;
  // The comma goes before each item but the first: two items give "a,b" and none leaves an empty
  // array. pMensagens is inserted as it is, so it must already be quoted JSON strings.
  for (const auto& item : pItens) itens += (itens.empty() ? "" : ",") + item;
  return R"({"retornoValidacao":{"sucesso":)" + std::string(pSucesso ? "true" : "false") + R"(,"mensagens":[)" +
         pMensagens + R"(]},"retornoStatusEmissao":[)" + itens + "]}";
}

inline std::string Filial(const std::string& pCnpj, int pStatus, int pAmbiente) {
  // Filial("12", 1, 2) gives cnpj "12", empresa "Loja 12", statusEmissao 1 and tipoAmbiente 2.
  // Nothing is escaped, so pCnpj must not hold quotes or backslashes.
  return R"({"cnpj":")" + pCnpj + R"(","empresa":"Loja )" + pCnpj + R"(","statusEmissao":)" +
         std::to_string(pStatus) + R"(,"tipoAmbiente":)" + std::to_string(pAmbiente) +
         R"(,"vencimentoCertificado":"31/12/2027","quantidadeNotasContingencia":3})";
}
