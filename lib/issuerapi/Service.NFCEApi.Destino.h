#pragma once

#include <optional>
#include <string>

#include "platform/Platform.Owners.h"
#include "platform/Platform.SocketOwners.h"

// Why the client's credentials must not go through a connection with these ends; empty when they
// may. On this machine only sockets of `pConfiaveis` may hold its far end (a process of another
// account that took the issuer's port while the issuer was down would otherwise receive them); an
// end on another machine is not checked this way.
std::optional<std::string> RecusaDasCredenciais(const platform::TcpConnectionEnds& pPontas,
                                                const platform::TrustedUsers& pConfiaveis);

// The same decision from what the system told of the far end (nothing: it could not be asked).
std::optional<std::string> RecusaPelosDonos(const platform::TcpConnectionEnds& pPontas,
                                            const std::optional<platform::PeerSocketOwners>& pDonos,
                                            const platform::TrustedUsers& pConfiaveis);
