#pragma once

// The system's socket names (sockaddr, inet_pton, getaddrinfo...) for the portable sources of the
// platform layer; Windows has the same names in its own headers (win32/).

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
