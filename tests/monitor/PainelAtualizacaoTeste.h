/*
 * Drives the panel through its version update cycle with no real service, process or restart. The
 * fixture keeps the issuer's state in one counter, processos: the scripted start, stop, status and
 * process-ending functions all read or change it, so they agree with each other.
 * CriaComAtualizacao sets the clock, fills the surroundings and creates the panel; CicloEAguarda
 * then runs one cycle to its end. A test sets the flags beforehand and afterwards compares the
 * calls, starts and ended processes that were recorded.
 */
#pragma once

#include <condition_variable>
#include <map>

#include "EsperaAte.h"
#include "PanelTest.h"
#include "update/Interface.AtualizacaoAutomatica.h"
#include "update/Interface.RestauracaoVersao.h"
#include "update/Model.Produtos.h"
#include "platform/Platform.Paths.h"

// The update service as a test scripts it: it records every call and reports a newer issuer or
// Oriel waiting in VERSOES_N as the test sets; its version records follow the swaps, rollbacks
// and refusals as the real service's do.
class AtualizacaoRoteirizada : public IAtualizacaoAutomatica, public IRestauracaoVersao {
 public:
  AtualizacaoRoteirizada() {
    // Same text as the fixture passes to InformaVersao, so the installed record and the running
    // issuer agree at the start.
    instaladas[kComplementoApi] = "3.1.0";
    instaladas[kComplementoMonitor] = VersaoSistema;
  }
  void VerificaAtualizacao(int pCodCategoria, const std::string& pVersaoLocal, const std::string& pComplemento,
                           bool pRealizarDownload) override {
    // A check of category 5 from 3.1.0 is recorded as "Verifica 5 3.1.0 " plus the complement,
    // with " baixa" at the end only when a download is asked for.
    Registra("Verifica " + std::to_string(pCodCategoria) + " " + pVersaoLocal + " " + pComplemento +
             (pRealizarDownload ? " baixa" : ""));
    // The call is recorded before this wait, so a test can see that a check has arrived while it
    // is held. Waiting releases vMutex, which lets Libera and the readers in.
    std::unique_lock trava(vMutex);
    vLiberado.wait(trava, [this] { return !segura; });
  }
  bool TemNovaVersaoLocalBaixada(const std::string& pCaminhoExeLocal, const std::string&) override {
    Registra("TemNova " + pCaminhoExeLocal);
    return Novo(pCaminhoExeLocal);
  }
  bool AtualizaVersaoLocalBaixada(const std::string& pCaminhoExeLocal, const std::string&) override {
    Registra("Atualiza " + pCaminhoExeLocal);
    // Read before the flag is cleared below: a first swap returns true, and a second one returns
    // false unless the test sets the flag again.
    const bool novo = Novo(pCaminhoExeLocal);
    (pCaminhoExeLocal.ends_with(kExecutavelEmissor) ? emissorNovo : monitorNovo) = false;
    if (novo) {
      std::lock_guard trava(vMutex);
      const std::string produto = Produto(pCaminhoExeLocal);
      // std::exchange returns the old value: with 3.1.0 installed, anteriores receives "3.1.0" and
      // instaladas becomes "9.0".
      anteriores[produto] = std::exchange(instaladas[produto], kVersaoNova);
    }
    return novo;
  }
  void AvisaEtapas(TAvisoEtapa pAviso) override {
    std::lock_guard trava(vMutex);
    avisaEtapas = pAviso != nullptr;
  }
  TVersaoAguardando VersaoAguardando(const std::string& pCaminhoExeLocal) override {
    // With nothing waiting, the result is a default-constructed TVersaoAguardando.
    return Novo(pCaminhoExeLocal) ? TVersaoAguardando{Produto(pCaminhoExeLocal), kVersaoNova} : TVersaoAguardando{};
  }
  std::string VersaoInstalada(const std::string& pComplemento) override {
    std::lock_guard trava(vMutex);
    return instaladas[pComplemento];
  }

  bool RestauraVersaoAnterior(const std::string& pCaminhoExeLocal) override {
    // This exact text matters: the fixture's start function searches the record for it and then
    // lets the issuer run, even with emissorSobe false.
    Registra("Restaura " + pCaminhoExeLocal);
    return true;
  }
  void RecusaVersaoInstalada(const std::string& pComplemento) override {
    Registra("Recusa " + pComplemento);
    std::lock_guard trava(vMutex);
    // Needs an earlier swap of the same product, since that is what fills anteriores.
    instaladas[pComplemento] = anteriores[pComplemento];
  }

  static constexpr const char* kVersaoNova = "9.0";
  static std::string Produto(const std::string& pCaminho) {
    // Whatever path does not end in the issuer's executable name counts as the monitor's.
    return pCaminho.ends_with(kExecutavelEmissor) ? kComplementoApi : kComplementoMonitor;
  }

  std::vector<std::string> Chamadas() {
    std::lock_guard trava(vMutex);
    return vChamadas;
  }
  // Compares whole records, so the caller passes the verb, the path and any other part exactly as
  // recorded.
  int Conta(const std::string& pChamada) {
    const auto chamadas = Chamadas();
    return static_cast<int>(std::count(chamadas.begin(), chamadas.end(), pChamada));
  }
  // Holds every version check until Libera.
  void Segura() {
    std::lock_guard trava(vMutex);
    segura = true;
  }
  void Libera() {
    std::lock_guard trava(vMutex);
    segura = false;
    vLiberado.notify_all();
  }
  bool Verificando() {
    std::lock_guard trava(vMutex);
    // A held check is already in the record while it waits, so a record that is not empty means
    // the service has been reached.
    return !vChamadas.empty();
  }

  // Atomic because Novo reads both flags without taking vMutex.
  std::atomic<bool> emissorNovo{false};
  std::atomic<bool> monitorNovo{false};

 private:
  bool Novo(const std::string& pCaminho) const {
    return pCaminho.ends_with(kExecutavelEmissor) ? emissorNovo.load() : monitorNovo.load();
  }
  void Registra(const std::string& pChamada) {
    std::lock_guard trava(vMutex);
    vChamadas.push_back(pChamada);
  }
  std::mutex vMutex;
  std::condition_variable vLiberado;
  std::vector<std::string> vChamadas;
  bool segura = false;
  bool avisaEtapas = false;
  std::map<std::string, std::string> instaladas;
  std::map<std::string, std::string> anteriores;
};

inline constexpr std::chrono::milliseconds kLimiteEmissor{180000};
inline constexpr std::int64_t kPrimeiroPid = 4000;
inline constexpr std::int64_t kPidNovaCopia = 7000;
inline constexpr std::chrono::milliseconds kCarencia{10000};
inline constexpr std::chrono::milliseconds kLimiteMonitor{60000};

// Ends where the list of running processes begins.
inline constexpr const char* kLinhaOcupado =
    "A atualização de versão do Veltra NFC-e não foi realizada, pois existem processos em execução. Uma nova "
    "tentativa de atualização será realizada em 60 minutos.\rProcessos: ";

// The panel with a scripted update service. The issuer runs (one process) until it is asked to
// stop; a start of the issuer makes it run again.
class PanelUpdateTest : public PanelTest {
 protected:
  PanelUpdateTest() {
    processos = 1;
    // Stopping takes effect at once: the next process count is 0 and the next status check returns
    // false.
    api.AoFinalizar = [this] {
      processos = 0;
      return true;
    };
    api.AoStatus = [this] { return processos > 0; };  // a running issuer answers
    api.ListaProcessos(false, "");
    api.InformaVersao("3.1.0", "");
  }

  TfrmPainel& CriaComAtualizacao(int pHora, int pMinuto, int pSegundo = 0) {
    // Set before the panel exists, so FormCreate already runs at the requested time.
    relogio.Set(EncodeDateTime({2026, 3, 10, pHora, pMinuto, pSegundo, 0}));
    TAmbientePainel ambiente = Ambiente();
    // One object serves both interfaces, so update and rollback calls land in a single record, in
    // the order they came.
    ambiente.Ciclo.Atualizacao = &atualizacao;
    ambiente.Ciclo.Restauracao = &atualizacao;
    ambiente.Ciclo.ExecutavelMonitor = pasta / "Oriel";
    ambiente.Ciclo.LimiteRespostaEmissor = kLimiteEmissor;
    ambiente.Ciclo.LimiteRespostaMonitor = kLimiteMonitor;
    if (iniciaThread) ambiente.IniciaThread = iniciaThread;
    // Each start is a process of its own id; the previous issuer, once put back, runs.
    ambiente.Emissor.IniciaPrograma = [this](const std::string& pPrograma) {
      std::lock_guard lock(mutex);
      iniciados.push_back(pPrograma);
      // With emissorSobe false the start still reports success but leaves processos as it was,
      // which is an issuer that launches and does not stay up. Conta takes the service's own mutex
      // while this one is held; that cannot deadlock, as the service never takes the fixture's
      // mutex.
      if (emissorSobe || atualizacao.Conta("Restaura " + Emissor()) > 0) processos = 1;
      // The size is taken after the push, so the first start gets 4000 + 1 - 1 = 4000 and the
      // second 4001.
      return platform::StartResult{true, "", platform::kShellStarted, kPrimeiroPid + std::ssize(iniciados) - 1};
    };
    ambiente.Ciclo.IniciaProgramaComArgumentos = [this](const std::string& pPrograma,
                                                        const std::vector<std::string>& pArgs) {
      std::lock_guard lock(mutex);
      // Only the first argument is kept, after a space; a start without arguments is recorded as
      // the bare program.
      reinicios.push_back(pPrograma + (pArgs.empty() ? "" : " " + pArgs.front()));
      // Written before the start returns, so the signal is there from the first look. With
      // novaCopiaSobe false no file appears and the new copy stays silent.
      if (novaCopiaSobe) WriteWholeFile(pasta / kSinalNovaCopia, "");
      return platform::StartResult{novaCopiaInicia, novaCopiaInicia ? "" : "sem memória", platform::kShellStarted,
                                   novaCopiaInicia ? kPidNovaCopia : 0};
    };
    // Ending a process of the issuer ends the only one that runs.
    ambiente.Ciclo.EncerraProcesso = [this](std::int64_t pPid, const std::string& pExecutavel) {
      std::lock_guard lock(mutex);
      encerrados.push_back(pExecutavel + " " + std::to_string(pPid));
      // Ending another executable, such as the new monitor copy, leaves the issuer running.
      if (pExecutavel == Emissor()) processos = 0;
      return true;
    };
    ambiente.Ciclo.CarenciaFinalizacao = kCarencia;
    // Runs after all the settings above, so a test can replace any of them, and before the move
    // below, after which ambiente no longer reaches the panel.
    if (ambienteAjustado) ambienteAjustado(ambiente);
    painel = std::make_unique<TfrmPainel>(tela, ui, aplicacao, dialogo, std::move(ambiente));
    painel->FormCreate();
    return *painel;
  }

  void CicloEAguarda() {
    // The timer handler may leave work to background tasks; waiting for them lets a test check the
    // results right after this returns.
    painel->tmrVersaoTimer();
    painel->AguardaTarefas();
  }

  std::string Emissor() const { return platform::Utf8FromPath(pasta / kExecutavelEmissor); }
  std::string Monitor() const { return platform::Utf8FromPath(pasta / "Oriel"); }
  std::vector<std::string> Encerrados() {
    std::lock_guard lock(mutex);
    return encerrados;
  }
  TRegistroCiclo Registro() const { return TRegistroCiclo(pasta / kPastaVersoesAntigas); }
  // Counts requests to swap, whatever they returned, and is false again after a second one.
  bool EmissorSubstituido() { return atualizacao.Conta("Atualiza " + Emissor()) == 1; }

  AtualizacaoRoteirizada atualizacao;
  std::atomic<bool> emissorSobe{true};      // a start of the issuer leaves a process running
  std::atomic<bool> novaCopiaInicia{true};  // the new Oriel can be started
  std::atomic<bool> novaCopiaSobe{true};    // and says it is up
  std::vector<std::string> reinicios;
  std::vector<std::string> encerrados;                     // "<executable> <pid>" of each process the cycle ended
  TTarefas::IniciaThread iniciaThread;                     // empty: std::thread
  std::function<void(TAmbientePainel&)> ambienteAjustado;  // a test's own changes to the surroundings
};
