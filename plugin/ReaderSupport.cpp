/*
 * Helpers the readers combine while opening and reading sound. At open time the format record is
 * normalised, vetted and turned into sample counts; at read time an AudioBlockFill locks the
 * shared buffer, collects decoded bytes and hands them over as one block.
 */
#include "plugin/ReaderSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/Log.h"
#include "graphics/AudioBuffer.h"

namespace Plugin {

// The fallback buffers are created once and shared by all callers, so their mutexes serialise
// reads just as the published ones do. Kinds other than AudioRead get the video buffer.
Cache::SharedBuffer& readBuffer(Cache::SharedBufferKind kind) {
  if (Cache::SharedBuffer* shared = Cache::sharedBuffer(kind)) return *shared;
  static Cache::SharedBuffer ownVideo;
  static Cache::SharedBuffer ownAudio;
  return kind == Cache::SharedBufferKind::AudioRead ? ownAudio : ownVideo;
}

// The lock is taken in the initialiser list, before the buffer is resized or cleared. A second
// fill on the same thread would block on itself. For 16 bits, 2 channels and 48000 Hz the size is
// 2 * 2 * 48000 = 192000 bytes.
AudioBlockFill::AudioBlockFill(const InputFile& file)
    : file_(file), shared_(readBuffer(Cache::SharedBufferKind::AudioRead)), lock_(shared_.mutex) {
  size_ = file.bitsPerSample / 8 * file.channels * file.sampleRate;
  shared_.buffer.allocMemory(size_);
  out_ = static_cast<uint8_t*>(shared_.buffer.data());
  std::memset(out_, 0, size_);
}

// A drop can span several conversions: with 5000 bytes to drop and 4096 remaining, all 4096 go and
// dropBytes keeps 904 for the next call. The caller must therefore keep dropBytes between calls.
void AudioBlockFill::takeDecoded(Media::AudioDecompressor& codec, uint64_t& dropBytes) {
  const uint32_t drop = static_cast<uint32_t>(std::min<uint64_t>(dropBytes, codec.remaining));
  codec.remaining -= drop;
  dropBytes -= drop;
  written_ += codec.readOutput(next(), room());
}

// Passes the full size_, not written_, so a block cut short by the end of the data ends in zero
// bytes.
std::shared_ptr<Media::AudioBlockBuffer> AudioBlockFill::finish() const {
  return std::make_shared<Media::AudioBlockBuffer>(out_, size_, static_cast<int32_t>(file_.formatTag),
                                                   static_cast<int32_t>(file_.bitsPerSample),
                                                   static_cast<int32_t>(file_.channels));
}

void rewriteExtensibleTag(System::DataBuffer& format) {
  // KSDATAFORMAT_SUBTYPE_PCM and _IEEE_FLOAT: the tag in the first four bytes, then this tail.
  static constexpr uint8_t kGuidTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  constexpr size_t kSubFormat = 24;
  uint8_t* record = format.data();
  // The 16-byte GUID starts at byte 24, so at least 40 bytes are needed before it may be read. The
  // tag 0xFFFE is stored low byte first.
  if (format.size() < kSubFormat + 16 || record[0] != 0xFE || record[1] != 0xFF) return;
  const uint8_t* guid = record + kSubFormat;
  if (std::memcmp(guid + 4, kGuidTail, sizeof(kGuidTail)) != 0 || guid[1] || guid[2] || guid[3]) return;
  if (guid[0] == 1 || guid[0] == 3) {
    record[0] = guid[0];
    record[1] = 0;
  }
}

bool isSaneAudioShape(uint32_t sampleRate, uint32_t channels) {
  return sampleRate >= 1 && sampleRate <= 3072000 && channels >= 1 && channels <= 8;
}

bool isSaneAudio(uint32_t sampleRate, uint32_t channels, uint32_t bits) {
  return isSaneAudioShape(sampleRate, channels) && bits >= 8 && bits <= 32;
}

bool declinesMp3Sound(const std::wstring& path, const uint8_t* format, size_t size) {
  Platform::Media::WaveFormat wave;
  // An unreadable record also gives false, so false does not mean the format is usable.
  if (!Platform::Media::readWaveFormat(format, size, wave) || wave.formatTag != 0x55) return false;
  System::Log::warn("Plugin::declinesMp3Sound", L"%ls: MP3 sound (format tag 0x0055) is not read", path.c_str());
  return true;
}

// The clamp comes before the cast because converting an out-of-range double to an integer is
// undefined. The upper bound fits int64 for any 32-bit rate.
int64_t reachableSampleCount(double count, uint32_t sampleRate) {
  return static_cast<int64_t>(std::clamp(std::trunc(count), 0.0, static_cast<double>(INT32_MAX) * sampleRate));
}

uint32_t adpcmSamplesPerBlock(const System::DataBuffer& format, const Platform::Media::WaveFormat& wave) {
  const uint32_t channels = wave.channels;
  const uint32_t align = wave.blockAlign;
  if (channels == 0) return 0;
  uint32_t computed = 0;
  if (wave.formatTag == 0x11 && align > 4 * channels) {
    // Each channel has a 4-byte header holding one sample, then two samples per byte: mono with
    // align 256 gives 252 * 2 + 1 = 505.
    computed = (align - 4 * channels) * 2 / channels + 1;
  } else if (wave.formatTag == 2 && align > 7 * channels) {
    // Here the header takes 7 bytes per channel and holds two samples: mono with align 256 gives
    // 249 * 2 + 2 = 500.
    computed = (align - 7 * channels) * 2 / channels + 2;
  } else {
    return 0;
  }
  // wSamplesPerBlock follows cbSize; a count the block cannot hold is not taken.
  if (wave.cbSize >= 2 && format.size() >= 20) {
    const uint32_t stored = format.data()[18] | format.data()[19] << 8;
    if (stored >= 1 && stored <= computed) return stored;
  }
  return computed;
}

}  // namespace Plugin
