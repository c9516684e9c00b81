/*
 * Runs a command to its end: starts the child, then blocks in ReapChild for its exit code.
 */
#include "platform/Platform.Commands.h"

namespace platform {

std::optional<int> RunAndWait(const std::vector<std::string>& argv, const SpawnOptions& options) {
  const SpawnResult child = SpawnChild(argv, options);
  // Nothing was started, so there is no exit code to give and no child to collect.
  if (child.pid <= 0) return std::nullopt;
  return ReapChild(child.pid);
}

}  // namespace platform
