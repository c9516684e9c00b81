#include "platform/Platform.Shell.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

void RedirectStandardStreams() {
  const int devNull = open("/dev/null", O_RDWR);
  if (devNull < 0) return;
  dup2(devNull, STDIN_FILENO);
  dup2(devNull, STDOUT_FILENO);
  dup2(devNull, STDERR_FILENO);
  if (devNull > STDERR_FILENO) close(devNull);
}

// Nothing of ours reaches the started program but its three standard streams: every other
// descriptor is marked close-on-exec, our error pipe included, which exec then closes.
// Only async-signal-safe calls, as this runs between fork and exec.
void CloseInheritedDescriptorsOnExec() {
  if (close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
  // Kernels before 5.11: every possible descriptor, one by one.
  const long last = sysconf(_SC_OPEN_MAX);
  for (long fd = STDERR_FILENO + 1; fd < (last > 0 ? last : 65536); ++fd) fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
}

ssize_t ReadFully(int fd, void* buffer, std::size_t size) {
  ssize_t got;
  do {
    got = read(fd, buffer, size);
  } while (got < 0 && errno == EINTR);
  return got;
}

}  // namespace

// Double fork: the intermediate child exits at once and is reaped here, so the grandchild is
// adopted by init and never becomes our zombie. A close-on-exec pipe carries an exec failure back.
StartResult StartProgramDetached(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  int errorPipe[2];
  if (pipe2(errorPipe, O_CLOEXEC) != 0) return {false, std::strerror(errno)};

  const pid_t child = fork();
  if (child < 0) {
    const int error = errno;
    close(errorPipe[0]);
    close(errorPipe[1]);
    return {false, std::strerror(error)};
  }
  if (child == 0) {
    close(errorPipe[0]);
    setsid();
    const pid_t grandchild = fork();
    if (grandchild != 0) _exit(grandchild < 0 ? 127 : 0);
    RedirectStandardStreams();
    CloseInheritedDescriptorsOnExec();
    execv(program.c_str(), argv.data());
    const int error = errno;
    (void)!write(errorPipe[1], &error, sizeof error);
    _exit(127);
  }

  close(errorPipe[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int execError = 0;
  const auto got = ReadFully(errorPipe[0], &execError, sizeof execError);
  close(errorPipe[0]);
  if (got == static_cast<ssize_t>(sizeof execError)) return {false, program + ": " + std::strerror(execError)};
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {false, program + ": could not create the process"};
  return {true, {}};
}

StartResult OpenWithDefaultHandler(const std::string& documentOrUrl) {
  for (const char* folder : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
    const std::string opener = std::string(folder) + "xdg-open";
    if (access(opener.c_str(), X_OK) == 0) return StartProgramDetached(opener, {documentOrUrl});
  }
  return {false, "xdg-open not found"};
}

}  // namespace platform
