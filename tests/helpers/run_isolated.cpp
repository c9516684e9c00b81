// Runs a test program in a process and network view of its own: a new PID namespace with its own
// /proc, and a network namespace holding only a loopback interface. Processes counted by name, ports
// taken on 127.0.0.1 and programs left behind by a test then belong to that test alone, so tests
// that start and count the stand-in issuer and Oriel can run side by side.
//
//   run_isolated PROGRAM [ARGUMENT...]   exits with the program's code (128 + signal when killed)
//   run_isolated --probe                 exits 0 when this machine grants the namespaces
//
// Inside, this program is the namespace's first process: it reaps every orphan (an issuer started
// detached by Oriel ends up there) and, when the test ends, the kernel ends whatever is left.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kFalhaDoIsolamento = 125;  // as env(1) and unshare(1) report their own failures

bool Falha(const char* passo) {
  std::fprintf(stderr, "run_isolated: %s: %s\n", passo, std::strerror(errno));
  return false;
}

// The namespace's loopback starts down.
bool LigaLoopback() {
  const int soquete = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (soquete < 0) return Falha("socket");
  ifreq interface {};
  std::strncpy(interface.ifr_name, "lo", IFNAMSIZ - 1);
  bool ligado = ioctl(soquete, SIOCGIFFLAGS, &interface) == 0;
  if (ligado) {
    interface.ifr_flags = static_cast<short>(interface.ifr_flags | IFF_UP | IFF_RUNNING);
    ligado = ioctl(soquete, SIOCSIFFLAGS, &interface) == 0;
  }
  if (!ligado) Falha("bringing up lo");
  close(soquete);
  return ligado;
}

// Without the right to make namespaces as it is, an unprivileged user makes them inside a user
// namespace of its own, keeping its own user and group ids there.
bool EntraEmNamespaces() {
  constexpr int kNamespaces = CLONE_NEWPID | CLONE_NEWNET | CLONE_NEWNS;
  if (unshare(kNamespaces) == 0) return true;
  if (errno != EPERM) return Falha("unshare");
  const uid_t usuario = geteuid();
  const gid_t grupo = getegid();
  if (unshare(kNamespaces | CLONE_NEWUSER) != 0) return Falha("unshare");
  const auto grava = [](const char* arquivo, const std::string_view texto) {
    const int descritor = open(arquivo, O_WRONLY | O_CLOEXEC);
    const bool gravou =
        descritor >= 0 && write(descritor, texto.data(), texto.size()) == static_cast<ssize_t>(texto.size());
    if (descritor >= 0) close(descritor);
    return gravou || Falha(arquivo);
  };
  char mapa[64];
  std::snprintf(mapa, sizeof mapa, "%u %u 1\n", usuario, usuario);
  if (!grava("/proc/self/uid_map", mapa) || !grava("/proc/self/setgroups", "deny")) return false;
  std::snprintf(mapa, sizeof mapa, "%u %u 1\n", grupo, grupo);
  return grava("/proc/self/gid_map", mapa);
}

// The exit code a shell would give for `estado`.
int CodigoDe(int estado) { return WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado); }

// The namespace's first process: mounts its /proc, brings up its loopback, runs the program and
// reaps every child until the program ends.
[[noreturn]] void PrimeiroProcesso(char** programa) {
  // Ends with the launcher, whom the test runner may kill at its time limit; the kernel then ends
  // everything else in the namespace.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0) {
    Falha("mounting /proc");
    _exit(kFalhaDoIsolamento);
  }
  if (!LigaLoopback()) _exit(kFalhaDoIsolamento);
  if (!programa[0]) _exit(0);  // the probe

  const pid_t teste = fork();
  if (teste < 0) {
    Falha("fork");
    _exit(kFalhaDoIsolamento);
  }
  if (teste == 0) {
    execvp(programa[0], programa);
    Falha(programa[0]);
    _exit(127);
  }
  for (;;) {
    int estado = 0;
    const pid_t terminou = waitpid(-1, &estado, 0);
    if (terminou == teste) _exit(CodigoDe(estado));
    if (terminou < 0 && errno != EINTR) _exit(kFalhaDoIsolamento);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool sonda = argc == 2 && std::string_view(argv[1]) == "--probe";
  if (argc < 2) {
    std::fprintf(stderr, "usage: run_isolated PROGRAM [ARGUMENT...] | run_isolated --probe\n");
    return 2;
  }
  if (!EntraEmNamespaces()) return kFalhaDoIsolamento;
  // Mounts made inside stay inside, whatever the propagation of the machine's root.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    Falha("making / private");
    return kFalhaDoIsolamento;
  }
  const pid_t primeiro = fork();
  if (primeiro < 0) {
    Falha("fork");
    return kFalhaDoIsolamento;
  }
  if (primeiro == 0) PrimeiroProcesso(sonda ? argv + 2 : argv + 1);
  int estado = 0;
  while (waitpid(primeiro, &estado, 0) < 0) {
    if (errno != EINTR) {
      Falha("waitpid");
      return kFalhaDoIsolamento;
    }
  }
  return CodigoDe(estado);
}
