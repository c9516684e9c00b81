#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Controller.GuardaEmissor.h"
#include "Interface.Ouvinte.h"
#include "Model.EstadoCiclo.h"
#include "Oriel.ModoServico.h"
#include "Util.Tarefas.h"
#include "foundation/Util.Clock.h"
#include "foundation/Util.DateTime.h"
#include "foundation/Util.Implantacao.h"
#include "foundation/Util.LogArquivo.h"
#include "platform/Platform.Shell.h"

class IApiEmissor;
class IAtualizacaoAutomatica;
class IRestauracaoVersao;

inline constexpr const char* kPastaVersoes = "VERSOES_N";
inline constexpr const char* kPastaVersoesAntigas = "VERSOES_OLD";
// Left in Oriel's folder by a new copy started with "Update" once its first status check ran.
inline constexpr const char* kSinalNovaCopia = "OrielAtualizado.txt";

// What the update cycle works with besides the issuer guard.
struct TAmbienteAtualizacao {
  // The update service; null: no update cycle runs.
  IAtualizacaoAutomatica* Atualizacao = nullptr;
  // Puts back an executable that did not come up and refuses its version.
  IRestauracaoVersao* Restauracao = nullptr;
  // Oriel's own executable, which an update replaces and starts again.
  std::filesystem::path ExecutavelMonitor;
  // Starts a program with arguments, without waiting.
  std::function<platform::StartResult(const std::string&, const std::vector<std::string>&)> IniciaProgramaComArgumentos;
  // Ends the process `pid` at once when it still runs the executable named (a process id another
  // program took since is left alone); true when it was ended. Nothing is ever ended by its name.
  std::function<bool(std::int64_t pPid, const std::string& pExecutavel)> EncerraProcesso;
  // How long a swapped issuer has to answer a status check before the previous one is put back.
  std::chrono::milliseconds LimiteRespostaEmissor{TLimitesAtualizacao{}.LimiteRespostaEmissor};
  // How long a new copy of Oriel has to show that it is up before the old copy puts itself back.
  std::chrono::milliseconds LimiteRespostaMonitor{TLimitesAtualizacao{}.LimiteRespostaMonitor};
  // How long a new issuer asked to stop is given before it is ended.
  std::chrono::milliseconds CarenciaFinalizacao{10000};
  // With the service account doing the updates, this Oriel only asks the service manager to run
  // the cycle and shows the state that cycle left.
  TModoServico Modo;
  std::function<bool(const std::string& pServico, std::string& pMotivo)> IniciaServico;
  // This copy was started by an update of Oriel ("Update"): after its first status check it tells
  // the copy that started it that it is up.
  bool IniciadaPelaAtualizacao = false;
};

// What the cycle asks of the panel that drives it.
struct TPainelDoCiclo {
  std::function<std::string()> EnderecoAPI;  // the issuer's address in the settings
  std::function<void()> ExecutarAPI;         // the panel's start of the issuer, with its display
  // Ends Oriel on the UI thread, waiting for it; empty for the run without a window, which
  // installs a new Oriel for the next start and starts no copy of it.
  std::function<void()> EncerraOriel;
};

// Oriel's update cycle, one state machine: Consulta, Preverificacao, Busca, Preparo (in the update
// service), then ParadaEmissor, Instalacao, VerificacaoSaude and Concluido or Revertido for the
// issuer's executable at a good time of day while it is idle, and for Oriel's own. The state is
// written beside the version records after every step and read again at the next start, so that
// a swap cut short by a crash is finished, and a health check left pending goes on and rolls back
// when due. Every wait is measured on the monotonic clock. One cycle at a time, each on a worker;
// a cycle always ends. Its log lines name the panel.
class TCicloAtualizacao {
 public:
  TCicloAtualizacao(TAmbienteAtualizacao pAmbiente, TPainelDoCiclo pPainel, TGuardaEmissor& pGuarda, IApiEmissor& pApi,
                    Clock& pRelogio, TLogArquivo& pLog, LogSender pRemetente, TTarefas& pTarefas,
                    IOuvinteOriel& pOuvinte);

  // Starts one cycle on a worker (or, with the service account doing the updates, asks the
  // service manager for its run); a trigger while one runs is skipped with one line.
  void AtualizaVersaoSistema();
  // Picks up, on a worker, what a cycle stopped before its end left: a swap half done, a health
  // check pending, a rollback cut short. Nothing to do: no worker.
  void Retoma();
  // The run without a window: what a previous run left, then one whole cycle, on the caller's
  // thread. False (with one ERRO line) when no cycle could run.
  bool ExecutaCicloUnico();
  // Oriel's first status check has run: the signal for the copy that started this one, or the
  // end of a health check of this copy that the one that started it could not see to its end.
  void PrimeiraVerificacaoConcluida();

  void VerificaAtualizacoes();
  void VerificaVersaoNova();
  // True when the issuer's executable was replaced.
  bool AtualizaVersaoAPI();
  void AtualizaVersaoMonitor();

  // The window was shown: the next cycle may replace the issuer at any time of day.
  void MarcaPrimeiraTentativa() { vPrimeiraTentativaAtualizacao = true; }
  void Reinicia();

  // Where the update stands: this Oriel's own cycle, or the service account's as its state file says.
  TEstadoCiclo Estado() const;
  // True while the issuer is held for a swap (stopped, swapped, or on trial).
  bool Atualizando() const { return vAtualizando.load(); }
  void SetAtualizando(bool pAtualizando) { vAtualizando = pAtualizando; }
  bool PrimeiraTentativaAtualizacao() const { return vPrimeiraTentativaAtualizacao.load(); }
  TDateTime MelhorHorarioAtualizacao() const { return vMelhorHorarioAtualizacao.load(); }

 private:
  bool Reserva();
  void Ciclo();
  void RetomaEstado(TEstadoCiclo pEstado);
  std::string Emissor() const { return vGuarda.Executavel(); }
  std::string CaminhoVersoes() const;
  TRegistroCiclo Registro() const;
  void Registra(TEstadoCiclo pEstado);
  void Conclui(TEstadoCiclo pEstado, TEtapaAtualizacao pEtapa, TDesfechoAtualizacao pDesfecho);
  bool EmissorResponde();

  // Health check of the issuer (Controller.CicloAtualizacao.Saude.cpp).
  void VerificaSaudeEmissor(TEstadoCiclo pEstado);
  bool AguardaRespostaEmissor(TEstadoCiclo& pEstado, std::chrono::milliseconds pLimite);
  void IniciaEmissor(TEstadoCiclo& pEstado);
  void EncerraEmissorNovo(const TEstadoCiclo& pEstado);
  void RestauraEmissor(TEstadoCiclo pEstado);
  void AguardaEmissorDeixadoComoEstava();

  // Oriel's own swap.
  bool NovaCopiaRespondeu();
  void RestauraMonitor(TEstadoCiclo pEstado, const std::string& pMotivo);

  TAmbienteAtualizacao vAmbiente;
  TPainelDoCiclo vPainel;
  TGuardaEmissor& vGuarda;
  IApiEmissor& vApi;
  Clock& vRelogio;
  TLogArquivo& vLog;
  LogSender vRemetente;
  TTarefas& vTarefas;
  IOuvinteOriel& vOuvinte;

  mutable std::mutex vEstadoMutex;
  TEstadoCiclo vEstado;

  std::atomic<TDateTime> vMelhorHorarioAtualizacao{0};
  std::atomic<bool> vPrimeiraTentativaAtualizacao{false};
  std::atomic<bool> vAtualizando{false};
  std::atomic<bool> vEmAndamento{false};
};
