#pragma once

#include <atomic>
#include <cstdint>

namespace Render {

// The player's clock in seconds. It runs with the steady clock; while the sound plays, the player
// moves it at every tick to the position of what is heard, so that a picture is shown when its
// sound is heard even where the device plays slower or faster than the steady clock (a device whose
// wake-ups come late under load, or one whose crystal runs off). Times are steady-clock
// nanoseconds handed in by the caller, so that the arithmetic holds for any source of time.
// Threads: any thread reads the clock; one thread sets it and makes it follow the sound.
class PlaybackClock {
 public:
  static constexpr int64_t kTicksPerSecond = 1000000000;
  // A heard position that has stood still this long no longer holds the clock (a device that
  // stopped taking sound): the clock runs on from it.
  static constexpr int64_t kStallTicks = kTicksPerSecond / 5;

  // Seconds on the clock at now.
  double at(int64_t now) const {
    return static_cast<double>(now - base_.load(std::memory_order_acquire)) / kTicksPerSecond;
  }
  // The clock reads seconds at now (seconds x 10^9 cut to whole nanoseconds); the sound followed so
  // far is forgotten.
  void set(double seconds, int64_t now) {
    store(seconds, now);
    following_ = false;
  }
  // heard: the position of the sound heard at now. The clock reads it at now, unless it has stood
  // still for longer than kStallTicks.
  void follow(double heard, int64_t now) {
    if (!following_ || heard != lastHeard_) {
      following_ = true;
      lastHeard_ = heard;
      heardSince_ = now;
    } else if (now - heardSince_ > kStallTicks) {
      return;
    }
    store(heard, now);
  }

 private:
  void store(double seconds, int64_t now) {
    base_.store(now - static_cast<int64_t>(seconds * kTicksPerSecond), std::memory_order_release);
  }

  std::atomic<int64_t> base_{0};  // steady nanoseconds at clock 0
  bool following_ = false;
  double lastHeard_ = 0;
  int64_t heardSince_ = 0;  // when the heard position last moved
};

}  // namespace Render
