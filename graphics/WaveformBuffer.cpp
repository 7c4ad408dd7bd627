/*
 * Reduces one block of two-channel sound to 128 pairs of lowest and highest level, one byte each,
 * and writes them at the block's place in the waveform data.
 */
#include <algorithm>
#include <cstring>

#include "graphics/AudioBuffer.h"

namespace Media {

namespace {

// The byte of a level: 0 for -1.0, 128 for 0.0, 255 for just under +1.0.
uint8_t levelByte(float level) { return static_cast<uint8_t>(std::clamp((level + 1.0f) * 128.0f, 0.0f, 255.0f)); }

}  // namespace

void WaveformBuffer::setBlock(const AudioBuffer* sound, int32_t blockIndex) {
  // A block must fit whole; the 64-bit product cannot overflow.
  if (blockIndex < 0 || static_cast<int64_t>(blockIndex) * 128 + 128 > pairCount) return;
  const uint64_t offset = static_cast<uint64_t>(blockIndex) * 256;
  if (offset + 256 > data.size()) return;
  uint8_t* out = static_cast<uint8_t*>(data.data()) + offset;
  // Zero pairs mark missing sound, whereas silence gives 128.
  if (!sound) {
    std::memset(out, 0, 256);
    return;
  }
  const uint64_t n = sound->samples;
  const float* left = sound->getChannel(0);
  const float* right = sound->getChannel(1);
  uint64_t begin = 0;
  for (uint64_t j = 1; j <= 128; ++j) {
    // Spreads the samples evenly: 1000 samples end at 7, 15, 23. Below 128 samples some groups are
    // empty and read as silence.
    const uint64_t end = (n * j) >> 7;
    float mn = 0.0f;
    float mx = 0.0f;
    for (uint64_t i = begin; i < end; ++i) {
      mn = std::min({mn, left[i], right[i]});
      mx = std::max({mx, left[i], right[i]});
    }
    out[(j - 1) * 2] = levelByte(mn);
    out[(j - 1) * 2 + 1] = levelByte(mx);
    begin = end;
  }
}

}  // namespace Media
