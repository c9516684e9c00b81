#pragma once

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

// A TCP port of 127.0.0.1 that was free a moment ago (0 when none could be had). Its socket is
// closed without ever listening, so until someone takes the port a connection is refused at once.
inline int PortaLivre() {
#ifdef _WIN32
  // Winsock is started by whoever uses sockets first in the test; one more start is counted and
  // ended here.
  WSADATA dados;
  if (WSAStartup(MAKEWORD(2, 2), &dados) != 0) return 0;
  const SOCKET soquete = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (soquete == INVALID_SOCKET) {
    WSACleanup();
    return 0;
  }
  int tamanho = sizeof(sockaddr_in);
#else
  const int soquete = ::socket(AF_INET, SOCK_STREAM, 0);
  if (soquete < 0) return 0;
  socklen_t tamanho = sizeof(sockaddr_in);
#endif
  sockaddr_in endereco{};
  endereco.sin_family = AF_INET;
  endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int porta = 0;
  if (::bind(soquete, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) == 0 &&
      ::getsockname(soquete, reinterpret_cast<sockaddr*>(&endereco), &tamanho) == 0)
    porta = ntohs(endereco.sin_port);
#ifdef _WIN32
  ::closesocket(soquete);
  WSACleanup();
#else
  ::close(soquete);
#endif
  return porta;
}
