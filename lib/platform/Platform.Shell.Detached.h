#pragma once

#include <functional>
#include <string>

#include "platform/Platform.Shell.h"

namespace platform {

// Starts a program detached as StartProgramDetached does. `exec` runs in the grandchild, between
// fork and exec (async-signal-safe calls only), and returns only when the exec failed, with errno
// set; `program` names the program in an error.
StartResult StartDetachedWith(const std::string& program, const std::function<void()>& exec);

// The failed start of `program` with the system error `error`.
StartResult FailedStart(const std::string& program, int error);

}  // namespace platform
