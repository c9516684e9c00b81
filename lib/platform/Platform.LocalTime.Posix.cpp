/*
 * Breaks a moment into local calendar fields through the reentrant localtime_r.
 */
#include "platform/Platform.LocalTime.h"

namespace platform {

std::tm LocalCalendar(std::time_t moment) {
  std::tm local{};
  localtime_r(&moment, &local);
  return local;
}

}  // namespace platform
