#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/media/MediaFormats.h"

// Compressed video frames of AVI files decoded by libavcodec, the decoder found from the FOURCC
// through libavformat's RIFF tag table, and converted by libswscale into the output format.
namespace Platform::Media {

// Used by one thread at a time.
class VideoCodec {
 public:
  VideoCodec();
  ~VideoCodec();
  VideoCodec(const VideoCodec&) = delete;
  VideoCodec& operator=(const VideoCodec&) = delete;

  // Opens the decoder for fourcc (compared without regard to letter case) and sourceFormat, the
  // stream's BITMAPINFOHEADER with any extra bytes. keyFrame (may be null) is a key frame of the
  // stream, decoded once here when the header does not tell the pixel format of the pictures, as
  // for some lossless codecs. 0, or a negative libav error code.
  [[nodiscard]] int open(uint32_t fourcc, const uint8_t* sourceFormat, size_t sourceFormatSize,
                         const uint8_t* keyFrame = nullptr, size_t keyFrameSize = 0);
  void close();
  bool isOpen() const;

  // Whether frames can be delivered as output: compression "YUY2" at 16 bits, or uncompressed at 32
  // (bytes B, G, R and the picture's alpha, 255 where it has none) or 24 bits (B, G, R). A stream of RGB or palette
  // pictures is not offered as YUY2, which would change its colours. Rows are padded to 4 bytes; uncompressed rows run
  // bottom-up for a positive height, as device-independent bitmaps do.
  bool query(const BitmapInfoHeader& output) const;
  // Starts decoding into output; 0, or a negative code when query refuses it.
  [[nodiscard]] int begin(const BitmapInfoHeader& output);
  void end();

  // Decodes one compressed frame into destination (output.biSizeImage bytes). 0 when the decoder
  // took the frame (a decoder that holds frames back leaves the destination as it was); a negative
  // libav error code when it rejects it.
  [[nodiscard]] int decode(const uint8_t* data, uint32_t size, bool keyFrame, uint8_t* destination,
                           uint32_t destinationSize);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The bytes of one picture of width × |height| at bitCount bits, rows padded to 4 bytes; 0 when it
// would not fit in 31 bits.
uint32_t imageSize(int32_t width, int32_t height, uint32_t bitCount);

}  // namespace Platform::Media
