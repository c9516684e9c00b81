/*
 * Replaces the panel's window, UI thread, application and settings dialog with objects that record
 * what the controllers do to them. PainelFalso passes each change through Com, which holds one
 * mutex, so workers and the test can use it at the same time. Some fields keep the whole history,
 * others only the last value. The dialog fakes take no lock and expect to be used from one thread
 * at a time.
 */
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Interface.ConfigMonitor.h"
#include "Interface.Painel.h"
#include "Util.Aplicacao.h"
#include "Util.UiDispatcher.h"

// The UI thread of a test: changes run at once on the calling thread, one at a time.
class DispatcherDoTeste : public UiDispatcher {
 public:
  void Executa(std::function<void()> pAcao) override {
    std::lock_guard lock(vMutex);
    ++vChamadas;
    pAcao();
  }
  int Chamadas() const { return vChamadas.load(); }

 private:
  // Recursive because an action may call Executa again on the same thread, which would block
  // forever on a plain mutex.
  std::recursive_mutex vMutex;
  // Atomic so that Chamadas can read it without waiting for a running action.
  std::atomic<int> vChamadas{0};
};

// Records what the controller shows.
class PainelFalso : public IPainelView {
 public:
  void DefineCaption(const std::string& pCaption) override {
    Com([&] { caption = pCaption; });
  }
  void ExibeEstado(const TEstadoTela& pEstado) override {
    Com([&] { estados.push_back(pEstado); });
  }
  void ExibeStatus(const std::string& pTexto) override {
    Com([&] { status.push_back(pTexto); });
  }
  void ExibeSituacao(const TFatosSituacao& pFatos) override {
    Com([&] { situacoes.push_back(pFatos); });
  }
  int LinhaAtual() const override {
    std::lock_guard lock(vMutex);
    return linhaAtual;
  }
  void ExibeGrid(const std::vector<TLinhaStatusFilial>& pLinhas, int pLinhaSelecionada) override {
    // Rows, selection and count change under one lock, so a reader never sees new rows with the
    // old selection.
    Com([&] {
      linhas = pLinhas;
      linhaAtual = pLinhaSelecionada;
      ++grids;
    });
  }
  void CursorJanela(bool pOcupado) override {
    // Window and application cursors share one list, so a test can check the order between them.
    Com([&] { cursores.push_back(pOcupado ? "janela ocupada" : "janela normal"); });
  }
  void CursorAplicacao(bool pOcupado) override {
    Com([&] { cursores.push_back(pOcupado ? "aplicacao ocupada" : "aplicacao normal"); });
  }
  void Oculta() override {
    Com([&] { visivel = false; });
  }
  void Mostra() override {
    Com([&] { visivel = true; });
  }
  void MoveParaCantoDaAreaDeTrabalho() override {
    Com([&] { ++movimentos; });
  }
  void HabilitaTmrStatus(bool pHabilitado) override {
    Com([&] { tmrStatus.push_back(pHabilitado); });
  }
  void HabilitaTmrFinalizaEmissor(bool pHabilitado) override {
    Com([&] { tmrFinalizaEmissor = pHabilitado; });
  }

  // Reads under the lock, for a test that runs while workers may still write.
  template <class F>
  auto Le(F pLeitura) const {
    // The mutex is not recursive: the function passed in must read the fields directly and not
    // call LinhaAtual or another method that locks.
    std::lock_guard lock(vMutex);
    return pLeitura();
  }

  std::string caption;
  std::vector<TEstadoTela> estados;
  std::vector<std::string> status;
  std::vector<TFatosSituacao> situacoes;
  std::vector<TLinhaStatusFilial> linhas;
  int linhaAtual = 0;
  int grids = 0;
  std::vector<std::string> cursores;
  bool visivel = true;
  int movimentos = 0;
  // Keeps every switch of this timer in order, while tmrFinalizaEmissor below holds only the
  // latest state.
  std::vector<bool> tmrStatus;
  bool tmrFinalizaEmissor = false;

 private:
  template <class F>
  void Com(F pAcao) {
    std::lock_guard lock(vMutex);
    pAcao();
  }
  mutable std::mutex vMutex;
};

class AplicacaoFalsa : public IAplicacao {
 public:
  // Only counts the request, so the test goes on running after it.
  void Terminate() override { ++terminacoes; }
  std::atomic<int> terminacoes{0};
};

// The settings dialog: counts its openings and runs what the operator would do in it.
class DialogoFalso : public IDialogoConfiguracoes {
 public:
  void ExibeModal() override {
    ++aberturas;
    // Runs inside the call, as a modal dialog would: what the operator changes is in place when
    // ExibeModal returns.
    if (operador) operador();
  }
  int aberturas = 0;
  std::function<void()> operador;
};

// The settings dialog's controls.
class ConfigMonitorFalso : public IConfigMonitorView {
 public:
  std::string EnderecoAPI() const override { return endereco; }
  void DefineEnderecoAPI(const std::string& pEndereco) override { endereco = pEndereco; }
  bool GerarLog() const override { return gerarLog; }
  void DefineGerarLog(bool pMarcado) override {
    // Compared before the assignment: setting false on a new object calls nothing, setting true
    // calls aoClicar once. The handler already reads the new state, and setting that same state
    // again from within it does not call it a second time.
    const bool mudou = gerarLog != pMarcado;
    gerarLog = pMarcado;
    if (mudou && aoClicar) aoClicar();  // a check box reports every change of its state
  }
  void CursorOcupado(bool pOcupado) override { cursores.push_back(pOcupado); }
  void MoveParaCantoDaAreaDeTrabalho() override { ++movimentos; }
  void FocaEnderecoAPI() override { ++focosEndereco; }
  void FocaProximoControle() override { ++focosProximo; }
  void Fecha(TResultadoModal pResultado) override { resultados.push_back(pResultado); }

  std::string endereco;
  bool gerarLog = false;
  std::function<void()> aoClicar;
  std::vector<bool> cursores;
  int movimentos = 0;
  int focosEndereco = 0;
  int focosProximo = 0;
  std::vector<TResultadoModal> resultados;
};
