#pragma once

#include <arpa/inet.h>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <ctime>
#include <sys/time.h>
#include <netinet/in.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <grp.h>
#include <utility>

// A child process of the unprivileged account "nobody", as a local attacker would run it: it
// either listens on a loopback port that the system chooses, counting what it receives (all the
// time, or switching the listener on and off), or just runs under a name of ours. Only root can
// start one (tests skip with a message elsewhere); the child ends itself after a minute and is
// killed and reaped when the object goes away.
class ProcessoDeOutroUsuario {
 public:
  static constexpr std::uint32_t kNobody = 65534;

  static bool Possivel() { return geteuid() == 0; }

  // Listens on 127.0.0.1 (or "::1"); Porta() is 0 when the child could not.
  static ProcessoDeOutroUsuario Escutando(const std::string& endereco = "127.0.0.1") {
    return ProcessoDeOutroUsuario(endereco, {}, false);
  }

  // Listens on a port of 127.0.0.1 (or "::1") by turns of about 100 microseconds, closing it for as
  // long in between, so a client that looks at the port and then connects may find another
  // listener than the one it saw.
  static ProcessoDeOutroUsuario Alternando(const std::string& endereco = "127.0.0.1") {
    return ProcessoDeOutroUsuario(endereco, {}, true);
  }

  // Runs under `nome` (at most 15 characters, what the kernel keeps) and does nothing else.
  static ProcessoDeOutroUsuario ComNome(const std::string& nome) { return ProcessoDeOutroUsuario({}, nome, false); }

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
    Recolhe();
    return vBytes;
  }

  // Ends the listener and gives the number of connections it accepted.
  std::size_t ConexoesAceitas() {
    Recolhe();
    return vConexoes;
  }

 private:
  ProcessoDeOutroUsuario(const std::string& endereco, const std::string& nome, bool alternando) {
    int canal[2];
    if (pipe2(canal, O_CLOEXEC) != 0) return;
    vPid = fork();
    if (vPid == 0) {
      close(canal[0]);
      Filho(canal[1], endereco, nome, alternando);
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
  [[noreturn]] static void Filho(int saida, const std::string& endereco, const std::string& nome, bool alternando) {
    alarm(60);
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(1);
    if (!nome.empty()) {
      prctl(PR_SET_NAME, nome.c_str());
      const std::int32_t pronto = 0;
      if (write(saida, &pronto, sizeof pronto) < 0) _exit(1);
      for (;;) pause();
    }
    int porta = 0;
    int servidor = Escuta(endereco, porta);
    const std::int32_t escolhida = porta;
    if (servidor < 0 || write(saida, &escolhida, sizeof escolhida) != static_cast<ssize_t>(sizeof escolhida)) _exit(1);
    if (!alternando) {
      for (;;) Recebe(accept(servidor, nullptr, nullptr), saida, false);
    }
    constexpr timespec kTurno{0, 100000};
    for (;;) {
      pollfd chegada{servidor, POLLIN, 0};
      while (servidor >= 0 && ppoll(&chegada, 1, &kTurno, nullptr) > 0)
        Recebe(accept(servidor, nullptr, nullptr), saida, true);
      if (servidor >= 0) close(servidor);
      nanosleep(&kTurno, nullptr);
      servidor = Escuta(endereco, porta);  // fails now and then, while a connection of the port is closing
    }
  }

  // Reads what one accepted connection delivers, reporting the connection (a count of 0) and then
  // each piece's size. With `breve`, a client that waits for an answer is left after a tenth of a
  // second, so the listener soon takes its turns again.
  static void Recebe(int conexao, int saida, bool breve) {
    if (conexao < 0) return;
    const std::uint32_t aceita = 0;
    if (write(saida, &aceita, sizeof aceita) < 0) _exit(1);
    const timeval limite{0, 100000};
    if (breve) setsockopt(conexao, SOL_SOCKET, SO_RCVTIMEO, &limite, sizeof limite);
    char dados[4096];
    ssize_t lidos;
    while ((lidos = read(conexao, dados, sizeof dados)) > 0) {
      const auto parte = static_cast<std::uint32_t>(lidos);
      if (write(saida, &parte, sizeof parte) < 0) _exit(1);
    }
    close(conexao);
  }

  // Creates the listening socket (after the switch of account, so that it belongs to "nobody") on
  // `porta`, or on a port the system chooses when it is 0, and sets `porta` to it.
  static int Escuta(const std::string& endereco, int& porta) {
    const bool v6 = endereco.find(':') != std::string::npos;
    sockaddr_storage local{};
    socklen_t tamanho;
    if (v6) {
      auto* a = reinterpret_cast<sockaddr_in6*>(&local);
      a->sin6_family = AF_INET6;
      a->sin6_port = htons(static_cast<std::uint16_t>(porta));
      if (inet_pton(AF_INET6, endereco.c_str(), &a->sin6_addr) != 1) return -1;
      tamanho = sizeof(sockaddr_in6);
    } else {
      auto* a = reinterpret_cast<sockaddr_in*>(&local);
      a->sin_family = AF_INET;
      a->sin_port = htons(static_cast<std::uint16_t>(porta));
      if (inet_pton(AF_INET, endereco.c_str(), &a->sin_addr) != 1) return -1;
      tamanho = sizeof(sockaddr_in);
    }
    const int servidor = socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (servidor < 0) return -1;
    const int sim = 1;
    if (setsockopt(servidor, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim) != 0 ||
        bind(servidor, reinterpret_cast<sockaddr*>(&local), tamanho) != 0 || listen(servidor, 8) != 0 ||
        getsockname(servidor, reinterpret_cast<sockaddr*>(&local), &tamanho) != 0) {
      close(servidor);
      return -1;
    }
    porta = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&local)->sin6_port
                     : reinterpret_cast<sockaddr_in*>(&local)->sin_port);
    return servidor;
  }

  // Drains what the child reported, once it has ended.
  void Recolhe() {
    Encerra();
    std::uint32_t parte = 0;
    while (read(vLeitura, &parte, sizeof parte) == static_cast<ssize_t>(sizeof parte)) {
      if (parte == 0)
        ++vConexoes;
      else
        vBytes += parte;
    }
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
  std::size_t vBytes = 0;
  std::size_t vConexoes = 0;
};
