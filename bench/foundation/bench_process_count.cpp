// Counting the processes of one name: our snapshot walk against `pgrep -c -x`, run side by side
// the same number of times; printed as the ratio of their times (above 1: ours is faster).
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "foundation/Util.Funcoes.h"

extern char** environ;

namespace {

constexpr int kRounds = 200;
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

template <class F>
double Seconds(F f) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRounds; ++i) f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  if (Pgrep() < 0) {
    std::printf("pgrep is not available; nothing to compare\n");
    return 1;
  }
  int sink = 0;
  const double ours = Seconds([&] { sink += TFuncoes::get().QuantidaProcessoRodando(kName); });
  const double pgrep = Seconds([] { Pgrep(); });
  std::printf("QuantidaProcessoRodando: %.1f us/call, pgrep -c -x: %.1f us/call, ratio pgrep/ours %.2f (count %d)\n",
              ours / kRounds * 1e6, pgrep / kRounds * 1e6, pgrep / ours, sink / kRounds);
}
