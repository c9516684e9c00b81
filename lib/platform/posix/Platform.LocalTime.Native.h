#pragma once

// The C library's localtime that writes into the caller's result; Windows has it as localtime_s,
// its arguments the other way round (win32/).

#include <ctime>

namespace platform::native {

inline void LocalTimeInto(const std::time_t& moment, std::tm& local) { localtime_r(&moment, &local); }

}  // namespace platform::native
