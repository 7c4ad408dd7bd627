#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace Media {
class AudioBuffer;
}

namespace Render {

// The level meter's values of one rendered audio frame: per channel the display peak, the RMS
// level over the last 0.4 s, the held peak and a fourth value that is always -60, all in dB
// within -60 .. 60.
struct LevelRecord {
  struct Channel {
    float peak = -60;
    float rms = -60;
    float hold = -60;
    float reserved = -60;
  };
  int32_t frame = 0;
  std::array<Channel, 2> channels{};
};

// The player's meter state per channel: a display peak that falls 60 dB per second, a peak held
// for three seconds and the RMS level over a 0.4-second window of per-frame mean squares.
// Threads: the owner's lock guards it.
class LevelMeter {
 public:
  // dB of a linear level: -60 at or below 0, else 20 log10 clamped to -60 .. 60.
  static float toDecibel(float linear);

  // For a scene of rate / scale frames per second.
  void reset(int32_t rate, int32_t scale);
  // Peaks, holds and write positions back to their start; the RMS windows keep their contents.
  void clear();
  // The record of the frame's sound (channel 1 of a mono buffer is channel 0).
  LevelRecord update(int32_t frame, const Media::AudioBuffer& buffer);

 private:
  struct Channel {
    float hold = -60;
    float peak = -60;
    float decay = 0;
    int32_t holdFrame = 0;
    int32_t holdLength = 1;
    int32_t rmsIndex = 0;
    int32_t rmsLength = 1;
    std::vector<float> ring = std::vector<float>(1, 0.0f);
  };
  std::array<Channel, 2> channels_;
};

}  // namespace Render
