#pragma once

#include <ctime>

namespace platform {

// The calendar fields of a moment in the machine's time zone, safe to call from any thread (the C
// library's localtime shares one result between threads).
std::tm LocalCalendar(std::time_t moment);

}  // namespace platform
