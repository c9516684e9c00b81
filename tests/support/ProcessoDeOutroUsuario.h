#pragma once

#include <arpa/inet.h>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <netinet/in.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <grp.h>
#include <utility>

// A child process of the unprivileged account "nobody", as a local attacker would run it: it
// either listens on a loopback port that the system chooses, counting what it receives, or just
// runs under a name of ours. Only root can start one (tests skip with a message elsewhere); the
// child ends itself after a minute and is killed and reaped when the object goes away.
class ProcessoDeOutroUsuario {
 public:
  static constexpr std::uint32_t kNobody = 65534;

  static bool Possivel() { return geteuid() == 0; }

  // Listens on 127.0.0.1 (or "::1"); Porta() is 0 when the child could not.
  static ProcessoDeOutroUsuario Escutando(const std::string& endereco = "127.0.0.1") {
    return ProcessoDeOutroUsuario(endereco, {});
  }

  // Runs under `nome` (at most 15 characters, what the kernel keeps) and does nothing else.
  static ProcessoDeOutroUsuario ComNome(const std::string& nome) { return ProcessoDeOutroUsuario({}, nome); }

  ProcessoDeOutroUsuario(ProcessoDeOutroUsuario&& outro) noexcept
      : vPid(std::exchange(outro.vPid, -1)), vPorta(outro.vPorta), vLeitura(std::exchange(outro.vLeitura, -1)) {}
  ProcessoDeOutroUsuario& operator=(ProcessoDeOutroUsuario&&) = delete;

  ~ProcessoDeOutroUsuario() {
    Encerra();
    if (vLeitura >= 0) close(vLeitura);
  }

  pid_t Pid() const { return vPid; }
  int Porta() const { return vPorta; }
  // False when the child could not become "nobody" or do what it was asked.
  bool Pronto() const { return vPid > 0 && vPronto; }

  // Ends the listener and gives the number of bytes every connection to it delivered.
  std::size_t BytesRecebidos() {
    Encerra();
    std::size_t total = 0;
    std::uint32_t parte = 0;
    while (read(vLeitura, &parte, sizeof parte) == static_cast<ssize_t>(sizeof parte)) total += parte;
    return total;
  }

 private:
  ProcessoDeOutroUsuario(const std::string& endereco, const std::string& nome) {
    int canal[2];
    if (pipe2(canal, O_CLOEXEC) != 0) return;
    vPid = fork();
    if (vPid == 0) {
      close(canal[0]);
      Filho(canal[1], endereco, nome);
    }
    close(canal[1]);
    vLeitura = canal[0];
    if (vPid < 0) return;
    // The child first reports that it is ready: the port it listens on, or 0 for a named process.
    std::int32_t porta = -1;
    vPronto = read(vLeitura, &porta, sizeof porta) == static_cast<ssize_t>(sizeof porta) && porta >= 0;
    vPorta = vPronto ? porta : 0;
  }

  // Only calls that are safe after a fork of a threaded process.
  [[noreturn]] static void Filho(int saida, const std::string& endereco, const std::string& nome) {
    alarm(60);
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(1);
    if (!nome.empty()) {
      prctl(PR_SET_NAME, nome.c_str());
      const std::int32_t pronto = 0;
      if (write(saida, &pronto, sizeof pronto) < 0) _exit(1);
      for (;;) pause();
    }
    const int servidor = Escuta(endereco, saida);
    if (servidor < 0) _exit(1);
    for (;;) {
      const int conexao = accept(servidor, nullptr, nullptr);
      if (conexao < 0) continue;
      char dados[4096];
      ssize_t lidos;
      while ((lidos = read(conexao, dados, sizeof dados)) > 0) {
        const auto parte = static_cast<std::uint32_t>(lidos);
        if (write(saida, &parte, sizeof parte) < 0) _exit(1);
      }
      close(conexao);
    }
  }

  // Creates the listening socket (after the switch of account, so that it belongs to "nobody") and
  // reports its port.
  static int Escuta(const std::string& endereco, int saida) {
    const bool v6 = endereco.find(':') != std::string::npos;
    const int servidor = socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
    if (servidor < 0) return -1;
    sockaddr_storage local{};
    socklen_t tamanho;
    if (v6) {
      auto* a = reinterpret_cast<sockaddr_in6*>(&local);
      a->sin6_family = AF_INET6;
      if (inet_pton(AF_INET6, endereco.c_str(), &a->sin6_addr) != 1) return -1;
      tamanho = sizeof(sockaddr_in6);
    } else {
      auto* a = reinterpret_cast<sockaddr_in*>(&local);
      a->sin_family = AF_INET;
      if (inet_pton(AF_INET, endereco.c_str(), &a->sin_addr) != 1) return -1;
      tamanho = sizeof(sockaddr_in);
    }
    if (bind(servidor, reinterpret_cast<sockaddr*>(&local), tamanho) != 0 || listen(servidor, 8) != 0) return -1;
    if (getsockname(servidor, reinterpret_cast<sockaddr*>(&local), &tamanho) != 0) return -1;
    const std::int32_t porta = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&local)->sin6_port
                                        : reinterpret_cast<sockaddr_in*>(&local)->sin_port);
    return write(saida, &porta, sizeof porta) == static_cast<ssize_t>(sizeof porta) ? servidor : -1;
  }

  void Encerra() {
    if (vPid <= 0) return;
    kill(vPid, SIGKILL);
    waitpid(vPid, nullptr, 0);
    vPid = -1;
  }

  pid_t vPid = -1;
  int vPorta = 0;
  int vLeitura = -1;
  bool vPronto = false;
};
