#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Full path of the executable of process `pid`; empty when the process does not exist or its
// executable cannot be read (another user's process without the right to look).
std::string ProcessExecutablePath(std::int64_t pid);

// Ends the process and every descendant it has, forcibly and at once, without waiting for them.
// False when the process does not exist or may not be ended.
bool KillProcessTree(std::int64_t pid);

// The program a command line names: the word itself when it holds a folder, else the first
// executable file of that name in the folders of PATH; empty when there is none.
std::string FindProgram(const std::string& name);

}  // namespace platform
