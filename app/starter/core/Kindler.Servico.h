#pragma once

#include <filesystem>
#include <iosfwd>

struct TLinhaComandoKindler;

// Kindler as a service that runs it once at boot, after the database (by default
// ServicoBancoPadrao()), and leaves the issuer it started running when it ends.

// Registers the service. It runs as the user of the command line or else as the owner of
// Kindler's folder, unless that is root (then the service manager's default). Messages go to
// `pSaida` (none when silent) and `pErros`; the result is the program's exit code.
int InstalaServicoKindler(const TLinhaComandoKindler& pLinha, const std::filesystem::path& pExecutavel,
                          std::ostream& pSaida, std::ostream& pErros);

// Unregisters the service and removes its definition.
int DesinstalaServicoKindler(const TLinhaComandoKindler& pLinha, std::ostream& pSaida, std::ostream& pErros);
