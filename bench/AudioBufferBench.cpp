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

// Converting one block of the given format (bytes filled with a pattern) into a fresh buffer, as the
// readers do for every block they hand to the audio cache.
void BM_BlockToFloat(benchmark::State& state, int format, int bits) {
  Media::PcmAudioBlock block;
  block.formatTag = format;
  block.bitsPerSample = bits;
  block.channels = 2;
  const uint32_t bytes = kFrames * 2 * static_cast<uint32_t>(bits / 8);
  block.data.allocMemory(bytes);
  auto* data = static_cast<uint8_t*>(block.data.data());
  // Float blocks get silence, integer blocks a byte pattern.
  for (uint32_t i = 0; i < bytes; ++i) data[i] = format == 3 ? 0 : static_cast<uint8_t>(i * 13);
  for (auto _ : state) {
    Media::AudioBlockBuffer buffer(block);
    benchmark::DoNotOptimize(buffer.getChannel(1)[kFrames - 1]);
  }
  setBytes(state, bytes);
}
BENCHMARK_CAPTURE(BM_BlockToFloat, pcm16_stereo, 1, 16);
BENCHMARK_CAPTURE(BM_BlockToFloat, pcm24_stereo, 1, 24);
BENCHMARK_CAPTURE(BM_BlockToFloat, float_stereo, 3, 32);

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
