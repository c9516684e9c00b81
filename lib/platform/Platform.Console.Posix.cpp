#include "platform/Platform.Console.h"

namespace platform {

// The arguments come in the locale's encoding, UTF-8 on every system we run on.
std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

void UseUtf8Console() {}

bool AttachParentConsole() { return false; }

}  // namespace platform
