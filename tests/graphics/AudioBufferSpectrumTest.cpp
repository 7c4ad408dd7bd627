#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <numeric>
#include <vector>

#include "graphics/AudioBuffer.h"

namespace {

using Media::AudioBuffer;

// A sine of `cycles` periods per 2048 samples.
float sine(double amplitude, double cycles, uint32_t n) {
  return static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * cycles * n / 2048.0));
}

void fillSine(AudioBuffer& b, uint32_t samples, double amplitude, double cycles) {
  b.resize(samples, 2);
  for (uint32_t i = 0; i < samples; ++i) b.getChannel(0)[i] = b.getChannel(1)[i] = sine(amplitude, cycles, i);
}

size_t argmax(const std::vector<float>& v) {
  return static_cast<size_t>(std::max_element(v.begin(), v.end()) - v.begin());
}

TEST(AudioSpectrumTest, TransformMatchesTheDefinition) {
  std::vector<float> re(2048), im(2048, 123.0f);  // im is cleared by the transform itself
  uint32_t seed = 12345;
  for (float& v : re) {
    seed = seed * 1664525u + 1013904223u;
    v = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
  }
  const std::vector<float> input = re;
  Media::fastFourierTransform(re.data(), im.data());
  for (int k : {0, 1, 2, 7, 100, 512, 1023, 1024, 1500, 2047}) {
    double sr = 0, si = 0;
    for (int n = 0; n < 2048; ++n) {
      const double a = 2.0 * std::numbers::pi * k * n / 2048.0;
      sr += input[n] * std::cos(a);
      si += input[n] * std::sin(a);
    }
    EXPECT_NEAR(re[k], sr, 2e-3) << k;
    EXPECT_NEAR(im[k], si, 2e-3) << k;
  }
}

TEST(AudioSpectrumTest, BandsIntegrateTheStepFunctionBetweenTheirEdges) {
  // With every bin 1 a band's value is its width, so the running sum gives the band edges.
  std::vector<float> ones(1024, 1.0f), bands(1024, -7.0f);
  Media::integrateSpectrumBands(ones.data(), bands.data());
  std::vector<double> start(513, 2.0);
  for (int i = 0; i < 512; ++i) start[i + 1] = start[i] + bands[i];
  EXPECT_NEAR(start[128], 8.85, 0.01);
  EXPECT_NEAR(start[256], 39.7, 0.05);
  EXPECT_NEAR(start[384], 192.7, 0.1);
  EXPECT_GT(start[512], 1023.9);
  EXPECT_LE(start[512], 1024.0);
  for (int i = 512; i < 1024; ++i) EXPECT_EQ(bands[i], 0.0f) << i;

  // Power only in bin 193: the band that spans it takes the whole bin.
  std::vector<float> one(1024, 0.0f);
  one[193] = 1.0f;
  Media::integrateSpectrumBands(one.data(), bands.data());
  EXPECT_NEAR(std::accumulate(bands.begin(), bands.begin() + 512, 0.0), 1.0, 1e-5);
  EXPECT_NEAR(bands[384], std::min(start[385], 194.0) - 193.0, 1e-3);
}

TEST(AudioSpectrumTest, SinePeaksInItsBandAtEveryBandCount) {
  AudioBuffer b;
  fillSine(b, 4096, 0.25, 193);  // bin 193 lies in band 384
  struct Case {
    int bands;
    size_t size, peak;
  } const cases[] = {{512, 512, 384}, {16, 16, 12}, {1024, 1024, 768}, {2000, 1024, 768}, {100, 100, 75}};
  for (const Case& c : cases) {
    const auto levels = b.getSpectrum(c.bands);
    ASSERT_EQ(levels.size(), c.size) << c.bands;
    EXPECT_EQ(argmax(levels), c.peak) << c.bands;
    EXPECT_GT(levels[c.peak], 1000.0f) << c.bands;
    EXPECT_LE(levels[c.peak], 32767.0f) << c.bands;
  }
  // No band far from the tone carries a level.
  const auto levels = b.getSpectrum(512);
  EXPECT_EQ(levels[100], 0.0f);
  EXPECT_EQ(levels[480], 0.0f);
}

TEST(AudioSpectrumTest, ShortBuffersRepeatPeriodically) {
  // 512 samples of a tone with 48 periods in them repeat into the same 2048-sample block as the
  // full-length tone.
  AudioBuffer shortBuffer, fullBuffer;
  fillSine(shortBuffer, 512, 0.5, 192);
  fullBuffer.resize(2048, 2);
  for (uint32_t i = 0; i < 2048; ++i) {
    fullBuffer.getChannel(0)[i] = fullBuffer.getChannel(1)[i] = shortBuffer.getChannel(0)[i % 512];
  }
  EXPECT_EQ(shortBuffer.getSpectrum(300), fullBuffer.getSpectrum(300));
  EXPECT_EQ(shortBuffer.getFourier(), fullBuffer.getFourier());
}

TEST(AudioSpectrumTest, SilenceAndEmptyBuffersGiveZeros) {
  AudioBuffer silent;
  silent.resize(3000, 1);
  silent.clear();
  AudioBuffer empty;
  empty.resize(0, 2);
  for (int count : {1, 15, 100, 512, 700, 1024}) {
    EXPECT_EQ(silent.getSpectrum(count), std::vector<float>(count, 0.0f)) << count;
    EXPECT_EQ(empty.getSpectrum(count), std::vector<float>(count, 0.0f)) << count;
  }
  EXPECT_EQ(silent.getFourier(), std::vector<float>(1024, 0.0f));
  EXPECT_EQ(empty.getFourier(), std::vector<float>(1024, 0.0f));
  EXPECT_TRUE(silent.getSpectrum(0).empty());
  EXPECT_TRUE(silent.getSpectrum(-3).empty());
}

TEST(AudioSpectrumTest, FourierMeasuresTheMonoSum) {
  AudioBuffer b;
  b.resize(2048, 2);
  for (uint32_t i = 0; i < 2048; ++i) {
    b.getChannel(0)[i] = sine(0.0625, 100, i);
    b.getChannel(1)[i] = sine(0.0625, 100, i);
  }
  const auto bins = b.getFourier();
  ASSERT_EQ(bins.size(), 1024u);
  // |X[100]| = 0.125 × 1024, × 48.
  EXPECT_NEAR(bins[100], 0.125 * 1024 * 48, 1.0);
  EXPECT_EQ(argmax(bins), 100u);
  EXPECT_LT(bins[300], 1.0f);
}

TEST(AudioSpectrumTest, FourierReportsTheLastBlockWrappedOverTheStart) {
  // 5000 samples: the block from 4096 runs over samples 4096 .. 4999 and 0 .. 1143, which hold a
  // tone at bin 300; the rest of the buffer holds a tone at bin 50.
  AudioBuffer b;
  b.resize(5000, 1);
  for (uint32_t i = 0; i < 5000; ++i) b.getChannel(0)[i] = sine(0.1, 50, i);
  for (uint32_t k = 0; k < 2048; ++k) b.getChannel(0)[(4096 + k) % 5000] = sine(0.1, 300, k);
  const auto bins = b.getFourier();
  EXPECT_EQ(argmax(bins), 300u);
  // One row counts twice in the mono sum: 0.2 × 1024 × 48.
  EXPECT_NEAR(bins[300], 0.2 * 1024 * 48, 2.0);
  EXPECT_LT(bins[50], 1.0f);
}

}  // namespace
