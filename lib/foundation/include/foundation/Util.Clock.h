#pragma once

#include <chrono>

#include "foundation/Util.DateTime.h"

// The time source of services and controllers, so that a test can step through waits and
// time-of-day rules without waiting on the wall clock.
//
// Two readings: Now() is the time of day, for rules such as the best hour to update and for the
// log; it jumps when the machine's clock is set. Monotonic() only moves forward, at the pace of
// real time, whatever happens to the time of day: every wait, limit and hold-off is measured on it.
class Clock {
 public:
  using MonotonicTime = std::chrono::steady_clock::time_point;

  virtual ~Clock() = default;
  virtual TDateTime Now() const = 0;
  virtual MonotonicTime Monotonic() const = 0;
  virtual void Sleep(std::chrono::milliseconds duration) = 0;

  TDateTime Today() const { return DateOf(Now()); }

  // Time gone since a Monotonic() reading, in whole milliseconds.
  std::chrono::milliseconds ElapsedSince(MonotonicTime start) const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Monotonic() - start);
  }
};

// The machine's local clock, with the system's steady clock as its monotonic reading.
Clock& SystemClock();
