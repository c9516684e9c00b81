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
  std::intptr_t descriptor = -1;  // with ToDescriptor: both streams onto it (a descriptor, or a handle on Windows)
};

// A started child, or the system error that kept it from starting.
struct SpawnResult {
  std::int64_t pid = -1;
  int error = 0;  // errno, or the Windows error number
};

// Starts argv[0] (a path, or a name looked up in PATH) with the rest as its arguments, in a
// process group of its own (a job on Windows) so its descendants can be ended with it. No
// descriptor or handle of ours but the chosen output is inherited. Never through a shell: each
// argument reaches the child as is.
SpawnResult SpawnChild(const std::vector<std::string>& argv, const SpawnOptions& options = {});

// Starts a command line the way the system runs one: through /bin/sh -c here; handed whole to the
// system on Windows, where its first word names the program and the program splits the rest.
SpawnResult SpawnCommandLine(const std::string& commandLine, const SpawnOptions& options = {});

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

// A pipe that carries a child's standard output and error to us.
class OutputPipe {
 public:
  OutputPipe();
  ~OutputPipe();
  OutputPipe(const OutputPipe&) = delete;
  OutputPipe& operator=(const OutputPipe&) = delete;

  bool Valid() const { return read_ >= 0 && write_ >= 0; }
  // The child's end, for SpawnOptions::descriptor.
  std::intptr_t WriteDescriptor() const { return write_; }
  // Closes our copy of the child's end once the child has it, so the end of its output shows.
  void CloseWriteEnd();

  // Up to `maximum` bytes of output, waiting up to `waitMilliseconds` for the first; empty when
  // none came. `closed` turns true once every writer has closed its end. On Windows the text comes
  // in the OEM code page of console programs and is given in UTF-8.
  std::string Read(std::size_t maximum, int waitMilliseconds, bool& closed);

 private:
  std::intptr_t read_ = -1;
  std::intptr_t write_ = -1;
};

}  // namespace platform
