/*
 * Three audio effects that work on an object's sound block by block. The fade and the mono filter
 * rewrite the samples in place and return the buffer they were given, while the volume filter
 * changes only the gains in the audio context. Sample loops go through kernels(), which picks AVX2
 * or plain versions once for the whole process. Both versions run over rows padded to eight
 * samples, so their callers must pass the padded count.
 */
#include "effects/filters/AudioFilters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <immintrin.h>

#include "effect/BuiltinEffectTable.h"
#include "effect/EffectContext.h"
#include "graphics/AudioBuffer.h"
#include "project/Scene.h"
#include "render/RenderAudioWorker.h"

namespace Effect {

namespace {

constexpr const wchar_t* kAudioEffectLabel = L"音声効果";
constexpr uint32_t kLanes = 8;

// The rows of AudioBuffer are padded to whole eight-sample steps, so the loops run over them whole.
uint32_t paddedCount(uint32_t samples) { return (samples + kLanes - 1) / kLanes * kLanes; }

// Runs in each constructor after EffectBase has received the effect's own name; the label set here
// is shared by all three.
void setAudioFilterHeader(EffectBase& effect) {
  effect.label = kAudioEffectLabel;
  effect.filterObject = true;
}

double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }

// row[i] *= start + i x step over count samples, count a multiple of eight.
void rampPlain(float* row, uint32_t count, float start, float step) {
  for (uint32_t i = 0; i < count; ++i) row[i] *= start + static_cast<float>(i) * step;
}

// left[i] = right[i] = wl x left[i] + wr x right[i]; left and right may be the same row.
void monoPlain(float* left, float* right, uint32_t count, float wl, float wr) {
  // The sum is complete before either row is written, which is what lets left and right be the
  // same row. fmaf rounds once, like the fused instruction in monoAvx2.
  for (uint32_t i = 0; i < count; ++i) {
    const float m = std::fmaf(wl, left[i], wr * right[i]);
    left[i] = m;
    right[i] = m;
  }
}

// Compiles just the marked functions for AVX2 and FMA, so they may run only after the processor
// check in kernels().
#define KINELO_AVX2 __attribute__((target("avx2,fma")))

KINELO_AVX2 void rampAvx2(float* row, uint32_t count, float start, float step) {
  const __m256 lanes = _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256 s = _mm256_set1_ps(step);
  const __m256 g0 = _mm256_set1_ps(start);
  for (uint32_t i = 0; i < count; i += kLanes) {
    const __m256 index = _mm256_add_ps(_mm256_set1_ps(static_cast<float>(i)), lanes);
    // start + index x step rounded as the plain loop rounds it: the product first, then the sum.
    const __m256 gain = _mm256_add_ps(g0, _mm256_mul_ps(index, s));
    // The aligned load and store need rows on 32-byte boundaries, and each pass touches eight
    // samples, hence the padded count.
    _mm256_store_ps(row + i, _mm256_mul_ps(_mm256_load_ps(row + i), gain));
  }
}

KINELO_AVX2 void monoAvx2(float* left, float* right, uint32_t count, float wl, float wr) {
  const __m256 l = _mm256_set1_ps(wl);
  const __m256 r = _mm256_set1_ps(wr);
  for (uint32_t i = 0; i < count; i += kLanes) {
    const __m256 m = _mm256_fmadd_ps(l, _mm256_load_ps(left + i), _mm256_mul_ps(r, _mm256_load_ps(right + i)));
    _mm256_store_ps(left + i, m);
    _mm256_store_ps(right + i, m);
  }
}

struct Kernels {
  decltype(&rampPlain) ramp;
  decltype(&monoPlain) mono;
};

// The choice is made on the first call; the static's initialisation is thread-safe.
const Kernels& kernels() {
  static const Kernels chosen = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")
                                    ? Kernels{rampAvx2, monoAvx2}
                                    : Kernels{rampPlain, monoPlain};
  return chosen;
}

}  // namespace

FadeGains computeFadeGains(double fadeIn, double fadeOut, double t, double r, double d) {
  double g0 = 1;
  double g1 = 1;
  if (fadeIn > 0 && fadeIn > t) {
    g0 = clamp01(t / fadeIn);
    g1 = clamp01((t + d) / fadeIn);
  }
  if (fadeOut > 0 && fadeOut > r) {
    // At the last frame r is 0 and r - d is negative; the clamp makes both gains 0.
    g0 = std::min(g0, clamp01(r / fadeOut));
    g1 = std::min(g1, clamp01((r - d) / fadeOut));
  }
  return {static_cast<float>(g0), static_cast<float>(g1)};
}

AudioFadeFilter::AudioFadeFilter()
    : EffectBase(L"音量フェード", EffectKind::Filter, EffectMedia::Audio, EffectMenuClass::Audio) {
  setAudioFilterHeader(*this);
}

std::shared_ptr<EffectBase> AudioFadeFilter::create() const { return std::make_shared<AudioFadeFilter>(); }

std::shared_ptr<Media::AudioBuffer> AudioFadeFilter::filterAudio(EffectContext& context,
                                                                 std::shared_ptr<Media::AudioBuffer> sound) {
  if (!sound || sound->samples == 0 || !context.scene || !context.object) return sound;
  // Seconds per frame: a scale of 1 and a rate of 25 give 0.04.
  const double d = static_cast<double>(context.scene->videoScale) / context.scene->videoRate;
  const double t = (context.time - context.object->start) * d;
  const double r = (context.object->end - context.object->start) * d - t;
  const FadeGains gains = computeFadeGains(fadeIn.getValue(context), fadeOut.getValue(context), t, r, d);
  if (gains.start == 1 && gains.end == 1) return sound;
  // Dividing by the unpadded count makes the ramp reach the end gain one sample past the block,
  // where the next block begins. The check for zero samples above protects this division.
  const float step = (gains.end - gains.start) / static_cast<float>(sound->samples);
  const uint32_t count = paddedCount(sound->samples);
  for (int32_t c = 0; c < sound->channels; ++c) kernels().ramp(sound->getChannel(c), count, gains.start, step);
  return sound;
}

AudioMonoFilter::AudioMonoFilter()
    : EffectBase(L"モノラル化", EffectKind::Filter, EffectMedia::Audio, EffectMenuClass::Audio) {
  setAudioFilterHeader(*this);
}

std::shared_ptr<EffectBase> AudioMonoFilter::create() const { return std::make_shared<AudioMonoFilter>(); }

std::shared_ptr<Media::AudioBuffer> AudioMonoFilter::filterAudio(EffectContext& context,
                                                                 std::shared_ptr<Media::AudioBuffer> sound) {
  if (!sound || sound->samples == 0) return sound;
  const float k = static_cast<float>(ratio.getValue(context) * 0.01);
  // Only one side is turned down. A ratio of 50 gives weights 0.5 and 1, -100 gives 1 and 0, and 0
  // gives a plain sum with both at 1.
  const float wl = k > 0 ? 1 - k : 1.0f;
  const float wr = k < 0 ? 1 + k : 1.0f;
  // A one-channel block answers its only row for channel 1, so it is scaled by wL + wR.
  kernels().mono(sound->getChannel(0), sound->getChannel(1), paddedCount(sound->samples), wl, wr);
  return sound;
}

AudioVolume::AudioVolume() : EffectBase(L"音量調整", EffectKind::Filter, EffectMedia::Audio, EffectMenuClass::Audio) {
  setAudioFilterHeader(*this);
}

std::shared_ptr<EffectBase> AudioVolume::create() const { return std::make_shared<AudioVolume>(); }

// Never touches sound, so a null buffer passes through. The gains are multiplied, so several of
// these filters on one object add up in effect.
std::shared_ptr<Media::AudioBuffer> AudioVolume::filterAudio(EffectContext& context,
                                                             std::shared_ptr<Media::AudioBuffer> sound) {
  Render::RenderObjectAudio& audio = context.audio();
  const float v = static_cast<float>(volume.getValue(context) * 0.01);
  audio.volumeLeft *= v;
  audio.volumeRight *= v;
  const float b = static_cast<float>(balance.getValue(context) * 0.01);
  // Balance only lowers the opposite side: 50 halves the left gain and leaves the right one as it
  // is.
  if (b > 0) audio.volumeLeft *= 1 - b;
  if (b < 0) audio.volumeRight *= 1 + b;
  return sound;
}

// The names match those the constructors give to EffectBase; keep the two in step when changing
// one.
void provideAudioFilters() {
  provideBuiltinEffect<AudioFadeFilter>(L"音量フェード");
  provideBuiltinEffect<AudioMonoFilter>(L"モノラル化");
  provideBuiltinEffect<AudioVolume>(L"音量調整");
}

}  // namespace Effect
