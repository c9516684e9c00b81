/*
 * Checks that a clock keeps two separate readings: changing the time of day leaves the monotonic
 * one alone, while passing time moves both.
 */
#include <gtest/gtest.h>

#include "ManualClock.h"
#include "foundation/Util.Clock.h"

namespace {

using namespace std::chrono_literals;

TEST(ClockTest, TheSystemsMonotonicReadingNeverGoesBack) {
  Clock& relogio = SystemClock();
  auto anterior = relogio.Monotonic();
  for (int i = 0; i < 10000; ++i) {
    const auto agora = relogio.Monotonic();
    // Equal readings are allowed, since two calls can fall within the same tick.
    ASSERT_GE(agora, anterior);
    anterior = agora;
  }
  EXPECT_GE(relogio.ElapsedSince(anterior), 0ms);
}

TEST(ClockTest, ASteppedTimeOfDayLeavesTheMonotonicReadingAlone) {
  ManualClock relogio{EncodeDate(2026, 10, 31) + EncodeTime(23, 30, 0, 0)};
  const auto inicio = relogio.Monotonic();
  // Only the time of day goes back, from 23:30 to 22:30.
  relogio.Step(-1h);
  EXPECT_EQ(relogio.ElapsedSince(inicio), 0ms);
  EXPECT_EQ(relogio.Now(), EncodeDate(2026, 10, 31) + EncodeTime(22, 30, 0, 0));
  relogio.Set(EncodeDate(2027, 1, 1));
  EXPECT_EQ(relogio.ElapsedSince(inicio), 0ms);
}

TEST(ClockTest, TimePassingMovesBothReadingsAlike) {
  ManualClock relogio{EncodeDate(2026, 10, 31) + EncodeTime(23, 30, 0, 0)};
  const auto inicio = relogio.Monotonic();
  relogio.Advance(90s);
  // Sleeping counts as passing time: 90 s plus 30 s takes 23:30 to 23:32.
  relogio.Sleep(30s);
  EXPECT_EQ(relogio.ElapsedSince(inicio), 120s);
  EXPECT_EQ(relogio.Now(), EncodeDate(2026, 10, 31) + EncodeTime(23, 32, 0, 0));
  // A reading taken long before is still a valid point to measure from.
  EXPECT_EQ(relogio.Monotonic() - (inicio - 24h * 30), 24h * 30 + 120s);
}

}  // namespace
