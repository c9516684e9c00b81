#pragma once

#include <chrono>

#include "foundation/Util.DateTime.h"

// The time source of services and controllers, so that a test can step through waits and
// time-of-day rules without waiting on the wall clock.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual TDateTime Now() const = 0;
  virtual void Sleep(std::chrono::milliseconds duration) = 0;

  TDateTime Today() const { return DateOf(Now()); }
};

// The machine's local clock.
Clock& SystemClock();
