#pragma once

#include <cstdint>

#include "foundation/DataBuffer.h"
#include "platform/media/VideoCodec.h"

namespace Media {

// Decodes the video frames of an AVI stream. The reader sets sourceFormat (the stream's
// BITMAPINFOHEADER with any extra bytes) and, for a compressed stream, keyFrame (the bytes of its
// first key frame, which tell some codecs what their header does not: whether the pictures are RGB),
// and opens with the stream's handler FOURCC; afterwards
// outputFormat's compression and bit count tell it the pixel format of frame. Uncompressed video,
// YUY2 and the two 16-bit-per-channel RGBA FOURCCs open no codec; outputFormat only describes them.
// Used only by the thread that reads its file.
class VideoDecompressor {
 public:
  VideoDecompressor() = default;
  ~VideoDecompressor();
  VideoDecompressor(const VideoDecompressor&) = delete;
  VideoDecompressor& operator=(const VideoDecompressor&) = delete;

  // Finds a codec and an output format: YUY2, else 32-bit, else 24-bit uncompressed.
  bool open(uint32_t handler);
  // Fills outputFormat for compression at bitCount (0: the source's) and starts decoding into it.
  bool beginDecompress(uint32_t compression, uint16_t bitCount);
  // Decodes one compressed frame into frame; false when the codec rejects it or none has begun.
  bool decode(const uint8_t* data, uint32_t size, bool notKeyFrame);
  void close();

  // A FOURCC compared without regard to letter case; "DIB " and "\0DIB" count as 0 (uncompressed).
  static uint32_t normalizeFourcc(uint32_t fourcc);

  System::DataBuffer sourceFormat;
  System::DataBuffer keyFrame;
  Platform::Media::BitmapInfoHeader outputFormat;
  System::DataBuffer frame;
  Platform::Media::VideoCodec codec;
  bool begun = false;
};

}  // namespace Media
