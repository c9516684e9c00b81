#pragma once

// The system's socket names (sockaddr, inet_pton, getaddrinfo...) for the portable sources of the
// platform layer; POSIX has the same names in its own headers (posix/).

#include <winsock2.h>
#include <ws2tcpip.h>
