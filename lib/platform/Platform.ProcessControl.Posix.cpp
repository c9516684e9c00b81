/*
 * Kills process trees and finds executables through /proc, and looks programs up on PATH.
 * KillProcessTree reads the parent of each process once, gathers the descendants from that reading
 * and only then sends SIGKILL. No state is kept between calls.
 */
#include "platform/Platform.ProcessControl.h"

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <string_view>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// Parent of every live process, read from /proc/PID/stat ("pid (comm) state ppid ...").
std::multimap<pid_t, pid_t> ChildrenByParent() {
  std::multimap<pid_t, pid_t> children;
  std::unique_ptr<DIR, int (*)(DIR*)> proc(opendir("/proc"), closedir);
  if (!proc) return children;
  while (const dirent* entry = readdir(proc.get())) {
    const char* name = entry->d_name;
    if (*name < '1' || *name > '9') continue;
    std::ifstream in(std::string("/proc/") + name + "/stat");
    std::string line;
    if (!std::getline(in, line)) continue;
    const auto close = line.rfind(')');
    // In "7 (a) b) S 1 ..." the last ')' ends the name, so the parent's id starts 4 characters
    // after it.
    if (close == std::string::npos || close + 4 >= line.size()) continue;
    const pid_t parent = static_cast<pid_t>(std::atol(line.c_str() + close + 4));
    children.emplace(parent, static_cast<pid_t>(std::atol(name)));
  }
  return children;
}

}  // namespace

std::string ProcessExecutablePath(std::int64_t pid) {
  if (pid <= 0) return {};
  char buffer[4096];
  // readlink adds no terminator: the returned length alone bounds the text.
  const auto length = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), buffer, sizeof buffer - 1);
  if (length <= 0) return {};
  std::string target(buffer, static_cast<std::size_t>(length));
  constexpr std::string_view deleted = " (deleted)";
  // Linux adds this suffix once the running program's file is removed.
  if (target.ends_with(deleted)) target.resize(target.size() - deleted.size());
  return target;
}

bool KillProcessTree(std::int64_t pid) {
  // 0 and negative ids would signal whole process groups, or every process.
  if (pid <= 0) return false;
  const auto children = ChildrenByParent();
  std::vector<pid_t> tree{static_cast<pid_t>(pid)};
  // The list grows while it is walked, so it goes by index: with 6 a child of 5 and 7 of 6, {5}
  // becomes {5, 6, 7}.
  for (std::size_t i = 0; i < tree.size(); ++i) {
    const auto [first, last] = children.equal_range(tree[i]);
    for (auto it = first; it != last; ++it) tree.push_back(it->second);
  }
  // The root first, so it starts no new children while the others end.
  const bool ended = kill(tree.front(), SIGKILL) == 0;
  for (std::size_t i = 1; i < tree.size(); ++i) kill(tree[i], SIGKILL);
  return ended;
}

std::string FindProgram(const std::string& name) {
  if (name.empty()) return {};
  // A name with a slash is a path already and is returned without checking that it exists.
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string folders = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  for (;;) {
    const auto end = folders.find(':', start);
    std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // An empty entry means the current folder: "/a::/b" searches "/a", "." and "/b".
    if (folder.empty()) folder = ".";
    const std::string candidate = folder + "/" + name;
    struct stat info;
    // Folders may carry the execute permission too, hence the regular file test.
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
    if (end == std::string::npos) return {};
    start = end + 1;
  }
}

}  // namespace platform
