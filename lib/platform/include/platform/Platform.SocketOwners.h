#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.Owners.h"

namespace platform {

// The two ends of a TCP connection, as numeric addresses ("127.0.0.1", "::1") and ports.
struct TcpConnectionEnds {
  std::string localAddress;
  int localPort = 0;
  std::string peerAddress;
  int peerPort = 0;
};

// Who holds the far end of a TCP connection this process made, as this machine tells.
struct PeerSocketOwners {
  // False when no socket of this machine holds that end: it is another machine's, or gone.
  bool onThisMachine = false;
  // The account of the listening socket that took the connection and, where the system names it,
  // of the socket that holds the connection there; empty when the end is here but no account is
  // named.
  std::vector<UserId> accounts;
};

// Asks the system about that one connection and the listener behind its far end; empty when the
// system cannot be asked or an end is not a numeric IPv4 or IPv6 address.
std::optional<PeerSocketOwners> PeerSocketOwnersOf(const TcpConnectionEnds& ends);

}  // namespace platform
