#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

struct TLinhaComandoKindler;

// Kindler as a systemd service: a oneshot unit that runs it once at boot, after the database,
// and leaves the issuer it started running when it ends.
struct TUnidadeKindler {
  static constexpr const char* kArquivo = "VeltraNFCeStarter.service";
  static constexpr const char* kPastaSistema = "/etc/systemd/system";
  static constexpr const char* kServicoBancoPadrao = "postgresql.service";

  // The unit's text. Throws std::invalid_argument when the database unit is not a unit name or
  // the executable's path cannot stand in a unit file.
  static std::string Texto(const std::filesystem::path& pExecutavel, const std::string& pServicoBanco);
};

// Writes the unit and, in systemd's own folder, reloads systemd and enables it. Messages go to
// `pSaida` (none when silent) and `pErros`; the result is the program's exit code.
int InstalaServicoKindler(const TLinhaComandoKindler& pLinha, const std::filesystem::path& pExecutavel,
                          std::ostream& pSaida, std::ostream& pErros);

// Disables the unit (in systemd's own folder), removes it and reloads systemd.
int DesinstalaServicoKindler(const TLinhaComandoKindler& pLinha, std::ostream& pSaida, std::ostream& pErros);
