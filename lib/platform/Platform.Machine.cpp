/*
 * Turns two readings of processor times into a rounded percentage of use between them.
 */
#include "platform/Platform.Machine.h"

namespace platform {

int CpuUsagePercent(const CpuTimes& earlier, const CpuTimes& later) {
  // Equal totals would divide by zero.
  if (later.total <= earlier.total || later.busy < earlier.busy) return 0;
  const double share =
      static_cast<double>(later.busy - earlier.busy) / static_cast<double>(later.total - earlier.total);
  // Adding 0.5 rounds: 1 of 8 is 12.5 and gives 13.
  const int percent = static_cast<int>(share * 100.0 + 0.5);
  return percent > 100 ? 100 : percent;
}

}  // namespace platform
