// The sound paths of preview and output, on one second of 48 kHz stereo: PCM blocks to float,
// mixing with gains, float to interleaved 16-bit and float, and the spectrum of the waveform object.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/AudioBuffer.h"
#include "graphics/AudioSampleKernels.h"

namespace {

constexpr uint32_t kFrames = 48000;

void fillTone(Media::AudioBuffer& b) {
  b.resize(kFrames, 2);
  for (uint32_t i = 0; i < kFrames; ++i) {
    b.getChannel(0)[i] = 0.8f * std::sin(static_cast<float>(i) * 0.0575f);
    b.getChannel(1)[i] = 0.6f * std::sin(static_cast<float>(i) * 0.0862f);
  }
}

void setBytes(benchmark::State& state, uint64_t perIteration) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * perIteration));
}

void BM_Pcm16StereoToFloat(benchmark::State& state) {
  Media::PcmAudioBlock block;
  block.formatTag = 1;
  block.bitsPerSample = 16;
  block.channels = 2;
  block.data.allocMemory(kFrames * 4);
  auto* pcm = static_cast<int16_t*>(block.data.data());
  for (uint32_t i = 0; i < kFrames * 2; ++i) pcm[i] = static_cast<int16_t>(i * 37);
  for (auto _ : state) {
    Media::AudioBlockBuffer buffer(block);
    benchmark::DoNotOptimize(buffer.getChannel(1)[kFrames - 1]);
  }
  setBytes(state, kFrames * 4);
}
BENCHMARK(BM_Pcm16StereoToFloat);

// The conversion alone, into rows that already exist (the block constructor above also pays for
// two fresh rows, mostly in page faults).
void BM_Pcm16StereoKernel(benchmark::State& state) {
  std::vector<int16_t> pcm(kFrames * 2);
  for (uint32_t i = 0; i < kFrames * 2; ++i) pcm[i] = static_cast<int16_t>(i * 37);
  Media::AudioBuffer rows;
  rows.resize(kFrames, 2);
  for (auto _ : state) {
    Media::AudioKernels::pcm16ToFloat(reinterpret_cast<const uint8_t*>(pcm.data()), rows.getChannel(0),
                                      rows.getChannel(1), kFrames, 2);
    benchmark::ClobberMemory();
  }
  setBytes(state, kFrames * 4);
}
BENCHMARK(BM_Pcm16StereoKernel);

void BM_Pcm24StereoToFloat(benchmark::State& state) {
  Media::PcmAudioBlock block;
  block.formatTag = 1;
  block.bitsPerSample = 24;
  block.channels = 2;
  block.data.allocMemory(kFrames * 6);
  auto* bytes = static_cast<uint8_t*>(block.data.data());
  for (uint32_t i = 0; i < kFrames * 6; ++i) bytes[i] = static_cast<uint8_t>(i * 13);
  for (auto _ : state) {
    Media::AudioBlockBuffer buffer(block);
    benchmark::DoNotOptimize(buffer.getChannel(1)[kFrames - 1]);
  }
  setBytes(state, kFrames * 6);
}
BENCHMARK(BM_Pcm24StereoToFloat);

void BM_FloatStereoToFloat(benchmark::State& state) {
  Media::PcmAudioBlock block;
  block.formatTag = 3;
  block.bitsPerSample = 32;
  block.channels = 2;
  block.data.allocMemory(kFrames * 8);
  std::memset(block.data.data(), 0, kFrames * 8);
  for (auto _ : state) {
    Media::AudioBlockBuffer buffer(block);
    benchmark::DoNotOptimize(buffer.getChannel(1)[kFrames - 1]);
  }
  setBytes(state, kFrames * 8);
}
BENCHMARK(BM_FloatStereoToFloat);

void BM_MixWithGains(benchmark::State& state) {
  Media::AudioBuffer source, mix;
  fillTone(source);
  mix.resize(kFrames, 2);
  mix.clear();
  for (auto _ : state) {
    mix.addScaled(source, 0.7f, 0.3f);
    benchmark::ClobberMemory();
  }
  setBytes(state, kFrames * 8);
}
BENCHMARK(BM_MixWithGains);

void BM_ConvertTo(benchmark::State& state, int channels, int format, int bits, int blockAlign) {
  Media::AudioBuffer b;
  fillTone(b);
  Media::RawAudioBuffer raw;
  raw.channels = channels;
  raw.formatTag = format;
  raw.bitsPerSample = bits;
  raw.blockAlign = blockAlign;
  for (auto _ : state) {
    b.convertTo(raw);
    benchmark::DoNotOptimize(raw.data.data());
    benchmark::ClobberMemory();
  }
  setBytes(state, kFrames * 8);
}
BENCHMARK_CAPTURE(BM_ConvertTo, pcm16_stereo, 2, 1, 16, 4);
BENCHMARK_CAPTURE(BM_ConvertTo, float_stereo, 2, 3, 32, 8);
BENCHMARK_CAPTURE(BM_ConvertTo, float_mono_sum, 1, 3, 32, 4);

void BM_Spectrum(benchmark::State& state) {
  Media::AudioBuffer b;
  fillTone(b);
  b.resize(4096, 2);  // the sound of a few video frames
  for (auto _ : state) benchmark::DoNotOptimize(b.getSpectrum(static_cast<int32_t>(state.range(0))));
}
BENCHMARK(BM_Spectrum)->Arg(64)->Arg(512);

}  // namespace
