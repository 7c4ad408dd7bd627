#pragma once

#include <cstdint>

// The sample loops of the audio buffers: eight samples per step with 256-bit vectors and fused
// multiply-add where the processor has them (chosen once at start-up), plain loops otherwise.
// Every loop handles its last partial step exactly: it reads and writes no element past count.
// Pointers need no particular alignment.
namespace Media::AudioKernels {

// dst[i] += src[i] × gain.
void addScaled(float* dst, const float* src, float gain, uint32_t count);
// Signed 16-bit frames (channels 1 or 2) to two rows, × 2^-15; a mono sample goes to both rows.
void pcm16ToFloat(const uint8_t* in, float* left, float* right, uint32_t frames, int32_t channels);
// Signed 24-bit frames (channels 1 or 2) to two rows, × 2^-23; a mono sample goes to both rows.
void pcm24ToFloat(const uint8_t* in, float* left, float* right, uint32_t frames, int32_t channels);
// Interleaved float stereo to two rows.
void deinterleaveFloat(const float* in, float* left, float* right, uint32_t frames);
// Two rows to interleaved 16-bit stereo: x × 32768 rounded to nearest (ties to even), saturated.
void floatToPcm16(const float* left, const float* right, int16_t* out, uint32_t frames);
// Two rows to interleaved float stereo.
void interleaveFloat(const float* left, const float* right, float* out, uint32_t frames);
// out[i] = a[i] + b[i].
void sum(const float* a, const float* b, float* out, uint32_t count);

}  // namespace Media::AudioKernels
