#pragma once

#include <sys/stat.h>

#include "platform/Platform.Owners.h"

namespace platform {

// Who may change a file, from what stat told of it.
FileControl ControlOfStatus(const struct stat& status);

}  // namespace platform
