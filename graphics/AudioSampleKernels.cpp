/*
 * Converts, mixes and interleaves audio samples, with a plain and a 256-bit version of each loop
 * except the 24-bit conversion, which is plain only. The public functions call through a table of
 * function pointers that is filled once, on first use, from the processor's features. The vector
 * versions take eight samples or frames per step and, addScaled apart, pass the rest to the plain
 * loop with the pointers advanced. Rounding and saturation must therefore agree between the two,
 * since one call can use both.
 */
#include "graphics/AudioSampleKernels.h"

#include <immintrin.h>

#include <cmath>
#include <cstring>

namespace Media::AudioKernels {

namespace {

constexpr float kPcm16Scale = 1.0f / 32768.0f;       // 2^-15
constexpr float kPcm32Scale = 1.0f / 2147483648.0f;  // 2^-31

// Built from single bytes, so p may have any alignment. The casts restore the sign: bytes 00 80
// give 0x8000, which becomes -32768 and, once scaled, -1.0.
inline int16_t readPcm16(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))); }

// The three bytes in the upper 24 bits of a signed 32-bit value.
inline int32_t readPcm24(const uint8_t* p) {
  // The sample sits 8 bits up, so its top bit becomes the sign bit and the result is 256 times the
  // sample. Bytes FF FF FF, a sample of -1, give 0xFFFFFF00 = -256.
  const uint32_t v =
      (static_cast<uint32_t>(p[0]) << 8) | (static_cast<uint32_t>(p[1]) << 16) | (static_cast<uint32_t>(p[2]) << 24);
  return static_cast<int32_t>(v);
}

// Saturation as the vector path does it (maxps, then minps): NaN ends up at the lower bound.
inline int16_t toPcm16(float x) {
  float v = x * 32768.0f;
  // A comparison with NaN is false, so this form picks the bound; testing v < -32768.0f and
  // keeping v otherwise would let NaN through.
  v = v > -32768.0f ? v : -32768.0f;
  v = v < 32767.0f ? v : 32767.0f;
  // lrintf follows the current rounding mode, by default nearest with ties to even: 0.5 gives 0
  // and 1.5 gives 2. The clamp comes first because a sample of 1.0 scales to 32768, which an
  // int16_t cannot hold; it ends as 32767.
  return static_cast<int16_t>(std::lrintf(v));
}

// ---- plain loops ----

void addScaledPlain(float* dst, const float* src, float gain, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) dst[i] += src[i] * gain;
}

void pcm16ToFloatPlain(const uint8_t* in, float* left, float* right, uint32_t frames, int32_t channels) {
  if (channels == 2) {
    for (uint32_t i = 0; i < frames; ++i) {
      left[i] = static_cast<float>(readPcm16(in + i * 4)) * kPcm16Scale;
      right[i] = static_cast<float>(readPcm16(in + i * 4 + 2)) * kPcm16Scale;
    }
  } else {
    // Both rows get the same value, so left and right may be the same row, as they are in a
    // one-channel AudioBuffer.
    for (uint32_t i = 0; i < frames; ++i) left[i] = right[i] = static_cast<float>(readPcm16(in + i * 2)) * kPcm16Scale;
  }
}

void deinterleaveFloatPlain(const float* in, float* left, float* right, uint32_t frames) {
  for (uint32_t i = 0; i < frames; ++i) {
    left[i] = in[i * 2];
    right[i] = in[i * 2 + 1];
  }
}

void floatToPcm16Plain(const float* left, const float* right, int16_t* out, uint32_t frames) {
  for (uint32_t i = 0; i < frames; ++i) {
    out[i * 2] = toPcm16(left[i]);
    out[i * 2 + 1] = toPcm16(right[i]);
  }
}

void interleaveFloatPlain(const float* left, const float* right, float* out, uint32_t frames) {
  for (uint32_t i = 0; i < frames; ++i) {
    out[i * 2] = left[i];
    out[i * 2 + 1] = right[i];
  }
}

void sumPlain(const float* a, const float* b, float* out, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) out[i] = a[i] + b[i];
}

// ---- 256-bit loops ----

#define KINELO_AVX2 __attribute__((target("avx2,fma")))

// The target attribute lets the compiler use AVX2 and FMA in these functions whatever the build
// flags, so they may run only after chooseTable has found both features.
KINELO_AVX2 void addScaledAvx2(float* dst, const float* src, float gain, uint32_t count) {
  const __m256 g = _mm256_set1_ps(gain);
  uint32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    _mm256_storeu_ps(dst + i, _mm256_fmadd_ps(_mm256_loadu_ps(src + i), g, _mm256_loadu_ps(dst + i)));
  }
  // std::fmaf rounds once, like the vector step, so a sample's result does not depend on whether
  // it falls in the tail. With count 19 the vectors cover 0 to 15 and this loop 16 to 18.
  for (; i < count; ++i) dst[i] = std::fmaf(src[i], gain, dst[i]);
}

// Eight interleaved frames (a: frames 0-3, b: frames 4-7) to eight left and eight right values.
KINELO_AVX2 inline void splitFrames(__m256 a, __m256 b, float* left, float* right) {
  const __m256 l = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));  // L0 L1 L4 L5 | L2 L3 L6 L7
  const __m256 r = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
  // The shuffle works within 128-bit lanes and leaves the pairs out of order. Moving them as
  // 64-bit units in the order 0, 2, 1, 3 gives L0 to L7.
  _mm256_storeu_ps(left, _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(l), _MM_SHUFFLE(3, 1, 2, 0))));
  _mm256_storeu_ps(right, _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(r), _MM_SHUFFLE(3, 1, 2, 0))));
}

KINELO_AVX2 void pcm16ToFloatAvx2(const uint8_t* in, float* left, float* right, uint32_t frames, int32_t channels) {
  const __m256 scale = _mm256_set1_ps(kPcm16Scale);
  uint32_t i = 0;
  if (channels == 2) {
    for (; i + 8 <= frames; i += 8) {
      // These 32 bytes are eight stereo frames, four in each half. in counts bytes, hence 4 per
      // frame here and 2 in the mono branch.
      const __m256i raw = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i * 4));
      const __m256 a = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm256_castsi256_si128(raw))), scale);
      const __m256 b =
          _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm256_extracti128_si256(raw, 1))), scale);
      splitFrames(a, b, left + i, right + i);
    }
    // A 16-bit integer and a power-of-two scale are exact in float, so the tail gives the same
    // values as a vector step would.
    pcm16ToFloatPlain(in + i * 4, left + i, right + i, frames - i, 2);
  } else {
    for (; i + 8 <= frames; i += 8) {
      const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i * 2));
      const __m256 v = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(raw)), scale);
      _mm256_storeu_ps(left + i, v);
      _mm256_storeu_ps(right + i, v);
    }
    pcm16ToFloatPlain(in + i * 2, left + i, right + i, frames - i, 1);
  }
}

KINELO_AVX2 void deinterleaveFloatAvx2(const float* in, float* left, float* right, uint32_t frames) {
  uint32_t i = 0;
  for (; i + 8 <= frames; i += 8) {
    splitFrames(_mm256_loadu_ps(in + i * 2), _mm256_loadu_ps(in + i * 2 + 8), left + i, right + i);
  }
  deinterleaveFloatPlain(in + i * 2, left + i, right + i, frames - i);
}

KINELO_AVX2 void floatToPcm16Avx2(const float* left, const float* right, int16_t* out, uint32_t frames) {
  const __m256 scale = _mm256_set1_ps(32768.0f);
  // max returns its second operand when either is NaN, so the bound must stay second for NaN to
  // become -32768 as in toPcm16. The clamp must also precede the integer conversion, which turns
  // values beyond 32 bits into the most negative integer: a sample of 65536.0 would otherwise come
  // out as -32768 instead of 32767.
  const __m256 lo = _mm256_set1_ps(-32768.0f);
  const __m256 hi = _mm256_set1_ps(32767.0f);
  uint32_t i = 0;
  for (; i + 8 <= frames; i += 8) {
    const __m256 l = _mm256_mul_ps(_mm256_loadu_ps(left + i), scale);
    const __m256 r = _mm256_mul_ps(_mm256_loadu_ps(right + i), scale);
    // Per 128-bit lane: (L0 R0 L1 R1) and (L2 R2 L3 R3); packing them gives the frames in order.
    const __m256 first = _mm256_min_ps(_mm256_max_ps(_mm256_unpacklo_ps(l, r), lo), hi);
    const __m256 second = _mm256_min_ps(_mm256_max_ps(_mm256_unpackhi_ps(l, r), lo), hi);
    const __m256i packed = _mm256_packs_epi32(_mm256_cvtps_epi32(first), _mm256_cvtps_epi32(second));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i * 2), packed);
  }
  floatToPcm16Plain(left + i, right + i, out + i * 2, frames - i);
}

KINELO_AVX2 void interleaveFloatAvx2(const float* left, const float* right, float* out, uint32_t frames) {
  uint32_t i = 0;
  for (; i + 8 <= frames; i += 8) {
    const __m256 l = _mm256_loadu_ps(left + i);
    const __m256 r = _mm256_loadu_ps(right + i);
    const __m256 a = _mm256_unpacklo_ps(l, r);  // frames 0 1 | 4 5
    const __m256 b = _mm256_unpackhi_ps(l, r);  // frames 2 3 | 6 7
    // Unpacking stays within lanes, so the low lanes of a and b (0x20) hold frames 0 to 3 and the
    // high lanes (0x31) frames 4 to 7.
    _mm256_storeu_ps(out + i * 2, _mm256_permute2f128_ps(a, b, 0x20));
    _mm256_storeu_ps(out + i * 2 + 8, _mm256_permute2f128_ps(a, b, 0x31));
  }
  interleaveFloatPlain(left + i, right + i, out + i * 2, frames - i);
}

KINELO_AVX2 void sumAvx2(const float* a, const float* b, float* out, uint32_t count) {
  uint32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    // Both loads precede the store, so out may be exactly a or b.
    _mm256_storeu_ps(out + i, _mm256_add_ps(_mm256_loadu_ps(a + i), _mm256_loadu_ps(b + i)));
  }
  sumPlain(a + i, b + i, out + i, count - i);
}

// The plain functions set the pointer types, so a vector version with another signature does not
// compile. interleaveFloat and sum share one type, though: swapping them in chooseTable's lists
// would compile and produce wrong sound, so those lists must follow this order.
struct Table {
  decltype(&addScaledPlain) addScaled;
  decltype(&pcm16ToFloatPlain) pcm16ToFloat;
  decltype(&deinterleaveFloatPlain) deinterleaveFloat;
  decltype(&floatToPcm16Plain) floatToPcm16;
  decltype(&interleaveFloatPlain) interleaveFloat;
  decltype(&sumPlain) sum;
};

Table chooseTable() {
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) {
    return {addScaledAvx2, pcm16ToFloatAvx2, deinterleaveFloatAvx2, floatToPcm16Avx2, interleaveFloatAvx2, sumAvx2};
  }
  return {addScaledPlain, pcm16ToFloatPlain, deinterleaveFloatPlain, floatToPcm16Plain, interleaveFloatPlain, sumPlain};
}

const Table& table() {
  // C++ initialises a local static once even if several threads make the first call; later calls
  // only read it.
  static const Table chosen = chooseTable();
  return chosen;
}

}  // namespace

void addScaled(float* dst, const float* src, float gain, uint32_t count) { table().addScaled(dst, src, gain, count); }

void pcm16ToFloat(const uint8_t* in, float* left, float* right, uint32_t frames, int32_t channels) {
  table().pcm16ToFloat(in, left, right, frames, channels);
}

void pcm24ToFloat(const uint8_t* in, float* left, float* right, uint32_t frames, int32_t channels) {
  const uint32_t step = channels == 2 ? 6 : 3;
  for (uint32_t i = 0; i < frames; ++i) {
    const uint8_t* p = in + i * step;
    // The scale undoes the 8-bit shift of readPcm24 as well: 2^8 × 2^-31 = 2^-23. A 24-bit sample
    // fits float's significand, so nothing is rounded.
    left[i] = static_cast<float>(readPcm24(p)) * kPcm32Scale;
    right[i] = channels == 2 ? static_cast<float>(readPcm24(p + 3)) * kPcm32Scale : left[i];
  }
}

void deinterleaveFloat(const float* in, float* left, float* right, uint32_t frames) {
  table().deinterleaveFloat(in, left, right, frames);
}

void floatToPcm16(const float* left, const float* right, int16_t* out, uint32_t frames) {
  table().floatToPcm16(left, right, out, frames);
}

void interleaveFloat(const float* left, const float* right, float* out, uint32_t frames) {
  table().interleaveFloat(left, right, out, frames);
}

void sum(const float* a, const float* b, float* out, uint32_t count) { table().sum(a, b, out, count); }

}  // namespace Media::AudioKernels
