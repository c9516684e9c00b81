#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Controller.GuardaEmissor.h"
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
// Left in Oriel's folder by a new copy started with "Update" once it is up.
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
  // How long a swapped issuer has to answer a status check before the previous one is put back.
  std::chrono::milliseconds LimiteRespostaEmissor{TLimitesAtualizacao{}.LimiteRespostaEmissor};
  // How long a new copy of Oriel has to show that it is up before the old copy puts itself back.
  std::chrono::milliseconds LimiteRespostaMonitor{TLimitesAtualizacao{}.LimiteRespostaMonitor};
};

// What the cycle asks of the panel that drives it.
struct TPainelDoCiclo {
  std::function<std::string()> EnderecoAPI;  // the issuer's address in the settings
  std::function<void()> ExecutarAPI;         // the panel's start of the issuer, with its display
  std::function<void()> EncerraOriel;        // ends Oriel on the UI thread, waiting for it
};

// Oriel's update cycle: new versions of Oriel and of the issuer looked up and downloaded; the
// issuer's executable replaced at a good time of day when it is idle, and put back when the new one
// does not answer within its limit; Oriel's own replaced and started again, and put back when the
// new copy does not come up. One cycle at a time, each on a worker; a cycle always ends. Its log
// lines name the panel.
class TCicloAtualizacao {
 public:
  TCicloAtualizacao(TAmbienteAtualizacao pAmbiente, TPainelDoCiclo pPainel, TGuardaEmissor& pGuarda, IApiEmissor& pApi,
                    Clock& pRelogio, TLogArquivo& pLog, LogSender pRemetente, TTarefas& pTarefas);

  // Starts one cycle on a worker; a trigger while one runs is skipped with one line.
  void AtualizaVersaoSistema();
  void VerificaAtualizacoes();
  void VerificaVersaoNova();
  // True when the issuer's executable was replaced.
  bool AtualizaVersaoAPI();
  void AtualizaVersaoMonitor();

  // The window was shown: the next cycle may replace the issuer at any time of day.
  void MarcaPrimeiraTentativa() { vPrimeiraTentativaAtualizacao = true; }
  void Reinicia();

  bool Atualizando() const { return vAtualizando.load(); }
  void SetAtualizando(bool pAtualizando) { vAtualizando = pAtualizando; }
  bool PrimeiraTentativaAtualizacao() const { return vPrimeiraTentativaAtualizacao.load(); }
  TDateTime MelhorHorarioAtualizacao() const { return vMelhorHorarioAtualizacao.load(); }

 private:
  void Ciclo();
  std::string Emissor() const { return vGuarda.Executavel(); }
  std::string CaminhoVersoes() const;
  bool EmissorResponde();
  // Starts the issuer until it answers (after a swap) or runs, within the limit; a swapped issuer
  // that never answers is put back.
  void AguardaEmissor(bool pSubstituido);
  void RestauraEmissor();
  bool NovaCopiaRespondeu();
  void RestauraMonitor(const std::string& pMotivo);

  TAmbienteAtualizacao vAmbiente;
  TPainelDoCiclo vPainel;
  TGuardaEmissor& vGuarda;
  IApiEmissor& vApi;
  Clock& vRelogio;
  TLogArquivo& vLog;
  LogSender vRemetente;
  TTarefas& vTarefas;

  std::atomic<TDateTime> vMelhorHorarioAtualizacao{0};
  std::atomic<bool> vPrimeiraTentativaAtualizacao{false};
  std::atomic<bool> vAtualizando{false};
  std::atomic<bool> vEmAndamento{false};
};
