/*
 * Spawns child processes, waits for them, kills them and reads their output. SpawnChild puts the
 * child at the head of a new process group, which lets KillChildGroup reach its descendants too.
 * ChildEnded only looks, while ReapChild collects the status and frees the pid, so a kill must
 * come before the reap. A caller that captures output through OutputPipe must close its own write
 * end after the spawn, or Read never sees the end.
 */
#include "platform/Platform.Commands.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {
namespace {

// Owns the file actions and attributes of one spawn.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

}  // namespace

SpawnResult SpawnChild(const std::vector<std::string>& argv, const SpawnOptions& options) {
  if (argv.empty() || argv.front().empty()) return {-1, ENOENT};
  std::vector<char*> arguments;
  for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);

  SpawnSetup setup;
  posix_spawn_file_actions_addopen(&setup.actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (options.output == ChildOutput::Discard) {
    posix_spawn_file_actions_addopen(&setup.actions_, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions_, STDOUT_FILENO, STDERR_FILENO);
  } else if (options.output == ChildOutput::ToDescriptor) {
    const int descriptor = static_cast<int>(options.descriptor);
    posix_spawn_file_actions_adddup2(&setup.actions_, descriptor, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions_, descriptor, STDERR_FILENO);
  }
  // Must follow the dup2 actions, which run in the order added: closing everything from 3 up first
  // would lose options.descriptor.
  posix_spawn_file_actions_addclosefrom_np(&setup.actions_, STDERR_FILENO + 1);
  // 0 makes the child's own pid its group id, which KillChildGroup relies on.
  posix_spawnattr_setpgroup(&setup.attributes_, 0);
  // The caller may block signals on its threads; the child starts with none blocked or ignored.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&setup.attributes_, &none);
  posix_spawnattr_setsigdefault(&setup.attributes_, &all);
  posix_spawnattr_setflags(&setup.attributes_, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = -1;
  const int error =
      posix_spawnp(&pid, arguments.front(), &setup.actions_, &setup.attributes_, arguments.data(), environ);
  if (error != 0) return {-1, error};
  return {pid, 0};
}

SpawnResult SpawnCommandLine(const std::string& commandLine, const SpawnOptions& options) {
  return SpawnChild({"/bin/sh", "-c", commandLine}, options);
}

bool ChildEnded(std::int64_t pid, bool block) {
  siginfo_t info{};
  // WNOWAIT leaves an ended child as a zombie, so its pid cannot be reused before ReapChild.
  const int flags = WEXITED | WNOWAIT | (block ? 0 : WNOHANG);
  for (;;) {
    // With WNOHANG and a child still running, waitid succeeds but si_pid stays 0, which gives
    // false.
    if (waitid(P_PID, static_cast<id_t>(pid), &info, flags) == 0) return info.si_pid == pid;
    if (errno != EINTR) return true;  // not our child (any more): nothing left to wait for
  }
}

int ReapChild(std::int64_t pid) {
  int status = 0;
  while (waitpid(static_cast<pid_t>(pid), &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // An exit with code 3 gives 3; death by SIGKILL gives -9.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

void KillChildGroup(std::int64_t pid) {
  // A pid of 0 would signal the caller's own group.
  if (pid <= 0) return;
  if (kill(static_cast<pid_t>(-pid), SIGKILL) != 0)
    kill(static_cast<pid_t>(pid), SIGKILL);  // the child may have left its group
}

OutputPipe::OutputPipe() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  read_ = ends[0];
  write_ = ends[1];
}

OutputPipe::~OutputPipe() {
  if (read_ >= 0) close(static_cast<int>(read_));
  CloseWriteEnd();
}

void OutputPipe::CloseWriteEnd() {
  if (write_ >= 0) close(static_cast<int>(write_));
  // Lets the destructor call this again without closing a number that may by then belong to
  // another file.
  write_ = -1;
}

std::string OutputPipe::Read(std::size_t maximum, int waitMilliseconds, bool& closed) {
  pollfd waiting{static_cast<int>(read_), POLLIN, 0};
  int ready;
  do {
    ready = poll(&waiting, 1, waitMilliseconds);
  } while (ready < 0 && errno == EINTR);
  // A timeout returns empty text with closed untouched; only the end of the output or a read error
  // sets it, so the caller must test closed to tell them apart.
  if (ready <= 0) return {};
  std::string data(maximum, '\0');
  ssize_t got;
  do {
    got = read(static_cast<int>(read_), data.data(), maximum);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) {
    closed = true;
    return {};
  }
  data.resize(static_cast<std::size_t>(got));
  return data;
}

}  // namespace platform
