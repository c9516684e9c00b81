#include "platform/Platform.Sockets.h"

#include <fcntl.h>
#include <sys/socket.h>

namespace platform {

// SO_REUSEADDR only: SO_REUSEPORT would let two programs share the port.
void ReuseAddressWithoutSharingPort(std::intptr_t socket) {
  const int sim = 1;
  ::setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
}

void CloseOnExec(std::intptr_t socket) {
  const int descritor = static_cast<int>(socket);
  const int sinais = ::fcntl(descritor, F_GETFD);
  if (sinais >= 0) ::fcntl(descritor, F_SETFD, sinais | FD_CLOEXEC);
}

}  // namespace platform
