#pragma once

#include <httplib.h>

#include <string>

constexpr const char* kEnderecoLoopback = "127.0.0.1";

// Binds `servidor` to 127.0.0.1:`porta` (0: any free port) and gives the port opened, or -1 with
// errno set. A restart may take the port back from connections in TIME_WAIT, but a port on which
// another copy listens stays refused.
int AbrePortaLoopback(httplib::Server& servidor, int porta);

// Why the port could not be opened, from errno, for the log and standard error; `programa`
// names the copy that may already hold it.
std::string MotivoPortaFechada(int porta, const std::string& programa);
