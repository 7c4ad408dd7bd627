/*
 * Keeps audio as one or two rows of 32-bit float samples and converts between these and
 * interleaved PCM or float data. resize sets the sample count, the channel count and the rows; the
 * copying, mixing and clearing methods limit their ranges by that count. They reach the rows
 * mostly through getChannel, which lets a mono buffer be read as if it had two equal channels. The
 * AudioBlockBuffer constructors bring outside data in, and convertTo writes it out in the format
 * the target describes.
 */
#include "graphics/AudioBuffer.h"

#include <algorithm>
#include <cstring>

#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "graphics/AudioSampleKernels.h"

namespace Media {

namespace {

// A row of samples × 4 bytes rounded up to whole 32-byte steps; its used size is samples × 4.
void allocRow(System::AlignedBuffer& row, uint32_t samples) {
  // A row past 4 GiB cannot be addressed with 32-bit sizes: fail as an allocation would.
  if (samples > (0xFFFFFFFFu - 31) / 4) {
    // The old row is released before the throw, so no row of the former size stays behind. The
    // limit is 1073741816 samples: their 4294967264 bytes plus 31 just fit 32 bits, so the
    // rounding below cannot wrap.
    row.freeMemory();
    throw System::makeWin32ErrorException("System::AlignedBuffer::allocMemory", 14);
  }
  // 10 samples use 40 bytes: 64 are allocated and the size is set to 40.
  const uint32_t bytes = samples * 4;
  row.allocMemory((bytes + 31) & ~31u);
  row.setSize(bytes);
}

float* rowData(const System::AlignedBuffer& row) { return static_cast<float*>(row.data()); }

}  // namespace

AudioBuffer::~AudioBuffer() {
  channel1.freeMemory();
  channel0.freeMemory();
}

// The rows are not zeroed here: a caller that does not fill them completely has to call clear.
void AudioBuffer::resize(uint32_t samples, int32_t channels) {
  this->samples = samples;
  this->channels = channels;
  allocRow(channel0, samples);
  if (channels == 2) {
    allocRow(channel1, samples);
  } else {
    channel1.freeMemory();
  }
}

// With one channel, either index gives channel0, so code that handles left and right needs no case
// for mono. Writing to both indexes of a mono buffer therefore writes the same row twice.
float* AudioBuffer::getChannel(int32_t index) { return rowData(index != 0 && channels != 1 ? channel1 : channel0); }

const float* AudioBuffer::getChannel(int32_t index) const {
  return rowData(index != 0 && channels != 1 ? channel1 : channel0);
}

void AudioBuffer::clear() { clearFrom(0); }

void AudioBuffer::clearFrom(uint32_t index) {
  // Also keeps the subtraction below from wrapping when index lies past the end.
  if (index >= samples) return;
  const size_t bytes = static_cast<size_t>(samples - index) * sizeof(float);
  if (float* row = rowData(channel0)) std::memset(row + index, 0, bytes);
  // Tests the channel count instead of using getChannel(1), which for mono would give channel0
  // again.
  if (channels == 2) {
    if (float* row = rowData(channel1)) std::memset(row + index, 0, bytes);
  }
}

std::unique_ptr<AudioBuffer> AudioBuffer::clone() const {
  auto copy = std::make_unique<AudioBuffer>();
  copy->resize(samples, channels);
  copy->copyFrom(0, *this, 0, samples);
  return copy;
}

// Returns the index after the last sample written, so that successive calls can append. With 100
// samples here, dstIndex 90 and a range of 0 to 50, 10 samples are copied and 100 is returned; a
// further call at 100 copies nothing and returns 100.
uint32_t AudioBuffer::copyFrom(uint32_t dstIndex, const AudioBuffer& source, uint32_t begin, uint32_t end) {
  // Neither buffer is read or written outside its samples, whatever range the caller asks for.
  end = std::min(end, source.samples);
  // Must come before the unsigned subtractions below, which would wrap to huge counts for an empty
  // range or an index past the end.
  if (begin >= end || dstIndex >= samples) return dstIndex;
  const uint32_t n = std::min(samples - dstIndex, end - begin);
  const size_t bytes = static_cast<size_t>(n) * sizeof(float);
  std::memmove(getChannel(0) + dstIndex, source.getChannel(0) + begin, bytes);
  // A mono source fills both rows of a stereo buffer with the same samples.
  std::memmove(getChannel(1) + dstIndex, source.getChannel(1) + begin, bytes);
  return dstIndex + n;
}

void AudioBuffer::addScaled(const AudioBuffer& source, float gain0, float gain1) {
  // Only the length both buffers have is mixed; samples of this buffer past it stay as they are.
  const uint32_t n = std::min(samples, source.samples);
  if (n == 0) return;
  AudioKernels::addScaled(getChannel(0), source.getChannel(0), gain0, n);
  AudioKernels::addScaled(getChannel(1), source.getChannel(1), gain1, n);
}

// The caller sets channels, formatTag, bitsPerSample and blockAlign of out beforehand; they choose
// the conversion and the size of a frame.
void AudioBuffer::convertTo(RawAudioBuffer& out) const {
  out.sampleCount = static_cast<int32_t>(samples);
  // Computed in 64 bits, as the product can exceed 32. A negative blockAlign counts as 0 and is
  // refused below, where every format demands its own alignment.
  const uint64_t bytes = static_cast<uint64_t>(samples) * static_cast<uint32_t>(std::max(out.blockAlign, 0));
  // The limit is a multiple of 64, so adding 63 cannot wrap. 1000 frames of 4 bytes use 4000
  // bytes, for which 4032 are allocated.
  if (bytes > 0xFFFFFFC0u) throw System::makeWin32ErrorException("System::AlignedBuffer::allocMemory", 14);
  out.data.allocMemory((static_cast<uint32_t>(bytes) + 63) & ~63u);
  out.data.setSize(static_cast<uint32_t>(bytes));
  const float* left = getChannel(0);
  const float* right = getChannel(1);
  void* target = out.data.data();
  // Tag 1 with 16 bits is integer PCM, tag 3 with 32 bits is float. A mono buffer gives the same
  // row for left and right, so both sides of the stereo output are equal.
  if (out.channels == 2 && out.formatTag == 1 && out.bitsPerSample == 16 && out.blockAlign == 4) {
    if (samples) AudioKernels::floatToPcm16(left, right, static_cast<int16_t*>(target), samples);
  } else if (out.channels == 2 && out.formatTag == 3 && out.bitsPerSample == 32 && out.blockAlign == 8) {
    if (samples) AudioKernels::interleaveFloat(left, right, static_cast<float*>(target), samples);
  } else if (out.channels == 1 && out.formatTag == 3 && out.bitsPerSample == 32 && out.blockAlign == 4) {
    if (samples) AudioKernels::sum(left, right, static_cast<float*>(target), samples);
  } else {
    // A block alignment that does not match the format is refused too: the frames would not fit
    // the bytes sized for them.
    throw System::makeException(
        "Media::AudioBuffer::convertTo", "audio format not supported.",
        System::formatNarrow("format = %d, bit = %d, ch = %d", out.formatTag, out.bitsPerSample, out.channels).c_str());
  }
}

AudioBlockBuffer::AudioBlockBuffer(const PcmAudioBlock& source)
    : AudioBlockBuffer(source.data.data(), source.data.size(), source.formatTag, source.bitsPerSample,
                       source.channels) {}

// Does not throw for an unknown format: it logs a warning and leaves an empty buffer. Float data
// keeps its channel count, while PCM data ends in two rows even when it is mono.
AudioBlockBuffer::AudioBlockBuffer(const void* data, uint32_t bytes, int32_t format, int32_t bits, int32_t ch) {
  const auto* in = static_cast<const uint8_t*>(data);
  if (format == 3 && bits == 32 && (ch == 1 || ch == 2)) {
    // Bytes that do not fill a whole frame are ignored: 4100 bytes of stereo float give 512 frames
    // and leave 4 over.
    const uint32_t frames = bytes / (4 * static_cast<uint32_t>(ch));
    resize(frames, ch);
    if (frames == 0) return;
    if (ch == 2) {
      AudioKernels::deinterleaveFloat(reinterpret_cast<const float*>(in), getChannel(0), getChannel(1), frames);
    } else {
      std::memcpy(getChannel(0), in, static_cast<size_t>(frames) * 4);
    }
  } else if (format == 1 && (bits == 16 || bits == 24) && (ch == 1 || ch == 2)) {
    // 24-bit stereo has 24 / 8 * 2 = 6 bytes a frame, so 1000 bytes give 166 frames.
    const uint32_t frameBytes = static_cast<uint32_t>(bits / 8 * ch);
    const uint32_t frames = bytes / frameBytes;
    resize(frames, 2);
    if (frames == 0) return;
    if (bits == 16) {
      AudioKernels::pcm16ToFloat(in, getChannel(0), getChannel(1), frames, ch);
    } else {
      AudioKernels::pcm24ToFloat(in, getChannel(0), getChannel(1), frames, ch);
    }
  } else {
    System::Log::warn("Media::AudioBlockBuffer::AudioBlockBuffer",
                      "can not convert audio data. format=%d bit=%d channel=%d", format, bits, ch);
    // With 0 samples, copyFrom, addScaled and clear return without touching a row.
    resize(0, 2);
  }
}

}  // namespace Media
