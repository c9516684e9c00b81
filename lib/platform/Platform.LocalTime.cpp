/*
 * Leaves the local-time conversion to the native layer, which receives a zeroed tm.
 */
#include "platform/Platform.LocalTime.h"

#include "Platform.LocalTime.Native.h"

namespace platform {

std::tm LocalCalendar(std::time_t moment) {
  std::tm local{};
  native::LocalTimeInto(moment, local);
  return local;
}

}  // namespace platform
