#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A TCP port of 127.0.0.1 that was free a moment ago (0 when none could be had). Its socket is
// closed without ever listening, so until someone takes the port a connection is refused at once.
inline int PortaLivre() {
  const int soquete = ::socket(AF_INET, SOCK_STREAM, 0);
  if (soquete < 0) return 0;
  sockaddr_in endereco{};
  endereco.sin_family = AF_INET;
  endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t tamanho = sizeof endereco;
  int porta = 0;
  if (::bind(soquete, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) == 0 &&
      ::getsockname(soquete, reinterpret_cast<sockaddr*>(&endereco), &tamanho) == 0)
    porta = ntohs(endereco.sin_port);
  ::close(soquete);
  return porta;
}
