/*
 * Binds a loopback TCP socket in the constructor and leaves porta_ at 0 on failure, which makes
 * the later listen and connect calls return false.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "SoqueteLocal.h"

SoqueteLocal::SoqueteLocal() {
  // SOCK_CLOEXEC closes the socket in a child at exec, so a started program does not hold the
  // port.
  const int soquete = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (soquete < 0) return;
  soquete_ = soquete;
  // The zeroed port lets bind choose a free one; getsockname then writes the choice back here.
  sockaddr_in endereco{};
  endereco.sin_family = AF_INET;
  endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t tamanho = sizeof endereco;
  if (::bind(soquete, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) == 0 &&
      ::getsockname(soquete, reinterpret_cast<sockaddr*>(&endereco), &tamanho) == 0)
    porta_ = ntohs(endereco.sin_port);
}

SoqueteLocal::~SoqueteLocal() {
  if (soquete_ >= 0) ::close(static_cast<int>(soquete_));
}

bool SoqueteLocal::EscutaSemAceitar() { return porta_ != 0 && ::listen(static_cast<int>(soquete_), 4) == 0; }

bool SoqueteLocal::ConectaA(int porta) {
  sockaddr_in endereco{};
  endereco.sin_family = AF_INET;
  endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  endereco.sin_port = htons(static_cast<std::uint16_t>(porta));
  return porta_ != 0 &&
         ::connect(static_cast<int>(soquete_), reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) == 0;
}
