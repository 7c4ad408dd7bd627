#include "render/player/PlaybackClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

using Render::PlaybackClock;

constexpr int64_t kMs = PlaybackClock::kTicksPerSecond / 1000;
constexpr int64_t kStart = 5000 * kMs;  // an arbitrary steady time

// The clock keeps whole nanoseconds.
constexpr double kEps = 1e-8;

double seconds(int64_t ticks) { return static_cast<double>(ticks) / PlaybackClock::kTicksPerSecond; }

TEST(PlaybackClockTest, ASetClockRunsWithTheSteadyTime) {
  PlaybackClock clock;
  clock.set(2.5, kStart);
  EXPECT_DOUBLE_EQ(clock.at(kStart), 2.5);
  EXPECT_NEAR(clock.at(kStart + 100 * kMs), 2.6, kEps);
  clock.set(-0.333, kStart);
  EXPECT_NEAR(clock.at(kStart + 333 * kMs), 0.0, kEps);
}

// A device that plays its sound at `pace` times the steady time, read by a tick every 12 ms: the
// clock reads the heard position at every tick and runs with the steady time between them, so the
// picture stays within a tick's share of the difference from the sound, where the steady clock
// alone would drift away by (1 - pace) of the time played.
TEST(PlaybackClockTest, TheClockFollowsASoundPlayingSlowerOrFasterThanTheSteadyTime) {
  for (const double pace : {0.9, 0.97, 1.0, 1.05}) {
    SCOPED_TRACE(pace);
    PlaybackClock clock;
    const double startTime = 1.0;
    clock.set(startTime, kStart);
    double worst = 0;
    for (int64_t t = 0; t <= 3000 * kMs; t += 12 * kMs) {
      const double heard = startTime + pace * seconds(t);
      clock.follow(heard, kStart + t);
      EXPECT_NEAR(clock.at(kStart + t), heard, kEps);
      // Halfway to the next tick.
      const double between = startTime + pace * seconds(t + 6 * kMs);
      worst = std::max(worst, std::fabs(clock.at(kStart + t + 6 * kMs) - between));
    }
    EXPECT_NEAR(worst, std::fabs(1 - pace) * 0.006, 1e-6);
    EXPECT_NEAR(clock.at(kStart + 3000 * kMs), startTime + pace * 3, kEps) << "no drift after three seconds";
  }
}

// A device that wakes late stands still at the end of its block: the clock waits with it (it may go
// back to it), and when the sound moves on, the clock moves with it.
TEST(PlaybackClockTest, TheClockWaitsWhileTheHeardPositionStandsStill) {
  PlaybackClock clock;
  clock.set(0, kStart);
  clock.follow(0.0, kStart);
  const double blockEnd = 1024.0 / 48000;
  clock.follow(blockEnd, kStart + 22 * kMs);
  for (const int64_t t : {34 * kMs, 46 * kMs, 58 * kMs}) {
    clock.follow(blockEnd, kStart + t);
    EXPECT_NEAR(clock.at(kStart + t), blockEnd, kEps) << t / kMs << " ms";
  }
  clock.follow(blockEnd + 0.005, kStart + 70 * kMs);
  EXPECT_NEAR(clock.at(kStart + 70 * kMs), blockEnd + 0.005, kEps);
  EXPECT_NEAR(clock.at(kStart + 76 * kMs), blockEnd + 0.011, kEps);
}

// A position that has stood still for longer than the stall time (a device that took no more sound)
// no longer holds the clock: it runs on from where the position last held it, until the position
// moves again. set() forgets the followed position.
TEST(PlaybackClockTest, APositionStandingStillTooLongLetsTheClockRunOn) {
  PlaybackClock clock;
  clock.set(0, kStart);
  const double held = 0.5;
  const int64_t stall = PlaybackClock::kStallTicks;
  clock.follow(held, kStart);
  clock.follow(held, kStart + stall);
  EXPECT_NEAR(clock.at(kStart + stall), held, kEps) << "held up to the stall time";
  clock.follow(held, kStart + stall + 12 * kMs);
  EXPECT_NEAR(clock.at(kStart + stall + 12 * kMs), held + 0.012, kEps) << "runs on after it";
  EXPECT_NEAR(clock.at(kStart + 2 * stall), held + seconds(stall), kEps);

  clock.follow(held + 0.001, kStart + 2 * stall);
  EXPECT_NEAR(clock.at(kStart + 2 * stall), held + 0.001, kEps) << "held again once the sound moves";

  clock.follow(held + 0.001, kStart + 3 * stall + kMs);
  EXPECT_NEAR(clock.at(kStart + 3 * stall + kMs), held + 0.002 + seconds(stall), kEps);
  clock.set(2.0, kStart + 3 * stall + kMs);
  clock.follow(held + 0.001, kStart + 3 * stall + 2 * kMs);
  EXPECT_NEAR(clock.at(kStart + 3 * stall + 2 * kMs), held + 0.001, kEps)
      << "after set, the same position is a new one and holds the clock";
}

}  // namespace
