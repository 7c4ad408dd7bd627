/*
 * Turns the samples of a rendered frame into decibel readings for two channels. Lengths and decay
 * are counted in frames, so reset must run with the scene's rate before update, and updates are
 * expected in frame order.
 */
#include "render/player/LevelMeter.h"

#include <algorithm>
#include <cmath>

#include "graphics/AudioBuffer.h"

namespace Render {

namespace {

// The integer part of x + 1e-9, at least 1.
int32_t framesOf(double x) { return std::max(static_cast<int32_t>(std::floor(x + 1e-9)), 1); }

}  // namespace

float LevelMeter::toDecibel(float linear) {
  // The negated test also sends NaN to -60.
  if (!(linear > 0)) return -60;
  return std::clamp(20.0f * std::log10(linear), -60.0f, 60.0f);
}

void LevelMeter::reset(int32_t rate, int32_t scale) {
  const double perSecond = static_cast<double>(rate) / std::max(scale, 1);
  for (Channel& c : channels_) {
    c.peak = -60;
    c.hold = -60;
    c.holdFrame = 0;
    // At 30 frames per second the peak falls 2 dB a frame, the hold lasts 90 frames and the ring
    // has 12 slots.
    c.decay = 60.0f / static_cast<float>(framesOf(perSecond));
    c.holdLength = framesOf(perSecond * 3);
    c.rmsLength = framesOf(perSecond * 0.4);
    c.ring.assign(static_cast<size_t>(c.rmsLength), 0.0f);
    c.rmsIndex = 0;
  }
}

void LevelMeter::clear() {
  for (Channel& c : channels_) {
    c.peak = -60;
    c.hold = -60;
    c.holdFrame = 0;
    c.rmsIndex = 0;
  }
}

LevelRecord LevelMeter::update(int32_t frame, const Media::AudioBuffer& buffer) {
  LevelRecord record;
  record.frame = frame;
  for (int32_t i = 0; i < 2; ++i) {
    float peak = 0;
    double sum = 0;
    if (buffer.channels > 0 && buffer.samples > 0) {
      const float* x = buffer.getChannel(i < buffer.channels ? i : 0);
      for (uint32_t k = 0; k < buffer.samples; ++k) {
        // The magnitude: a loud signal of negative samples is as loud as a positive one.
        peak = std::max(peak, std::fabs(x[k]));
        sum += static_cast<double>(x[k]) * x[k];
      }
      sum /= buffer.samples;
    }
    Channel& c = channels_[static_cast<size_t>(i)];
    c.peak = std::max(toDecibel(peak), c.peak - c.decay);
    // With a length of 90, a peak held at frame 100 stays through 190; at 191 the current, already
    // decayed peak replaces it.
    if (c.holdFrame < frame - c.holdLength || c.peak > c.hold) {
      c.holdFrame = frame;
      c.hold = c.peak;
    }
    // Mean squares are stored, and the root is taken only after averaging the ring. An empty
    // buffer stores 0.
    c.ring[static_cast<size_t>(c.rmsIndex)] = static_cast<float>(sum);
    c.rmsIndex = (c.rmsIndex + 1) % c.rmsLength;
    double total = 0;
    for (float v : c.ring) total += v;
    const float rms = total > 0 ? toDecibel(static_cast<float>(std::sqrt(total / c.rmsLength))) : -60.0f;
    record.channels[static_cast<size_t>(i)] = {c.peak, rms, c.hold, -60};
  }
  return record;
}

}  // namespace Render
