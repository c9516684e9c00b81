#pragma once

#include <optional>
#include <string>
#include <cstdint>
#include <vector>

namespace platform {

// Where a child's standard output and error go; its standard input is always empty.
enum class ChildOutput { Inherit, Discard, ToDescriptor };

struct SpawnOptions {
  ChildOutput output = ChildOutput::Inherit;
  int descriptor = -1;  // with ToDescriptor: both streams onto it
};

// A started child, or the system error that kept it from starting.
struct SpawnResult {
  std::int64_t pid = -1;
  int error = 0;
};

// Starts argv[0] (a path, or a name looked up in PATH) with the rest as its arguments, in a
// process group of its own so its descendants can be ended with it. No descriptor of ours but
// the chosen output is inherited. Never through a shell: each argument reaches the child as is.
SpawnResult SpawnChild(const std::vector<std::string>& argv, const SpawnOptions& options = {});

// Waits until the child has ended, without collecting it: while it is not collected, its id and
// its group's cannot be reused, so another thread may still signal them safely. With
// `block` false it only looks; true once ended.
bool ChildEnded(std::int64_t pid, bool block);

// Collects an ended (or ending) child: its exit code, or minus the signal that ended it.
int ReapChild(std::int64_t pid);

// Ends the child and every process of its group at once, forcibly, without waiting.
void KillChildGroup(std::int64_t pid);

// Starts and waits: the exit code, or empty when it could not start.
std::optional<int> RunAndWait(const std::vector<std::string>& argv, const SpawnOptions& options = {});

}  // namespace platform
