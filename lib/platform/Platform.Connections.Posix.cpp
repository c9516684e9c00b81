/*
 * Waits on, reads from, writes to and names the ends of sockets, each passed as an integer that
 * holds a file descriptor. Both waits share one poll loop, and both address queries share one
 * decoder that is given getpeername or getsockname. Calls cut short by a signal are taken up again
 * here, so callers do not see EINTR from waiting, receiving or sending.
 */
#include "platform/Platform.Connections.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform {

namespace {

WaitOutcome WaitFor(std::intptr_t connection, short event, std::chrono::milliseconds limit) {
  pollfd espera{static_cast<int>(connection), event, 0};
  const auto fim = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Taken anew on each round, so signals do not lengthen the wait: 1000 ms interrupted after 300
    // polls again for about 700. Once the deadline has passed the value is held at 0, because poll
    // takes a negative one as no limit.
    const auto restante = std::chrono::duration_cast<std::chrono::milliseconds>(fim - std::chrono::steady_clock::now());
    const int pronto =
        ::poll(&espera, 1, static_cast<int>(std::max<std::chrono::milliseconds::rep>(restante.count(), 0)));
    // poll also wakes for errors nobody asked for, such as POLLERR or POLLNVAL; without an awaited
    // bit beside them the wait has failed.
    if (pronto > 0) return (espera.revents & event) != 0 ? WaitOutcome::Ready : WaitOutcome::Failed;
    if (pronto == 0) return WaitOutcome::TimedOut;
    if (errno != EINTR) return WaitOutcome::Failed;
  }
}

ConnectionEnd EndOf(std::intptr_t connection, int (*consulta)(int, sockaddr*, socklen_t*)) {
  sockaddr_storage endereco{};
  socklen_t tamanho = sizeof endereco;
  ConnectionEnd ponta;
  if (consulta(static_cast<int>(connection), reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0) return ponta;
  char texto[INET6_ADDRSTRLEN] = {};
  if (endereco.ss_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&endereco);
    ::inet_ntop(AF_INET, &v4->sin_addr, texto, sizeof texto);
    ponta.Port = ntohs(v4->sin_port);
  } else if (endereco.ss_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&endereco);
    ::inet_ntop(AF_INET6, &v6->sin6_addr, texto, sizeof texto);
    ponta.Port = ntohs(v6->sin6_port);
  }
  // An address family other than IPv4 and IPv6 leaves the text empty.
  ponta.Address = texto;
  return ponta;
}

}  // namespace

// A peer that hung up makes the connection readable (the next receive gives 0), so POLLHUP
// counts as ready for reading.
WaitOutcome WaitUntilReadable(std::intptr_t connection, std::chrono::milliseconds limit) {
  return WaitFor(connection, POLLIN | POLLHUP, limit);
}

WaitOutcome WaitUntilWritable(std::intptr_t connection, std::chrono::milliseconds limit) {
  return WaitFor(connection, POLLOUT, limit);
}

std::ptrdiff_t Receive(std::intptr_t connection, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t lidos = ::recv(static_cast<int>(connection), buffer, size, 0);
    if (lidos >= 0 || errno != EINTR) return lidos;
  }
}

std::ptrdiff_t Send(std::intptr_t connection, const char* data, std::size_t size) {
  for (;;) {
    // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE, which
    // would end the program. The count returned can be less than size.
    const ssize_t enviados = ::send(static_cast<int>(connection), data, size, MSG_NOSIGNAL);
    if (enviados >= 0 || errno != EINTR) return enviados;
  }
}

ConnectionEnd PeerEnd(std::intptr_t connection) { return EndOf(connection, ::getpeername); }
ConnectionEnd LocalEnd(std::intptr_t connection) { return EndOf(connection, ::getsockname); }

void EndSending(std::intptr_t connection) { ::shutdown(static_cast<int>(connection), SHUT_WR); }

// shutdown ends the connection even if a duplicate descriptor still refers to it; close alone
// gives up just this descriptor.
void CloseConnection(std::intptr_t connection) {
  ::shutdown(static_cast<int>(connection), SHUT_RDWR);
  ::close(static_cast<int>(connection));
}

}  // namespace platform
