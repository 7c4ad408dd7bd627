#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/File.h"

namespace Media {

// Interleaved output of AudioBuffer::convertTo. The caller sets blockAlign, formatTag (1 integer
// PCM, 3 IEEE float), bitsPerSample and channels; convertTo fills data and sampleCount.
struct RawAudioBuffer {
  System::AlignedBuffer data;
  int32_t sampleCount = 0;
  int32_t blockAlign = 0;
  int32_t formatTag = 0;
  int32_t bitsPerSample = 0;
  int32_t channels = 0;
};

// One decoded block of a file: interleaved little-endian PCM or float; data's used size is the
// byte count.
struct PcmAudioBlock {
  System::AlignedBuffer data;
  int32_t formatTag = 0;
  int32_t samplesPerBlock = 0;
  int32_t bitsPerSample = 0;
  int32_t channels = 0;
};

// Planar 32-bit float sound, one row per channel (1 or 2). Each row starts on a 32-byte boundary and
// is padded to a whole number of eight-sample steps; the padding may be read and written by the
// vector loops and never means anything. Samples are not clamped. A one-channel buffer answers its
// only row for channel 1 as well, so every operation that reads or writes channel 1 goes through
// getChannel(1). Not thread-safe: a buffer belongs to one thread at a time.
class AudioBuffer {
 public:
  AudioBuffer() = default;
  virtual ~AudioBuffer();
  AudioBuffer(const AudioBuffer&) = delete;
  AudioBuffer& operator=(const AudioBuffer&) = delete;

  // Sets the shape; rows are reallocated only when they are too small. Contents are not cleared.
  void resize(uint32_t samples, int32_t channels);
  void clear();
  void clearFrom(uint32_t index);
  std::unique_ptr<AudioBuffer> clone() const;
  // Copies source samples begin .. end - 1 to dstIndex (as many as fit); returns the index after
  // the last sample written.
  uint32_t copyFrom(uint32_t dstIndex, const AudioBuffer& source, uint32_t begin, uint32_t end);
  // Adds source × gain per channel over the samples both buffers have.
  void addScaled(const AudioBuffer& source, float gain0, float gain1);
  float* getChannel(int32_t index);
  const float* getChannel(int32_t index) const;
  // Interleaves into out's format: 2 channels 16-bit PCM, 2 channels float, or 1 channel float (the
  // sum of both channels). Throws for any other format.
  void convertTo(RawAudioBuffer& out) const;
  // min(bandCount, 1024) band levels 0 .. 32767 of the 512-band spectrum.
  std::vector<float> getSpectrum(int32_t bandCount) const;
  // 1024 bin magnitudes 0 .. 32767 of the mono sum (the last 2048-sample block).
  std::vector<float> getFourier() const;

  System::AlignedBuffer channel0;
  System::AlignedBuffer channel1;
  int32_t channels = 0;
  uint32_t samples = 0;
};

// The float form of one decoded PCM block, kept by the audio cache.
class AudioBlockBuffer : public AudioBuffer {
 public:
  explicit AudioBlockBuffer(const PcmAudioBlock& source);
  // From size bytes of interleaved samples in the given format (a reader's shared decode buffer).
  AudioBlockBuffer(const void* bytes, uint32_t size, int32_t formatTag, int32_t bitsPerSample, int32_t channels);
};

// The coarse picture of a file's sound for the timeline: 128 (minimum, maximum) byte pairs per
// block (one second), byte b standing for the level b / 128 - 1.
struct WaveformBuffer {
  // Fills block blockIndex from sound (null: every pair 0).
  void setBlock(const AudioBuffer* sound, int32_t blockIndex);

  System::AlignedBuffer data;
  int32_t pairCount = 0;
};

// In-place 2048-point transform of re (im is set to 0 first): X[k] = sum x[n] e^(+2 pi i k n / 2048).
void fastFourierTransform(float* re, float* im);
// The 512 band integrals of 1024 power bins into bands[0 .. 511]; bands[512 .. 1023] become 0.
void integrateSpectrumBands(const float* power, float* bands);

}  // namespace Media
