#pragma once

#include <cstdint>
#include <functional>

#include "foundation/DataBuffer.h"
#include "platform/media/AudioCodec.h"

namespace Media {

// Decodes a compressed audio stream of an AVI or WAV file into 16-bit PCM of the stream's rate and
// channels. The reader sets sourceFormat (the stream's WAVEFORMATEX with its extra bytes), opens,
// then alternates: insertSourceData with a chunk of the file, decode, readOutput what it needs.
// Uncompressed streams (PCM, IEEE float, the extensible header) never open one.
// Used only by the thread that reads its file.
class AudioDecompressor {
 public:
  AudioDecompressor() = default;
  ~AudioDecompressor();
  AudioDecompressor(const AudioDecompressor&) = delete;
  AudioDecompressor& operator=(const AudioDecompressor&) = delete;

  // Finds a decoder for the format tag and opens a stream to PCM; false when none converts it.
  bool open();
  // Appends n compressed bytes after those held: read(destination) puts them there, then the held
  // count grows by n. Throws when they do not fit; a read that throws adds nothing.
  void insertSourceData(uint32_t n, const std::function<void(uint8_t* destination)>& read);
  // Converts what the source holds; an incomplete packet stays at the start of the source for the
  // next chunk. Does nothing when the stream is not open.
  void decode();
  // Takes up to wanted decoded bytes of the last conversion into out; returns how many.
  uint32_t readOutput(void* out, uint32_t wanted);
  // After a jump to another position: drops the held compressed bytes and the sound the decoder
  // still holds of the old position.
  void seek();

  uint32_t heldBytes() const { return header.sourceLength; }
  const uint8_t* output() const { return targetBuffer.data() + (header.destinationLengthUsed - remaining); }

  System::DataBuffer sourceFormat;
  Platform::Media::WaveFormat targetFormat;
  Platform::Media::AudioDriverId driver = nullptr;
  Platform::Media::AudioCodecStream stream;
  Platform::Media::AudioCodecStream::Header header;
  bool prepared = false;
  System::DataBuffer sourceBuffer;
  System::DataBuffer targetBuffer;
  // Decoded bytes of the last conversion not yet taken.
  uint32_t remaining = 0;
};

}  // namespace Media
