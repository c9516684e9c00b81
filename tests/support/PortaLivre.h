#pragma once

#include <httplib.h>

// A TCP port of 127.0.0.1 that was free a moment ago (0 when none could be had). The server that
// took it never accepted anyone and is closed on return, so until someone takes the port a
// connection is refused at once. Built on the HTTP library's sockets, the same on every system.
inline int PortaLivre() {
  httplib::Server servidor;
  const int porta = servidor.bind_to_any_port("127.0.0.1");
  return porta > 0 ? porta : 0;
}
