/*
 * Computes the two noise tables on the CPU and puts a table into a GPU image. Both tables start
 * from kSeed and advance through next, so they come out the same in each run, and no state is kept
 * between calls.
 */
#include "graphics/NoiseTexture.h"

#include <algorithm>
#include <utility>

#include "graphics/ResourceBuffer.h"

namespace Media::Noise {

namespace {
constexpr size_t kCount = size_t{kSize} * kSize;
}

uint64_t next(uint64_t x) {
  const uint64_t q = x / 135829u;
  x = x * 97555u - q * 135829u;
  x = x ^ (x << 17) ^ 0x137BD137BD137BD1ull;
  x = x ^ (x >> 19) ^ 0x37BD137BD137BD13ull;
  x = x ^ (x << 41) ^ 0x7BD137BD137BD137ull;
  x = x ^ (x >> 47) ^ 0xBD137BD137BD137Bull;
  return x;
}

std::vector<float> makePermutation() {
  std::vector<float> v(kCount);
  for (size_t k = 0; k < kCount; ++k) v[k] = (static_cast<float>(k) + 0.5f) / 65536.0f;
  uint64_t x = kSeed;
  for (size_t i = 0; i < kCount; ++i) {
    for (int n = 0; n < 4; ++n) {
      x = next(x);
      // The low 16 bits give 0 to 65535, exactly the table's index range, and swapping keeps each
      // value present once whatever the generator yields.
      std::swap(v[i], v[x & 0xFFFFu]);
    }
  }
  return v;
}

std::vector<float> makeSmooth() {
  std::vector<float> u(kCount);
  uint64_t x = kSeed;
  constexpr uint64_t kModulus = (uint64_t{1} << 32) + 1;
  for (size_t k = 0; k < kCount; ++k) {
    x = next(x);
    u[k] = static_cast<float>(static_cast<double>(x % kModulus) * 0x1p-32);
  }
  std::vector<float> s(kCount);
  constexpr uint32_t kMask = kSize - 1;
  for (uint32_t y = 0; y < kSize; ++y) {
    // Unsigned wrap and the mask turn row -1 into 255 and row 256 into 0, which needs kSize to be
    // a power of two.
    const uint32_t rows[3] = {((y - 1) & kMask) * kSize, y * kSize, ((y + 1) & kMask) * kSize};
    for (uint32_t c = 0; c < kSize; ++c) {
      const uint32_t l = (c - 1) & kMask, r = (c + 1) & kMask;
      float sum = 0;
      for (int i = 0; i < 3; ++i) {
        const float w = i == 1 ? 2.0f : 1.0f;
        sum += w * (u[rows[i] + l] + 2.0f * u[rows[i] + c] + u[rows[i] + r]);
      }
      s[y * kSize + c] = sum;
    }
  }
  const auto [low, high] = std::minmax_element(s.begin(), s.end());
  // Copied out first because low and high point into s, which the loop overwrites.
  const float m0 = *low, range = *high - *low;
  for (float& value : s) value = (value - m0) / range - 0.5f;
  return s;
}

std::shared_ptr<ResourceBuffer> upload(const std::vector<float>& values) {
  auto buffer = std::make_shared<ResourceBuffer>(0, 0, Gpu::Format::R32_FLOAT);
  buffer->width = kSize;
  buffer->height = kSize;
  // A row is 1024 bytes; values must hold all 65536 floats, as only its pointer is passed on.
  const Gpu::SubresourceData rows{values.data(), kSize * sizeof(float), static_cast<uint32_t>(kCount * sizeof(float))};
  buffer->createTexture2D(&rows);
  return buffer;
}

}  // namespace Media::Noise
