/*
 * Breaks a moment into local calendar fields with localtime_s, destination first.
 */
#include "platform/Platform.LocalTime.h"

namespace platform {

std::tm LocalCalendar(std::time_t moment) {
  std::tm local{};
  localtime_s(&local, &moment);
  return local;
}

}  // namespace platform
