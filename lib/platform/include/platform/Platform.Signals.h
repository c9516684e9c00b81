#pragma once

#include <functional>
#include <memory>
#include <string_view>

namespace platform {

// Hands the requests to end the process (SIGTERM from a service manager, SIGINT from Ctrl+C) to
// `aoPedir`, called on a thread of its own with the request's name ("SIGTERM", "SIGINT") for each
// request, so the program can end in order instead of being cut off. One watcher at a time; the
// destructor stops watching and gives the requests back their default effect.
class ShutdownSignalWatcher {
 public:
  using Callback = std::function<void(std::string_view nomeSinal)>;

  explicit ShutdownSignalWatcher(Callback aoPedir);
  ~ShutdownSignalWatcher();

  ShutdownSignalWatcher(const ShutdownSignalWatcher&) = delete;
  ShutdownSignalWatcher& operator=(const ShutdownSignalWatcher&) = delete;

  // False when the requests could not be watched (they then keep their default effect).
  bool Watching() const;

 private:
  struct State;
  std::unique_ptr<State> vState;
};

// A peer that closes its connection while we write to it must fail that write, not end the
// process.
void IgnoreBrokenPipes();

}  // namespace platform
