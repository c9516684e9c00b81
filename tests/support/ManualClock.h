#pragma once

#include <atomic>
#include <chrono>

#include "foundation/Util.Clock.h"

// A clock that moves only when told: Sleep advances it instead of waiting.
class ManualClock : public Clock {
 public:
  explicit ManualClock(TDateTime start) : now_(start) {}

  TDateTime Now() const override { return now_.load(); }
  void Sleep(std::chrono::milliseconds duration) override { Advance(duration); }

  void Set(TDateTime value) { now_.store(value); }
  void Advance(std::chrono::milliseconds duration) { now_.store(IncMilliSecond(now_.load(), duration.count())); }

 private:
  std::atomic<TDateTime> now_;
};
