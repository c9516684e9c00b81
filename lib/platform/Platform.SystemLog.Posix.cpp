/*
 * Each call opens syslog, writes one error entry and closes it again.
 */
#include "platform/Platform.SystemLog.h"

#include <syslog.h>

#include <string>

namespace platform {

void WriteToSystemLog(std::string_view program, std::string_view text) {
  // openlog may keep this pointer, so the copy must outlive closelog.
  const std::string identidade(program);
  openlog(identidade.c_str(), LOG_PID, LOG_USER);
  syslog(LOG_ERR, "%.*s", static_cast<int>(text.size()), text.data());
  closelog();
}

}  // namespace platform
