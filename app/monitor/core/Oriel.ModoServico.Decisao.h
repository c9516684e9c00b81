#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Oriel.ModoServico.h"
#include "platform/Platform.Owners.h"
#include "platform/Platform.Services.h"
#include "platform/Platform.Shell.h"

class TLogArquivo;

// What the choice of the service mode looks at: the starter's state as the service manager tells
// it, the account Oriel runs as and the owner of Oriel's folder (the service account in a service
// install).
struct TAmbienteModoServico {
  std::function<platform::ServiceState(const std::string&)> EstadoServico;
  platform::UserId UsuarioAtual = 0;
  std::optional<platform::UserId> DonoDaPasta;
};

// The service account does the work when the starter is installed and Oriel runs as anyone but
// the folder's owner; one INFO line says which case holds.
TModoServico DecideModoServico(const TAmbienteModoServico& pAmbiente, TLogArquivo& pLog);

// Asks the service manager to start a service; true when it accepted, else `pMotivo` says why not.
using TIniciaServico = std::function<bool(const std::string& pServico, std::string& pMotivo)>;
using TIniciaPrograma = std::function<platform::StartResult(const std::string& pPrograma)>;

// How Oriel starts the issuer in that mode: by the starter's service when the service account runs
// it (the program named is then only the one the service starts), else the program itself.
TIniciaPrograma IniciadorDoEmissor(const TModoServico& pModo, TIniciaServico pIniciaServico,
                                   TIniciaPrograma pIniciaPrograma);

// Starts the issuer's program itself. As the administrator only a program nobody else may change,
// opened, examined and started from what was opened; else not started, and the error says why.
platform::StartResult IniciaEmissorDaPasta(const std::string& pPrograma);
