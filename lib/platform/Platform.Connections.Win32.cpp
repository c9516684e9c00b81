/*
 * Does socket work through Winsock, with each connection passed as an integer that holds a SOCKET.
 * Both waits share one WSAPoll helper, and both address queries share one decoder that is given
 * getpeername or getsockname. Winsock must already be started in the process, since nothing here
 * calls WSAStartup.
 */
#include "platform/Platform.Connections.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>

namespace platform {
namespace {

SOCKET Socket(std::intptr_t connection) { return static_cast<SOCKET>(connection); }

WaitOutcome WaitFor(std::intptr_t connection, short event, std::chrono::milliseconds limit) {
  WSAPOLLFD espera{Socket(connection), event, 0};
  // WSAPoll takes an int and reads a negative one as no limit. So -5 becomes 0, a look without
  // waiting, and 3,000,000,000 becomes 2,147,483,647.
  const auto milissegundos = std::clamp<std::chrono::milliseconds::rep>(limit.count(), 0, INT_MAX);
  const int pronto = WSAPoll(&espera, 1, static_cast<INT>(milissegundos));
  if (pronto == 0) return WaitOutcome::TimedOut;
  if (pronto < 0) return WaitOutcome::Failed;
  // WSAPoll also wakes for errors nobody asked for; without an awaited bit beside them the wait
  // has failed.
  return (espera.revents & event) != 0 ? WaitOutcome::Ready : WaitOutcome::Failed;
}

ConnectionEnd EndOf(std::intptr_t connection, int(WSAAPI* consulta)(SOCKET, sockaddr*, int*)) {
  sockaddr_storage endereco{};
  int tamanho = sizeof endereco;
  ConnectionEnd ponta;
  // A failed query gives back the end as ConnectionEnd starts it, with no error raised.
  if (consulta(Socket(connection), reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0) return ponta;
  char texto[INET6_ADDRSTRLEN] = {};
  if (endereco.ss_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&endereco);
    inet_ntop(AF_INET, &v4->sin_addr, texto, sizeof texto);
    ponta.Port = ntohs(v4->sin_port);
  } else if (endereco.ss_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&endereco);
    inet_ntop(AF_INET6, &v6->sin6_addr, texto, sizeof texto);
    ponta.Port = ntohs(v6->sin6_port);
  }
  ponta.Address = texto;
  return ponta;
}

// Winsock lengths are int, so a larger size is cut to INT_MAX rather than turning negative in the
// cast. The caller then sees a short count, as in any partial transfer.
int Tamanho(std::size_t size) { return static_cast<int>(std::min<std::size_t>(size, INT_MAX)); }

}  // namespace

// A peer that hung up makes the connection readable (the next receive gives 0).
WaitOutcome WaitUntilReadable(std::intptr_t connection, std::chrono::milliseconds limit) {
  return WaitFor(connection, POLLRDNORM | POLLHUP, limit);
}

WaitOutcome WaitUntilWritable(std::intptr_t connection, std::chrono::milliseconds limit) {
  return WaitFor(connection, POLLWRNORM, limit);
}

std::ptrdiff_t Receive(std::intptr_t connection, char* buffer, std::size_t size) {
  const int lidos = ::recv(Socket(connection), buffer, Tamanho(size), 0);
  return lidos == SOCKET_ERROR ? -1 : lidos;
}

std::ptrdiff_t Send(std::intptr_t connection, const char* data, std::size_t size) {
  const int enviados = ::send(Socket(connection), data, Tamanho(size), 0);
  return enviados == SOCKET_ERROR ? -1 : enviados;
}

ConnectionEnd PeerEnd(std::intptr_t connection) { return EndOf(connection, ::getpeername); }
ConnectionEnd LocalEnd(std::intptr_t connection) { return EndOf(connection, ::getsockname); }

// Ends our sending alone: the peer reads to the end of the data, and we can still receive its
// answer.
void EndSending(std::intptr_t connection) { ::shutdown(Socket(connection), SD_SEND); }

void CloseConnection(std::intptr_t connection) {
  ::shutdown(Socket(connection), SD_BOTH);
  ::closesocket(Socket(connection));
}

}  // namespace platform
