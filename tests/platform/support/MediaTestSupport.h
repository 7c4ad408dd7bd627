#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/DataBuffer.h"

// Fixtures for the media tests, made with libavcodec's encoders. The library is linked to the
// tests of the layers above only through this one, so that they never include a libav header.
namespace MediaTest {

struct EncodedAudio {
  std::vector<uint8_t> format;  // WAVEFORMATEX with its extra bytes
  std::vector<uint8_t> data;    // the stream's bytes as a WAV or AVI file stores them
  uint32_t blockAlign = 0;
  uint32_t samplesPerBlock = 0;  // frames each encoded packet holds
};

// Encodes interleaved 16-bit frames with the named encoder (whole packets; the last one padded with
// silence). Returns an empty result when the encoder is missing.
EncodedAudio encodeAudio(const char* encoder, uint16_t formatTag, const std::vector<int16_t>& interleaved, int channels,
                         int rate);

// Decodes encoded packet by packet straight with libavcodec, as reference for the decompressor.
std::vector<int16_t> decodeReference(const char* decoder, const EncodedAudio& encoded, int channels, int rate);

// A grey picture: Y = topLevel on the upper half, bottomLevel on the lower half (full range), as one
// MJPEG frame with the chroma of pixelFormat (libav's name: "yuvj444p", "yuvj422p", "yuvj420p").
std::vector<uint8_t> encodeMjpegFrame(int width, int height, uint8_t topLevel, uint8_t bottomLevel,
                                      const char* pixelFormat = "yuvj444p");

void fill(System::DataBuffer& buffer, const std::vector<uint8_t>& bytes);

}  // namespace MediaTest
