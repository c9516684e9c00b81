#pragma once

#include <string_view>

#include "platform/Platform.Services.h"

namespace platform {

// How systemd's unit states read as a service state: a unit it could not find is not installed,
// a running one runs, an ended or failed one is stopped, one on its way is unknown.
ServiceState ServiceStateOfUnit(std::string_view loadState, std::string_view activeState);

}  // namespace platform
