#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "foundation/Util.Clock.h"
#include "foundation/Util.LogArquivo.h"
#include "platform/Platform.Owners.h"
#include "platform/Platform.Shell.h"

class IApiEmissor;

inline constexpr const char* kExecutavelEmissor = "fiscald.exe";

// What the issuer guard works with; the panel's surroundings hand it down.
struct TAmbienteEmissor {
  std::filesystem::path PastaAplicacao;  // Oriel's folder: the issuer and the manual stop record
  Clock* Relogio = nullptr;
  IApiEmissor* Api = nullptr;
  TLogArquivo* Log = nullptr;
  // Running processes with that executable name, of the trusted accounts only.
  std::function<int(std::string_view)> ContaProcessos;
  // Starts a program hidden, without waiting.
  std::function<platform::StartResult(const std::string&)> IniciaPrograma;
  std::filesystem::path ArquivoFinalizaEmissor;  // the stop-request file
  // Whose stop-request files stand for a request of ours: our account, root and the issuer's.
  platform::TrustedUsers DonosConfiaveis;
};

// Starts and stops the issuer and keeps the operator's manual stop record; knows whether Oriel is
// ending, so that nothing starts the issuer again then. Safe to call from any thread. Its log lines
// name the panel.
class TGuardaEmissor {
 public:
  TGuardaEmissor(TAmbienteEmissor pAmbiente, LogSender pRemetente);

  // The issuer's executable, "fiscald.exe" in Oriel's folder.
  std::string Executavel() const;
  int ProcessosRodando() const;
  // Starts the issuer hidden, without waiting; an ERRO line when the system refuses. The result
  // names the process started, when one was.
  platform::StartResult Inicia() const;
  // Asks the issuer to end itself, with a line before and after the request.
  void PedeFinalizacao() const;
  // The time the issuer is given to end after the request.
  void AguardaFinalizacao() const;

  // True when the automatic start of a silent issuer may go ahead: Oriel is not ending, no issuer
  // process runs and no recent manual stop holds it off.
  bool PodeIniciarAutomaticamente(bool pAbrindoMonitor, bool pAtualizando) const;
  // The manual stop record, "StatusAPI.txt": true when an automatic start is allowed.
  bool ValidaFinalizacaoAPIManual(bool pAbrindoMonitor, bool pAtualizando) const;
  void GravaFinalizacaoAPIManual() const;
  void ApagaFinalizacaoAPIManual() const;

  // The stop request left in a file by another program: true when the file was there (it is
  // removed; a file that cannot be removed gives an ERRO line and counts all the same).
  bool RetiraPedidoDeParada() const;
  // One handling of the stop-request file at a time: false when one already runs.
  bool IniciaFinalizacaoPorArquivo();
  void TerminaFinalizacaoPorArquivo() { vFinalizandoAPI = false; }
  bool FinalizandoAPI() const { return vFinalizandoAPI.load(); }

  // Oriel is ending (stop request, self-update, program end): no automatic start any more.
  void MarcaEncerramento(bool pEncerrando) { vEncerrando = pEncerrando; }
  bool Encerrando() const { return vEncerrando.load(); }

 private:
  TAmbienteEmissor vAmbiente;
  TLogArquivo& vLog;
  LogSender vRemetente;
  std::atomic<bool> vFinalizandoAPI{false};
  std::atomic<bool> vEncerrando{false};
  mutable std::atomic<bool> vPedidoAlheioAvisado{false};  // a stop-request file of another account was reported
};
