#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Util.Clock.h"
#include "foundation/Util.Funcoes.Processos.h"

namespace platform {
class OutputPipe;
}

// Receives each piece of a command's output as it comes.
using TCallBackSaida_ExecComando = std::function<void(const std::string& pTexto)>;

// A command started by ExecComando or ExecComandoECapturaSaida that is still running.
struct TInfoProcesso_ExecComando {
  std::string ProcessName;  // full path of the started process's executable
  TProcessInformation ProcessInfo;
};

// Command lines run through /bin/sh and waited for, with a registry of those still running so
// another thread can end them all and keep new ones from starting for a while.
class TFuncoesComandos {
 public:
  // `pRelogio` times the pauses of FinalizarProcessos_ExecComando.
  explicit TFuncoesComandos(Clock& pRelogio = SystemClock());

  // Runs the command line and waits for it; true when it ended with code 0. False at once,
  // starting nothing, while new commands are blocked.
  bool ExecComando(const std::string& pComando);

  // The same, handing its standard output and error, in pieces of up to 4096 bytes as they come,
  // to `pCallBackSaida_ExecComando` (when given) and to the file `pCaminhoArquivoSaida_ExecComando`
  // (when not blank; created anew once the command runs, each piece flushed at once). The text
  // passes through as is. False, and the file left as it was, while blocked or when the command
  // cannot start; false, with the command ended, when the file cannot be created.
  bool ExecComandoECapturaSaida(const std::string& pComando,
                                const TCallBackSaida_ExecComando& pCallBackSaida_ExecComando,
                                const std::string& pCaminhoArquivoSaida_ExecComando);

  // Ends every registered command (with its descendants) at once. With 0 or more seconds, new
  // commands are refused from the start of the call until that many seconds after the registry
  // was emptied; with a negative number nothing is blocked.
  void FinalizarProcessos_ExecComando(int pSegundosBloqueioNovosProcessos_ExecComando);

  // The commands registered now.
  std::vector<TInfoProcesso_ExecComando> ProcessosRegistrados_ExecComando() const;

 private:
  // Under the lock, so that an ending of all commands never misses one that starts at the same
  // moment: refuses while blocked, then makes the output pipe (when `pTubo` is given; its output
  // is discarded otherwise), starts the command and registers it.
  bool Inicia(const std::string& pComando, std::optional<platform::OutputPipe>* pTubo, TProcessInformation& pInfo);
  // Waits until the command ended, removes its record (unless an ending of all did) and collects
  // it: only then may its id be reused, so an ending of all never signals a stranger.
  int AguardaEColhe(const TProcessInformation& pInfo);
  // Ends the command with its descendants and collects it.
  void Encerra(const TProcessInformation& pInfo);
  void Desbloqueia(int pSegundos);

  Clock& vRelogio;
  mutable std::mutex vMutex;
  std::vector<TInfoProcesso_ExecComando> vInfoProcessos_ExecComando;
  bool vBloqueiaNovosProcessos_ExecComando = false;
};
