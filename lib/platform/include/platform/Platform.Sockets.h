#pragma once

#include <cstdint>

namespace platform {

// Lets a listening socket take its port back from connections of a previous run still closing,
// while a port on which another program listens stays refused. Call before binding.
void ReuseAddressWithoutSharingPort(std::intptr_t socket);

// Closes a socket opened by a library (which did not ask for it) when this process starts a program.
void CloseOnExec(std::intptr_t socket);

}  // namespace platform
