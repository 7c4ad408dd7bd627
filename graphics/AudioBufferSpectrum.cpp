// The two spectra of an audio buffer: the 512-band level spectrum resampled to any band count, and
// the plain magnitude spectrum of the mono sum. Scratch arrays are per call, so buffers may be
// analysed on several threads at once.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "graphics/AudioBuffer.h"

namespace Media {

namespace {

constexpr int kSize = 2048;
constexpr int kBins = 1024;
constexpr int kBands = 512;

// cos and sin of r × 2π / 2048 for r = 0 .. 1023, the angles of the transform's groups.
struct Twiddles {
  std::array<float, kBins> cos;
  std::array<float, kBins> sin;
  Twiddles() {
    constexpr float step = 0.0030679617f;
    for (int r = 0; r < kBins; ++r) {
      cos[r] = std::cos(static_cast<float>(r) * step);
      sin[r] = std::sin(static_cast<float>(r) * step);
    }
  }
};

// Band edges in bins: near-geometric from bin 2, the ninth-power term taking over towards bin 1024.
struct BandEdges {
  std::array<float, kBands + 1> e;
  BandEdges() {
    const float factor = std::pow(384.0f, 1.0f / 512.0f);
    float g = 2.0f;
    e[0] = 2.0f;
    for (int i = 1; i <= kBands; ++i) {
      g *= factor;
      e[i] = std::pow(static_cast<float>(i) * (1.0f / 512.0f), 9.0f) * 256.0f + g;
    }
  }
};

// Next value of an incrementally bit-reversed counter whose top bit is topMask.
inline int nextReversed(int j, int topMask) {
  int mask = topMask;
  j ^= mask;
  while (j < mask) {
    mask >>= 1;
    j ^= mask;
  }
  return j;
}

inline float clampLevel(float v) { return std::clamp(v, 0.0f, 32767.0f); }

// re[k] = x[(start + k) mod n]: a block running past the end continues from the start.
void loadBlock(const float* x, uint64_t n, uint64_t start, float* re) {
  if (start + kSize <= n) {
    std::memcpy(re, x + start, sizeof(float) * kSize);
    return;
  }
  for (int k = 0; k < kSize; ++k) re[k] = x[(start + static_cast<uint64_t>(k)) % n];
}

struct Scratch {
  std::array<float, kSize> re;
  std::array<float, kSize> im;
  std::array<float, kBins> power;
  std::array<float, kBins> filled;
  std::array<float, kBins> bands;
};

// Weighted average over the neighbours that exist.
float average(const std::vector<float>& t, int j, int radius, const float* weights) {
  float sum = 0.0f;
  float weight = 0.0f;
  const int count = static_cast<int>(t.size());
  for (int d = -radius; d <= radius; ++d) {
    const int at = j + d;
    if (at < 0 || at >= count) continue;
    const float w = weights[std::abs(d)];
    sum += w * t[at];
    weight += w;
  }
  return sum / weight;
}

}  // namespace

void fastFourierTransform(float* re, float* im) {
  static const Twiddles twiddles;
  std::fill(im, im + kSize, 0.0f);
  int j = 0;
  for (int i = 1; i < kSize - 1; ++i) {
    j = nextReversed(j, kSize / 2);
    if (i < j) {
      std::swap(re[i], re[j]);
      std::swap(im[i], im[j]);
    }
  }
  for (int h = 1; h < kSize; h <<= 1) {
    const int groups = kSize / (2 * h);
    int r = 0;
    for (int g = 0; g < groups; ++g) {
      if (g > 0) r = nextReversed(r, kBins / 2);
      const float c = twiddles.cos[r];
      const float s = twiddles.sin[r];
      const int base = 2 * h * g;
      for (int k = base; k < base + h; ++k) {
        const float ar = re[k], ai = im[k];
        const float br = re[k + h], bi = im[k + h];
        re[k] = ar + br;
        im[k] = ai + bi;
        const float dr = ar - br, di = ai - bi;
        re[k + h] = dr * c - di * s;
        im[k + h] = dr * s + di * c;
      }
    }
  }
}

void integrateSpectrumBands(const float* power, float* bands) {
  static const BandEdges edges;
  std::fill(bands, bands + kBins, 0.0f);
  auto q = [power](int64_t bin) { return power[std::clamp<int64_t>(bin, 0, kBins - 1)]; };
  for (int i = 0; i < kBands; ++i) {
    const float lo = edges.e[i];
    const float hi = edges.e[i + 1];
    const auto m = static_cast<int64_t>(lo);
    if (hi - lo < 1.0f) {
      const float t = static_cast<float>(m + 1) - lo;
      bands[i] = ((1.0f - t) * q(m + 1) + t * q(m)) * (hi - lo);
      continue;
    }
    float value = 0.0f;
    float f = lo;
    if (f != std::trunc(f)) {
      value = (static_cast<float>(m + 1) - f) * q(m);
      f = static_cast<float>(m + 1);
    }
    const int64_t whole = static_cast<int64_t>(hi) - static_cast<int64_t>(f);
    for (int64_t b = 0; b < whole; ++b) {
      value += q(static_cast<int64_t>(f));
      f += 1.0f;
    }
    if (hi > f) value += (hi - f) * q(static_cast<int64_t>(f));
    bands[i] = value;
  }
}

std::vector<float> AudioBuffer::getSpectrum(int32_t bandCount) const {
  const int count = std::min(bandCount, 1024);
  if (count < 1) return {};
  auto scratch = std::make_unique<Scratch>();
  Scratch& w = *scratch;
  std::vector<float> peak(kBands, 0.0f);
  const uint64_t n = samples;
  for (uint64_t start = 0; start < n; start += kSize) {
    for (int ch = 0; ch < 2; ++ch) {
      loadBlock(getChannel(ch), n, start, w.re.data());
      fastFourierTransform(w.re.data(), w.im.data());
      for (int k = 0; k < kBins; ++k) w.power[k] = w.re[k] * w.re[k] + w.im[k] * w.im[k];
      // A bin lower than both neighbours is filled up to the lower of them.
      w.filled = w.power;
      for (int k = 1; k <= 510; ++k) {
        w.filled[k] = std::max(w.power[k], std::min(w.power[k - 1], w.power[k + 1]));
      }
      integrateSpectrumBands(w.filled.data(), w.bands.data());
      for (int i = 0; i < kBands; ++i) {
        peak[i] = std::max(peak[i], clampLevel(std::sqrt(w.bands[i]) * 48.0f - 64.0f));
      }
    }
  }

  std::vector<float> smooth(kBands + 1, 0.0f);  // smooth[512] stays 0: the top values fade out
  const float peakWeights[] = {512.0f, 256.0f};
  for (int i = 0; i < kBands; ++i) smooth[i] = average(peak, i, 1, peakWeights);

  std::vector<float> t(count, 0.0f);
  if (count > kBands) {
    for (int j = 0; j < count; ++j) {
      const float a = static_cast<float>(j) * 512.0f / static_cast<float>(count);
      const int m = static_cast<int>(a);
      const float weight = static_cast<float>(m + 1) - a;
      t[j] = weight * smooth[m] + (1.0f - weight) * smooth[m + 1];
    }
  } else {
    for (int k = 0; k < kBands; ++k) {
      const int m = (k * count + 256) / 512;
      if (m < count) t[m] = std::max(t[m], smooth[k]);
    }
  }

  if (count < 16) return t;
  std::vector<float> result(count);
  if (count < 128) {
    const float weights[] = {512.0f, static_cast<float>(2 * count)};
    for (int j = 0; j < count; ++j) result[j] = average(t, j, 1, weights);
  } else {
    const int radius = (2 * count) / 256;
    float weights[9];
    for (int d = 0; d <= radius; ++d) weights[d] = static_cast<float>(radius + 1 - d);
    for (int j = 0; j < count; ++j) result[j] = average(t, j, radius, weights);
  }
  return result;
}

std::vector<float> AudioBuffer::getFourier() const {
  std::vector<float> result(kBins, 0.0f);
  RawAudioBuffer mono;
  mono.channels = 1;
  mono.formatTag = 3;
  mono.bitsPerSample = 32;
  mono.blockAlign = 4;
  convertTo(mono);
  const uint64_t n = static_cast<uint32_t>(mono.sampleCount);
  if (n == 0) return result;
  // Every block overwrites the result, so only the last one is transformed.
  const uint64_t last = (n - 1) / kSize * kSize;
  auto scratch = std::make_unique<Scratch>();
  loadBlock(static_cast<const float*>(mono.data.data()), n, last, scratch->re.data());
  fastFourierTransform(scratch->re.data(), scratch->im.data());
  for (int k = 0; k < kBins; ++k) {
    const float re = scratch->re[k], im = scratch->im[k];
    result[k] = clampLevel(std::sqrt(re * re + im * im) * 48.0f);
  }
  return result;
}

}  // namespace Media
