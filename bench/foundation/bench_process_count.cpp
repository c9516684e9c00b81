// Counting the processes of one name. Ours against two peers, run side by side the same number of
// times after the same warm-up, in several rounds whose order alternates:
//  - a minimal walk of /proc/PID/comm in this process (the same work without a process start);
//  - `pgrep -c -x`, which a user would run instead, its process start included.
// Printed as the median ratio of the rounds with its spread (peer / ours: above 1, ours is faster).
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "Rodadas.h"
#include "foundation/Util.Funcoes.Processos.h"

extern char** environ;

namespace {

constexpr int kCallsPerRound = 200;
constexpr int kRounds = 7;
constexpr int kWarmUp = 20;
constexpr const char* kName = "fiscald.exe";

int Pgrep() {
  char* argv[] = {const_cast<char*>("pgrep"), const_cast<char*>("-c"), const_cast<char*>("-x"),
                  const_cast<char*>(kName), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  const int spawned = posix_spawnp(&pid, "pgrep", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The least a program can do: every /proc/PID/comm read and compared, nothing else.
int PlainCommWalk() {
  DIR* proc = opendir("/proc");
  if (!proc) return 0;
  int count = 0;
  const std::size_t nameLength = std::strlen(kName);
  while (const dirent* entry = readdir(proc)) {
    if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0]))) continue;
    char path[300];
    std::snprintf(path, sizeof path, "/proc/%s/comm", entry->d_name);
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    char comm[64];
    const auto got = read(fd, comm, sizeof comm);
    close(fd);
    if (got <= 0) continue;
    const std::size_t length = static_cast<std::size_t>(got) - (comm[got - 1] == '\n' ? 1 : 0);
    if (length == nameLength && strncasecmp(comm, kName, length) == 0) ++count;
  }
  closedir(proc);
  return count;
}

int Ours() { return TFuncoesProcessos().QuantidaProcessoRodando(kName); }

template <class F>
double MicrosecondsPerCall(F f, int calls) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) f();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / calls;
}

}  // namespace

int main() {
  if (Pgrep() < 0) {
    std::printf("pgrep is not available; nothing to compare\n");
    return 1;
  }
  MicrosecondsPerCall(Ours, kWarmUp);
  MicrosecondsPerCall(PlainCommWalk, kWarmUp);
  MicrosecondsPerCall(Pgrep, kWarmUp);
  Rodadas ours, walk, pgrep, walkRatio, pgrepRatio;
  for (int round = 0; round < kRounds; ++round) {
    double o, w, p;
    if (round % 2 == 0) {
      o = MicrosecondsPerCall(Ours, kCallsPerRound);
      w = MicrosecondsPerCall(PlainCommWalk, kCallsPerRound);
      p = MicrosecondsPerCall(Pgrep, kCallsPerRound);
    } else {
      p = MicrosecondsPerCall(Pgrep, kCallsPerRound);
      w = MicrosecondsPerCall(PlainCommWalk, kCallsPerRound);
      o = MicrosecondsPerCall(Ours, kCallsPerRound);
    }
    ours.Acrescenta(o);
    walk.Acrescenta(w);
    pgrep.Acrescenta(p);
    walkRatio.Acrescenta(w / o);
    pgrepRatio.Acrescenta(p / o);
  }
  std::printf("%d calls per round, %d rounds; median (lowest-highest); counted %d\n", kCallsPerRound, kRounds, Ours());
  std::printf("us/call: QuantidaProcessoRodando %.1f, plain /proc/PID/comm walk %.1f, pgrep -c -x %.1f\n",
              ours.Mediana(), walk.Mediana(), pgrep.Mediana());
  std::printf("ratio without a process start, plain walk/ours: ");
  walkRatio.Imprime();
  std::printf("\nratio with pgrep's process start, pgrep/ours: ");
  pgrepRatio.Imprime();
  std::printf("\n");
}
