#pragma once

#include <atomic>
#include <chrono>

#include "foundation/Util.Clock.h"

// A clock that moves only when told: Sleep and Advance move the time of day and the monotonic
// reading together, as real time passing does; Set and Step move the time of day alone, as an
// operator or NTP setting the machine's clock does.
class ManualClock : public Clock {
 public:
  explicit ManualClock(TDateTime start) : now_(start) {}

  TDateTime Now() const override { return now_.load(); }
  MonotonicTime Monotonic() const override {
    return MonotonicTime{} + kOrigem + std::chrono::milliseconds(decorridoMs_.load());
  }
  void Sleep(std::chrono::milliseconds duration) override { Advance(duration); }

  void Set(TDateTime value) { now_.store(value); }
  void Step(std::chrono::milliseconds jump) { now_.store(IncMilliSecond(now_.load(), jump.count())); }
  void Advance(std::chrono::milliseconds duration) {
    decorridoMs_.fetch_add(duration.count());
    Step(duration);
  }

 private:
  // Far from the epoch, so that a reading minus a long limit is still a valid point in time.
  static constexpr std::chrono::hours kOrigem{24 * 365};

  std::atomic<TDateTime> now_;
  std::atomic<std::chrono::milliseconds::rep> decorridoMs_{0};
};
