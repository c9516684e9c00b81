#pragma once

#include <string>

// Facts about the machine and the user, for identification and diagnostics.
class TFuncoesMaquina {
 public:
  // The machine's name: the environment's HOSTNAME, else the name the system gives.
  std::string RetornaNomeMaquina() const;
  // The machine's network name as the system gives it.
  std::string NomeComputador() const;
  // The user's name: the environment's USER.
  std::string RetornaNomeUsuarioMaquina() const;
  // The user this process runs as, from the system's user database.
  std::string UsuarioLogadoWindows() const;
  // The first IPv4 address of the machine's own name, dotted; empty on any failure.
  std::string RetornaIPLocalMaquina() const;

  // Whole megabytes of physical memory, and of memory in use (total less available). Raise
  // Exception "Falha ao obter a informação sobre a memória total." / "... usada." on failure.
  int RetornaTotalMemoriaRAMEmMegabytes() const;
  int RetornaUsoMemoriaRAMEmMegabytes() const;

  // The processor's model; "Erro ao obter informações da CPU" on any error.
  std::string RetornaModeloCPU() const;
  // The operating system's name and version; "Não foi possível obter o nome do sistema
  // operacional" when the system does not say, "Erro: " and the reason when it cannot be read.
  std::string RetornaSistemaOperacionalMaquina() const;
  // Percentage of processor time in use over a short interval; raises Exception "Erro: " and
  // the reason when it cannot be measured.
  int RetornaPorcetagemUsoCPU() const;

  // Turns Caps Lock on or off when it is not so already; nothing without a display.
  void LigaDesligaCapsLock(bool pLigar) const;

  // Identification of the machine: the first disk's serial number (SerialSmart), the root file
  // system's number as 8 hexadecimal digits (SerialVolume), the first or else the second
  // (SerialNumHd); empty when unknown.
  std::string SerialNumHd() const;
  std::string SerialSmart() const;
  std::string SerialVolume() const;

  // The folder of the system's libraries for this process's architecture, with a trailing
  // separator: the counterpart of the system folder (64-bit or 32-bit) of Windows.
  std::string PathSystem() const;
};
