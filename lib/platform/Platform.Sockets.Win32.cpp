#include "platform/Platform.Sockets.h"

#include <winsock2.h>

namespace platform {

// SO_REUSEADDR on Windows would let another program bind the same port over ours; exclusive use
// refuses that, and a port whose earlier connections are still closing can be bound anyway.
void ReuseAddressWithoutSharingPort(std::intptr_t socket) {
  const BOOL sim = TRUE;
  ::setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&sim),
               sizeof sim);
}

void CloseOnExec(std::intptr_t socket) {
  SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
}

}  // namespace platform
