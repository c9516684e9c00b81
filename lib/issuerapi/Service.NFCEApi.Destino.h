#pragma once

#include <optional>
#include <string>

#include "platform/Platform.Owners.h"

// The host and port that a base address such as "http://localhost:8080/nfceapi" connects to; the
// port follows the scheme when none is written. Empty when the address has no host.
struct TDestinoHttp {
  std::string Host;  // a name, or a numeric address without brackets
  int Porta = 0;
};
std::optional<TDestinoHttp> DestinoDoEndereco(const std::string& pUrl);

// Why the client's credentials must not go to the issuer at `pUrl`; empty when they may. An issuer
// on this machine must listen only through sockets of `pConfiaveis` (a process of another account
// bound to its port while it is down would otherwise receive them); a remote one is not checked
// this way, and where nothing listens the request fails the ordinary way.
std::optional<std::string> RecusaDasCredenciais(const std::string& pUrl, const platform::TrustedUsers& pConfiaveis);
