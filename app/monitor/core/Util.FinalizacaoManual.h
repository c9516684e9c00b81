#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/Platform.Ini.h"
#include "foundation/Util.Clock.h"
#include "foundation/Util.DateTime.h"

inline constexpr const char* kArquivoFinalizacaoManual = "StatusAPI.txt";

// The record of the operator's last stop of the issuer, "StatusAPI.txt" in Oriel's folder, which
// holds off the automatic start for a few minutes.
class TRegistroFinalizacaoManual {
 public:
  struct Conteudo {
    std::string Status;             // "STATUSAPI", "0" for a manual stop
    std::optional<TDateTime> Data;  // "DATASTATUS"; none when missing or unreadable
    TDateTime Hora = 0;             // "HORASTATUS"; midnight when missing or unreadable
  };

  explicit TRegistroFinalizacaoManual(const std::filesystem::path& pPastaAplicacao);

  bool Existe() const;
  // Dates and times with the system's format settings; `pRelogio` gives the year of a date
  // written without one.
  Conteudo Le(const Clock& pRelogio) const;
  // A manual stop at that moment; throws when the file cannot be written.
  void Grava(TDateTime pMomento);
  void Apaga();

 private:
  platform::IniFile vIni;
};
