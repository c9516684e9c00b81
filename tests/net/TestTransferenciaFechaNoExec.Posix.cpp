// The process's descriptors are listed in /proc and their close-on-exec flag read with fcntl;
// Windows hands a program only the handles chosen for it.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <filesystem>

#include "ServidorDeCorpos.h"
#include "net/Net.Conexoes.h"
#include "net/Net.Destino.h"
#include "net/Net.Transferencia.h"
#include "platform/Platform.Paths.h"

namespace {

// The port at the far end of a socket, or 0 when it is not a connected IPv4 socket.
int PortaRemota(int pDescritor) {
  sockaddr_in endereco{};
  socklen_t tamanho = sizeof(endereco);
  if (getpeername(pDescritor, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0) return 0;
  return endereco.sin_family == AF_INET ? ntohs(endereco.sin_port) : 0;
}

// While the body arrives, finds the transfer's own connection to the server among the process's
// descriptors and notes whether it is closed on exec.
class CorpoQueInspecionaSockets : public IDestinoCorpo {
 public:
  explicit CorpoQueInspecionaSockets(int pPortaServidor) : vPortaServidor(pPortaServidor) {}
  bool Recebe(std::string_view) override {
    for (const auto& entrada : std::filesystem::directory_iterator("/proc/self/fd")) {
      const int descritor = std::stoi(platform::Utf8FromPath(entrada.path().filename()));
      if (PortaRemota(descritor) != vPortaServidor) continue;
      ++ConexoesVistas;
      if ((fcntl(descritor, F_GETFD) & FD_CLOEXEC) == 0) ++SemFecharNoExec;
    }
    return true;
  }
  int ConexoesVistas = 0;
  int SemFecharNoExec = 0;

 private:
  int vPortaServidor;
};

// A program started while a connection is open, or kept for reuse, must not inherit it.
TEST(TransferenciaHttpTest, ItsConnectionIsClosedOnExec) {
  ServidorDeCorpos servidor;
  for (const bool reutiliza : {false, true}) {
    TConjuntoConexoes conexoes;
    TTransferenciaHttp transferencia(reutiliza ? &conexoes : nullptr);
    transferencia.DefineEndereco(servidor.Endereco("/status?codigo=200&corpo=ok"));
    CorpoQueInspecionaSockets corpo(servidor.Porta());
    ASSERT_TRUE(transferencia.Executa(corpo).Concluida());
    EXPECT_EQ(corpo.ConexoesVistas, 1) << "reutiliza=" << reutiliza;
    EXPECT_EQ(corpo.SemFecharNoExec, 0) << "reutiliza=" << reutiliza;
  }
}

}  // namespace
