#include "platform/Platform.Sockets.h"

#include <sys/socket.h>

namespace platform {

// SO_REUSEADDR only: SO_REUSEPORT would let two programs share the port.
void ReuseAddressWithoutSharingPort(std::intptr_t socket) {
  const int sim = 1;
  ::setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
}

}  // namespace platform
