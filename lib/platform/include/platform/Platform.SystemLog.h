#pragma once

#include <string_view>

namespace platform {

// Writes one error line to the system's log (the journal, through syslog, here), for what must be
// seen when the program's own log is off. Nothing happens where no system log runs.
void WriteToSystemLog(std::string_view program, std::string_view text);

}  // namespace platform
