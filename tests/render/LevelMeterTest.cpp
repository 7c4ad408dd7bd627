/*
 * Feeds the level meter one audio buffer per video frame and checks the peak, hold and RMS levels
 * it returns in decibels. The meter carries state from one update to the next, so frame numbers
 * run upward and each expected value depends on the frames before it. reset sets the frame rate,
 * from which the decay per frame, the hold time and the RMS window follow.
 */
#include "render/player/LevelMeter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "graphics/AudioBuffer.h"

namespace {

// One frame (1600 samples at 48 kHz, 30 fps) of a constant or a square tone of the amplitude.
void fill(Media::AudioBuffer& buffer, int32_t channels, float left, float right, bool square = false) {
  buffer.resize(1600, channels);
  for (uint32_t i = 0; i < 1600; ++i) {
    // Changing sign at every sample leaves the magnitude and the mean square alone: 0.5 gives 0.25
    // either way.
    const float sign = square && (i % 2) ? -1.0f : 1.0f;
    buffer.getChannel(0)[i] = left * sign;
    if (channels > 1) buffer.getChannel(1)[i] = right * sign;
  }
}

float dB(double x) { return static_cast<float>(20 * std::log10(x)); }

TEST(LevelMeterTest, DecibelsAreClampedAndSilenceIsTheFloor) {
  EXPECT_EQ(Render::LevelMeter::toDecibel(0), -60);
  EXPECT_EQ(Render::LevelMeter::toDecibel(-1), -60);
  // 1e-5 would be -100 dB and 1e4 would be 80 dB, so these two show the limits at -60 and 60.
  EXPECT_EQ(Render::LevelMeter::toDecibel(1e-5f), -60);
  EXPECT_NEAR(Render::LevelMeter::toDecibel(0.5f), -6.0206f, 1e-4);
  EXPECT_EQ(Render::LevelMeter::toDecibel(1e4f), 60);
}

TEST(LevelMeterTest, PeakFallsSixtyDecibelsASecondAndTheHoldLastsThreeSeconds) {
  Render::LevelMeter meter;
  meter.reset(30, 1);  // decay 2 dB per frame, hold 90 frames, RMS over 12 frames
  Media::AudioBuffer loud;
  fill(loud, 2, 1.0f, 0.5f);
  Media::AudioBuffer quiet;
  fill(quiet, 2, 0.01f, 0.01f);  // -40 dB
  Render::LevelRecord r = meter.update(0, loud);
  EXPECT_NEAR(r.channels[0].peak, 0, 1e-5);
  EXPECT_NEAR(r.channels[1].peak, dB(0.5), 1e-4);
  EXPECT_NEAR(r.channels[0].hold, 0, 1e-5);
  EXPECT_EQ(r.channels[0].reserved, -60);
  for (int32_t f = 1; f <= 10; ++f) r = meter.update(f, quiet);
  EXPECT_NEAR(r.channels[0].peak, -20, 1e-4) << "ten frames of 2 dB";
  EXPECT_NEAR(r.channels[0].hold, 0, 1e-5) << "held";
  // The fall reaches -40 at frame 20 and stops there, because the quiet tone itself is at that
  // level.
  for (int32_t f = 11; f <= 90; ++f) r = meter.update(f, quiet);
  EXPECT_NEAR(r.channels[0].peak, -40, 1e-4) << "down to the quiet tone";
  EXPECT_NEAR(r.channels[0].hold, 0, 1e-5) << "frame 90 is within 0 + 90";
  // The first frame past the hold; it drops straight to the current peak and does not decay.
  r = meter.update(91, quiet);
  EXPECT_NEAR(r.channels[0].hold, -40, 1e-4) << "the hold ends after three seconds";
}

TEST(LevelMeterTest, TheRmsLevelAveragesTheLastFourTenthsOfASecond) {
  Render::LevelMeter meter;
  meter.reset(30, 1);  // 12 frames
  Media::AudioBuffer tone;
  fill(tone, 2, 0.5f, 0.25f, true);
  Media::AudioBuffer silence;
  fill(silence, 2, 0, 0);
  Render::LevelRecord r = meter.update(0, tone);
  // One frame of mean square 0.25 in a window of 12.
  EXPECT_NEAR(r.channels[0].rms, dB(std::sqrt(0.25 / 12)), 1e-4);
  for (int32_t f = 1; f < 12; ++f) r = meter.update(f, tone);
  EXPECT_NEAR(r.channels[0].rms, dB(0.5), 1e-4);
  EXPECT_NEAR(r.channels[1].rms, dB(0.25), 1e-4);
  // Silence replaces six of the twelve tone frames, so the mean square halves to 0.125, about -9
  // dB.
  for (int32_t f = 12; f < 18; ++f) r = meter.update(f, silence);
  EXPECT_NEAR(r.channels[0].rms, dB(std::sqrt(0.25 * 6 / 12)), 1e-4) << "half the window silent";
  for (int32_t f = 18; f < 24; ++f) r = meter.update(f, silence);
  EXPECT_EQ(r.channels[0].rms, -60) << "a silent window";
  // At 60 fps the window is 24 frames.
  meter.reset(60, 1);
  r = meter.update(0, tone);
  EXPECT_NEAR(r.channels[0].rms, dB(std::sqrt(0.25 / 24)), 1e-4);
}

TEST(LevelMeterTest, NegativeSamplesGiveTheirMagnitudeAndMonoFeedsBothSides) {
  Render::LevelMeter meter;
  meter.reset(30, 1);
  Media::AudioBuffer negative;
  fill(negative, 1, -0.5f, 0);
  const Render::LevelRecord r = meter.update(0, negative);
  for (const Render::LevelRecord::Channel& c : r.channels) {
    EXPECT_NEAR(c.peak, dB(0.5), 1e-4);
    EXPECT_NEAR(c.rms, dB(std::sqrt(0.25 / 12)), 1e-4);
  }
  meter.update(1, negative);
  // Clearing keeps the RMS window, as after an underrun: the first frame after it overwrites one
  // of the two frames of tone.
  meter.clear();
  Media::AudioBuffer silence;
  fill(silence, 2, 0, 0);
  // Without the clear the peak would still be near -8 dB, 2 dB below the tone, and both tone
  // frames would count, giving 0.25 * 2 / 12.
  const Render::LevelRecord after = meter.update(2, silence);
  EXPECT_EQ(after.channels[0].peak, -60);
  EXPECT_NEAR(after.channels[0].rms, dB(std::sqrt(0.25 / 12)), 1e-4);
}

}  // namespace
