/*
 * Opens a listening port on the loopback address and words the reason when that fails. The cause
 * travels in errno, so MotivoPortaFechada must be called before anything else can change it.
 */
#include "Ferramenta.Porta.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/Platform.Sockets.h"

namespace {

// The library's default would let two copies share the port.
void ReusaEnderecoSemCompartilharPorta(socket_t soquete) {
  platform::ReuseAddressWithoutSharingPort(static_cast<std::intptr_t>(soquete));
}

}  // namespace

int AbrePortaLoopback(httplib::Server& servidor, int porta) {
  // Must come before binding, because the options are applied when the socket is created.
  servidor.set_socket_options(ReusaEnderecoSemCompartilharPorta);
  if (porta == 0) return servidor.bind_to_any_port(kEnderecoLoopback);
  return servidor.bind_to_port(kEnderecoLoopback, porta) ? porta : -1;
}

std::string MotivoPortaFechada(int porta, const std::string& programa) {
  // Copied first, since building the message may itself change errno.
  const int erro = errno;
  return "Não foi possível escutar em " + std::string(kEnderecoLoopback) + ":" + std::to_string(porta) + ": " +
         (erro == EADDRINUSE ? "a porta está em uso (outra cópia do " + programa + " já está rodando?)"
                             : std::string(std::strerror(erro))) +
         ".";
}
