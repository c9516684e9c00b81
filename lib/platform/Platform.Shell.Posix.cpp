#include "platform/Platform.Shell.h"

#include "Platform.Shell.Detached.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/stat.h>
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
  for (long fd = STDERR_FILENO + 1; fd < (last > 0 ? last : 65536); ++fd)
    fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
}

// What the two children report through the pipe; each message is written whole in one call.
struct Report {
  enum Kind : int { kStartedPid, kExecError } kind;
  int value;
};

void SendReport(int fd, Report::Kind kind, int value) {
  const Report report{kind, value};
  (void)!write(fd, &report, sizeof report);
}

bool FolderOfExists(const std::string& program) {
  const auto slash = program.rfind('/');
  if (slash == std::string::npos) return true;
  struct stat info;
  return stat(slash == 0 ? "/" : program.substr(0, slash).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

StartResult FailedStart(const std::string& program, int error) {
  return {false, program + ": " + std::strerror(error), ShellResultForError(error, FolderOfExists(program)), 0};
}

// Double fork: the intermediate child exits at once and is reaped here, so the grandchild is
// adopted by init and never becomes our zombie. A close-on-exec pipe carries the grandchild's id
// and an exec failure back.
StartResult StartDetachedWith(const std::string& program, const std::function<void()>& exec) {
  int errorPipe[2];
  if (pipe2(errorPipe, O_CLOEXEC) != 0) return FailedStart(program, errno);

  const pid_t child = fork();
  if (child < 0) {
    const int error = errno;
    close(errorPipe[0]);
    close(errorPipe[1]);
    return FailedStart(program, error);
  }
  if (child == 0) {
    close(errorPipe[0]);
    setsid();
    const pid_t grandchild = fork();
    if (grandchild < 0) {
      SendReport(errorPipe[1], Report::kExecError, errno);
      _exit(127);
    }
    if (grandchild > 0) {
      SendReport(errorPipe[1], Report::kStartedPid, grandchild);
      _exit(0);
    }
    RedirectStandardStreams();
    CloseInheritedDescriptorsOnExec();
    exec();
    SendReport(errorPipe[1], Report::kExecError, errno);
    _exit(127);
  }

  close(errorPipe[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
  pid_t started = 0;
  int execError = 0;
  Report report;
  for (;;) {
    const auto got = read(errorPipe[0], &report, sizeof report);
    if (got < 0 && errno == EINTR) continue;
    if (got != static_cast<ssize_t>(sizeof report)) break;
    if (report.kind == Report::kStartedPid) started = report.value;
    if (report.kind == Report::kExecError) execError = report.value;
  }
  close(errorPipe[0]);
  if (execError != 0) return FailedStart(program, execError);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || started <= 0) return FailedStart(program, EAGAIN);
  return {true, {}, kShellStarted, started};
}

StartResult StartProgramDetached(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return StartDetachedWith(program, [&] { execv(program.c_str(), argv.data()); });
}

StartResult OpenWithDefaultHandler(const std::string& documentOrUrl) {
  for (const char* folder : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
    const std::string opener = std::string(folder) + "xdg-open";
    if (access(opener.c_str(), X_OK) == 0) return StartProgramDetached(opener, {documentOrUrl});
  }
  return {false, "xdg-open not found"};
}

}  // namespace platform
