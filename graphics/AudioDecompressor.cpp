/*
 * Turns chunks of a compressed audio stream into 16-bit PCM through a platform codec stream. open
 * derives the PCM format, sizes a source and a target buffer for two seconds of decoded sound and
 * points the conversion header at them. insertSourceData appends to the source, decode converts it
 * and moves the unconsumed tail to the front, and readOutput hands out the result. These steps
 * share the header's lengths and remaining, and each decode on an open stream discards output not
 * yet taken.
 */
#include "graphics/AudioDecompressor.h"

#include <algorithm>
#include <cstring>

#include "foundation/Exception.h"
#include "foundation/Text.h"

namespace Media {

AudioDecompressor::~AudioDecompressor() {
  prepared = false;
  stream.close();
}

bool AudioDecompressor::open() {
  stream.close();
  // Cleared before the first early return, so a failed reopen leaves decode doing nothing.
  prepared = false;
  driver = nullptr;
  remaining = 0;
  header = {};
  Platform::Media::WaveFormat source;
  if (!Platform::Media::readWaveFormat(sourceFormat.data(), sourceFormat.size(), source)) return false;
  // The PCM block alignment (channels × 2) must fit its 16-bit field.
  if (source.channels == 0 || source.channels > 0x7FFF || source.samplesPerSec == 0) return false;

  targetFormat = {};
  targetFormat.formatTag = 1;
  targetFormat.channels = source.channels;
  targetFormat.samplesPerSec = source.samplesPerSec;
  targetFormat.bitsPerSample = 16;
  targetFormat.blockAlign = static_cast<uint16_t>(source.channels * 2);
  const uint64_t perSecond = static_cast<uint64_t>(targetFormat.blockAlign) * source.samplesPerSec;
  // Two seconds of decoded sound must stay addressable with 32-bit sizes.
  if (perSecond > 0x3FFFFFFF) return false;
  targetFormat.avgBytesPerSec = static_cast<uint32_t>(perSecond);

  const auto drivers = Platform::Media::findAudioDrivers(source.formatTag);
  if (drivers.empty()) return false;
  // At 44100 Hz stereo a second takes 44100 × 4 = 176400 bytes, so each buffer holds 352800. The
  // header keeps raw pointers into both, so they must not be reallocated while the stream is open.
  sourceBuffer.allocMemory(2 * targetFormat.avgBytesPerSec);
  targetBuffer.allocMemory(2 * targetFormat.avgBytesPerSec);
  for (const auto candidate : drivers) {
    if (stream.open(candidate, sourceFormat.data(), sourceFormat.size(), targetFormat) != 0) {
      stream.close();
      continue;
    }
    driver = candidate;
    header.source = sourceBuffer.data();
    header.sourceLength = 0;
    header.destination = targetBuffer.data();
    header.destinationLength = targetBuffer.size();
    prepared = true;
    return true;
  }
  return false;
}

void AudioDecompressor::insertSourceData(uint32_t n, const std::function<void(uint8_t* destination)>& read) {
  if (static_cast<uint64_t>(header.sourceLength) + n > sourceBuffer.size()) {
    throw System::makeException("Media::AudioDecompressor::insertSourceData", "not enough source buffer.");
  }
  read(sourceBuffer.data() + header.sourceLength);
  header.sourceLength += n;
}

void AudioDecompressor::decode() {
  if (!prepared) return;
  header.sourceLengthUsed = 0;
  header.destinationLengthUsed = 0;
  remaining = 0;
  int result = 0;
  System::guardStructured("acmStreamConvert", "Media::AudioDecompressor::decode",
                          [&] { result = stream.convert(header); });
  if (result != 0) {
    // With this and remaining both 0, output() points at the start of the target and readOutput
    // returns 0.
    header.destinationLengthUsed = 0;
    throw System::makeException("Media::AudioDecompressor::decode", "acmStreamConvert failed.",
                                System::formatNarrow("MMRESULT = %d", result).c_str());
  }
  remaining = header.destinationLengthUsed;
  const uint32_t used = std::min(header.sourceLengthUsed, header.sourceLength);
  // The two ranges can overlap, hence memmove: with 1000 bytes held and 400 used, the last 600
  // move to the front and the next chunk lands behind them.
  std::memmove(header.source, header.source + used, header.sourceLength - used);
  header.sourceLength -= used;
}

uint32_t AudioDecompressor::readOutput(void* out, uint32_t wanted) {
  const uint32_t n = std::min(remaining, wanted);
  if (n == 0) return 0;
  // output() is derived from remaining, so the copy has to come before the subtraction.
  std::memcpy(out, output(), n);
  remaining -= n;
  return n;
}

void AudioDecompressor::seek() {
  header.sourceLength = 0;
  stream.reset();
}

}  // namespace Media
