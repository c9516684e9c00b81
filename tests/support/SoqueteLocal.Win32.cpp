#include <winsock2.h>
#include <ws2tcpip.h>

#include "SoqueteLocal.h"

// Every object starts Winsock for itself (the system counts the starts), so a test needs no
// set-up of its own before using one.
SoqueteLocal::SoqueteLocal() {
  WSADATA dados;
  if (WSAStartup(MAKEWORD(2, 2), &dados) != 0) return;
  const SOCKET soquete = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (soquete == INVALID_SOCKET) {
    WSACleanup();
    return;
  }
  soquete_ = static_cast<std::intptr_t>(soquete);
  // Handles are inherited only when a child is started asking for it; this one never should be.
  SetHandleInformation(reinterpret_cast<HANDLE>(soquete), HANDLE_FLAG_INHERIT, 0);
  sockaddr_in endereco{};
  endereco.sin_family = AF_INET;
  endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int tamanho = sizeof endereco;
  if (::bind(soquete, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) == 0 &&
      ::getsockname(soquete, reinterpret_cast<sockaddr*>(&endereco), &tamanho) == 0)
    porta_ = ntohs(endereco.sin_port);
}

SoqueteLocal::~SoqueteLocal() {
  if (soquete_ < 0) return;
  ::closesocket(static_cast<SOCKET>(soquete_));
  WSACleanup();
}

bool SoqueteLocal::EscutaSemAceitar() { return porta_ != 0 && ::listen(static_cast<SOCKET>(soquete_), 4) == 0; }

bool SoqueteLocal::ConectaA(int porta) {
  sockaddr_in endereco{};
  endereco.sin_family = AF_INET;
  endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  endereco.sin_port = htons(static_cast<u_short>(porta));
  return porta_ != 0 &&
         ::connect(static_cast<SOCKET>(soquete_), reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) == 0;
}
