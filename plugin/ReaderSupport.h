#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/DataBuffer.h"
#include "foundation/SharedBuffer.h"
#include "graphics/AudioDecompressor.h"
#include "platform/media/MediaFormats.h"
#include "plugin/InputPlugin.h"

// What the built-in readers share: the decode buffers and the checks of audio formats.
namespace Plugin {

// The cache service's shared decode buffer of kind; while no cache holder publishes one (tools,
// tests), a process-wide buffer of the readers' own, so that reads stay serialised all the same.
Cache::SharedBuffer& readBuffer(Cache::SharedBufferKind kind);

// The file of type F opened from path (F::open parses and prepares it), or none when it declines or
// fails to parse; the error builders have logged any error.
template <typename F>
std::shared_ptr<InputFile> openOrDecline(const std::wstring& path) {
  auto file = std::make_shared<F>();
  try {
    if (!file->open(path)) return nullptr;
  } catch (const std::exception&) {
    return nullptr;
  }
  return file;
}

// One audio block of a file being filled in the shared audio decode buffer, which stays locked while
// the fill lives: the file's block size (one second), zeroed, written from the start.
class AudioBlockFill {
 public:
  explicit AudioBlockFill(const InputFile& file);

  uint8_t* next() const { return out_ + written_; }
  uint32_t room() const { return size_ - written_; }
  void advance(uint32_t n) { written_ += n; }
  bool full() const { return written_ >= size_; }
  // Takes what the codec's last conversion produced, after dropping up to dropBytes of it.
  void takeDecoded(Media::AudioDecompressor& codec, uint64_t& dropBytes);
  std::shared_ptr<Media::AudioBlockBuffer> finish() const;

 private:
  const InputFile& file_;
  Cache::SharedBuffer& shared_;
  std::lock_guard<std::mutex> lock_;
  uint8_t* out_ = nullptr;
  uint32_t size_ = 0;
  uint32_t written_ = 0;
};

// Rewrites the tag of a WAVE_FORMAT_EXTENSIBLE record to 1 or 3 when its SubFormat is integer PCM or
// IEEE float; other records are left as they are.
void rewriteExtensibleTag(System::DataBuffer& format);

// Whether a stream's rate and channels are within what a block can hold: 1 .. 3072000 Hz and 1 .. 8
// channels. Checked before a codec is opened, whose buffers are sized by them.
bool isSaneAudioShape(uint32_t sampleRate, uint32_t channels);
// Whether a format the readers deliver is within what a block can hold: a sane shape and 8 .. 32 bits.
bool isSaneAudio(uint32_t sampleRate, uint32_t channels, uint32_t bits);

// True, with a WARN line naming the file and the codec, for MP3 sound (format tag 0x55), which the
// readers do not decode: its frames do not fall on the byte positions blocks are read from.
bool declinesMp3Sound(const std::wstring& path, const uint8_t* format, size_t size);

// A sample count computed from a header's rates, cut to what blocks 0 .. INT32_MAX reach: crafted
// rates claim more than int64 holds.
int64_t reachableSampleCount(double count, uint32_t sampleRate);

// Samples in each block of an IMA (0x11) or MS (2) ADPCM stream: the record's own count when it
// carries one, else what the block alignment holds; 0 for other tags or a block too small.
uint32_t adpcmSamplesPerBlock(const System::DataBuffer& format, const Platform::Media::WaveFormat& wave);

// Where decoding of a compressed stream starts for sample `sample`: the block holding it, and the
// decoded samples to drop before it.
struct AdpcmStart {
  uint64_t byteOffset;
  uint64_t dropSamples;
};
inline AdpcmStart adpcmStart(uint64_t sample, uint32_t samplesPerBlock, uint32_t blockAlign) {
  const uint64_t block = sample / samplesPerBlock;
  return {block * blockAlign, sample - block * samplesPerBlock};
}

}  // namespace Plugin
