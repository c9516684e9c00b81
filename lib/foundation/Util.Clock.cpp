#include "foundation/Util.Clock.h"

#include <thread>

namespace {

class LocalClock final : public Clock {
 public:
  // The local-time conversion is the costly part; it changes only once a second, so each thread
  // keeps the value of its last whole second and adds the milliseconds.
  TDateTime Now() const override {
    const auto now = std::chrono::system_clock::now();
    const auto second = std::chrono::floor<std::chrono::seconds>(now);
    thread_local std::chrono::system_clock::time_point cachedSecond{};
    thread_local TDateTime cachedValue = 0;
    if (second != cachedSecond) {
      cachedValue = ToDateTime(second);
      cachedSecond = second;
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - second).count();
    return cachedValue + static_cast<double>(ms) / MSecsPerDay;
  }

  MonotonicTime Monotonic() const override { return std::chrono::steady_clock::now(); }

  void Sleep(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }
};

}  // namespace

Clock& SystemClock() {
  static LocalClock clock;
  return clock;
}
