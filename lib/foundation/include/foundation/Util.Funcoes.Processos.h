#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Platform.Owners.h"

// What the system knows of a process it started: its id and the id of its first thread (the
// same number here). A zero process id stands for "no process".
struct TProcessInformation {
  std::int64_t ProcessId = 0;
  std::int64_t ThreadId = 0;
};

// An identifier of a top-level window of the desktop; 0 for none.
using TWindowHandle = std::uint64_t;

// Processes of the machine.
class TFuncoesProcessos {
 public:
  // Running processes whose executable file name equals `pNome` (letters a-z without regard to
  // case; a name with a folder never matches); 0 when the processes cannot be listed.
  int QuantidaProcessoRodando(std::string_view pNome) const;
  // The same count among the processes of `pDonos` only: another account's process merely named
  // like ours does not stand for it.
  int QuantidaProcessoRodando(std::string_view pNome, const platform::TrustedUsers& pDonos) const;

  // True when process `pIDProcesso` runs and the upper-case file name of its executable holds
  // the upper-case `pExeName`; a negative id or an empty name never matches.
  bool ProcessoExiste(std::string_view pExeName, int pIDProcesso) const;

  // Full path of the executable of the process; empty when it cannot be read.
  std::string RetornaNomeProcessoDoPID(int pProcessID) const;
  std::string RetornaNomeProcessoDoPID(unsigned int pProcessID) const;
  std::string RetornaNomeProcessoDoProcessInformation(const TProcessInformation& pProcessInformation) const;

  // Starts the command line (its program and its arguments, words split at blanks, "double
  // quotes" keeping blanks in a word; no shell) detached, its output discarded. Returns the new
  // process id without waiting, 0 when it could not start.
  std::uint32_t CriaProcesso(const std::string& pCommand) const;

  // Ends every process of that executable file name (any case of a-z), or that process, with all
  // its descendants, forcibly and without waiting. Nothing of the name reaches a command line.
  void FinalizarProcessoPeloNome(std::string_view pNomeProcesso) const;
  void FinalizarProcessoPeloPID(int pProcessID) const;

  // The first top-level window of process `pId`, from the top of the stacking order; 0 when it
  // has none or there is no display.
  TWindowHandle GetHWNDFromPID(std::uint32_t pId) const;

  // Restores the window and brings it to the front; nothing without a display.
  void SetaFocoProcessoExterno(TWindowHandle pHandle) const;
};
