#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/media/MediaFormats.h"

// Compressed audio of AVI and WAV files decoded by libavcodec. The decoder for a WAVE format tag is
// found through libavformat's RIFF tag table.
namespace Platform::Media {

// One decoder that handles a format tag (an AVCodec), or null.
using AudioDriverId = const void*;

// The decoders able to read a WAVE format tag, best first. The table behind it is built once per
// process, by whichever thread asks first; afterwards it is only read. PCM (1), IEEE float (3) and
// the extensible header (0xFFFE) have no entry: those streams are not compressed.
std::vector<AudioDriverId> findAudioDrivers(uint32_t formatTag);
// The decoder's short name, for log lines.
const char* audioDriverName(AudioDriverId driver);

// A conversion stream from one compressed format to interleaved signed 16-bit PCM.
// Used by one thread at a time.
class AudioCodecStream {
 public:
  // The buffers one conversion reads and writes. sourceLength is the number of compressed bytes
  // held; the conversion reports what it consumed and produced.
  struct Header {
    uint8_t* source = nullptr;
    uint32_t sourceLength = 0;
    uint32_t sourceLengthUsed = 0;
    uint8_t* destination = nullptr;
    uint32_t destinationLength = 0;
    uint32_t destinationLengthUsed = 0;
  };

  AudioCodecStream();
  ~AudioCodecStream();
  AudioCodecStream(const AudioCodecStream&) = delete;
  AudioCodecStream& operator=(const AudioCodecStream&) = delete;

  // Opens driver for sourceFormat (a WAVEFORMATEX with its extra bytes, as a file stores it),
  // decoding to target's channels and rate. 0, or a negative libav error code.
  [[nodiscard]] int open(AudioDriverId driver, const uint8_t* sourceFormat, size_t sourceFormatSize,
                         const WaveFormat& target);
  void close();
  bool isOpen() const;

  // Decodes whole packets of the held source into the destination while it has room. Bytes of an
  // incomplete packet are left unconsumed (sourceLengthUsed stops before them). Sound decoded
  // beyond the destination's room is kept and delivered first by the next call, so nothing is
  // lost. Damaged packets are skipped. 0, or a negative libav error code.
  [[nodiscard]] int convert(Header& header);

  // Forgets what the decoder holds of the previous position (after a seek).
  void reset();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace Platform::Media
