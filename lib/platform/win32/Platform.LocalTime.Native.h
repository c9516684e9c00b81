#pragma once

// The C library's localtime that writes into the caller's result; POSIX has it as localtime_r,
// its arguments the other way round (posix/).

#include <ctime>

namespace platform::native {

inline void LocalTimeInto(const std::time_t& moment, std::tm& local) { localtime_s(&local, &moment); }

}  // namespace platform::native
