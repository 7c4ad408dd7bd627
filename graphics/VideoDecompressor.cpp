/*
 * Opens a decoder for a video stream and unpacks its frames into a pixel buffer. The caller fills
 * sourceFormat before open(), which either just describes the output or opens a codec and tries
 * output formats through beginDecompress(). The flag begun is true while the codec is
 * decompressing; decode() depends on it, and close() uses it to shut down in the right order.
 */
#include "graphics/VideoDecompressor.h"

#include <cstddef>
#include <cstring>

#include "foundation/Exception.h"

namespace Media {

namespace {

using Platform::Media::makeFourcc;

constexpr uint32_t kYuy2 = makeFourcc('Y', 'U', 'Y', '2');
constexpr uint32_t kPa64 = makeFourcc('P', 'A', '6', '4');
constexpr uint32_t kHf64 = makeFourcc('H', 'F', '6', '4');

}  // namespace

VideoDecompressor::~VideoDecompressor() { close(); }

uint32_t VideoDecompressor::normalizeFourcc(uint32_t fourcc) {
  const uint32_t out = Platform::Media::upperFourcc(fourcc);
  if (out == makeFourcc('D', 'I', 'B', ' ') || out == makeFourcc('\0', 'D', 'I', 'B')) return 0;
  return out;
}

bool VideoDecompressor::open(uint32_t handler) {
  // Ends an earlier stream first, so one object can be opened again.
  close();
  Platform::Media::BitmapInfoHeader source;
  // Without the stream's header there is nothing to describe or decode.
  if (!Platform::Media::readBitmapInfoHeader(sourceFormat.data(), sourceFormat.size(), source)) return false;
  const uint32_t fourcc = normalizeFourcc(handler);
  // No codec is opened on this path and begun stays false, so decode() returns false for such a
  // stream.
  if (fourcc == 0 || fourcc == kYuy2 || fourcc == kPa64 || fourcc == kHf64) {
    outputFormat = {};
    outputFormat.biWidth = source.biWidth;
    outputFormat.biHeight = source.biHeight;
    outputFormat.biBitCount = source.biBitCount;
    outputFormat.biCompression = fourcc;
    outputFormat.biSizeImage = Platform::Media::imageSize(source.biWidth, source.biHeight, source.biBitCount);
    return true;
  }
  // The stream's handler is tried first and the compression named in its header second, since the
  // two can differ and either may lead to a codec.
  if (codec.open(fourcc, sourceFormat.data(), sourceFormat.size(), keyFrame.data(), keyFrame.size()) != 0 &&
      codec.open(source.biCompression, sourceFormat.data(), sourceFormat.size(), keyFrame.data(), keyFrame.size()) !=
          0) {
    return false;
  }
  // The first format the codec accepts wins and the rest are not tried.
  if (beginDecompress(kYuy2, 16) || beginDecompress(0, 32) || beginDecompress(0, 24)) return true;
  close();
  return false;
}

bool VideoDecompressor::beginDecompress(uint32_t compression, uint16_t bitCount) {
  Platform::Media::BitmapInfoHeader source;
  if (!Platform::Media::readBitmapInfoHeader(sourceFormat.data(), sourceFormat.size(), source)) return false;
  // A running decompression is ended before the output format changes under it.
  if (begun) {
    codec.end();
    begun = false;
  }
  const uint16_t bits = bitCount ? bitCount : source.biBitCount;
  // Filled in before the codec is asked, so after a refusal outputFormat describes the format that
  // was refused.
  outputFormat = {};
  outputFormat.biWidth = source.biWidth;
  outputFormat.biHeight = source.biHeight;
  outputFormat.biBitCount = bits;
  outputFormat.biCompression = compression;
  outputFormat.biSizeImage = Platform::Media::imageSize(source.biWidth, source.biHeight, bits);
  if (!codec.query(outputFormat) || codec.begin(outputFormat) != 0) return false;
  begun = true;
  return true;
}

bool VideoDecompressor::decode(const uint8_t* data, uint32_t size, bool notKeyFrame) {
  if (!begun) return false;
  // The stream's header describes the frame at hand, as the codec expects.
  if (sourceFormat.size() >= sizeof(Platform::Media::BitmapInfoHeader)) {
    std::memcpy(sourceFormat.data() + offsetof(Platform::Media::BitmapInfoHeader, biSizeImage), &size, sizeof(size));
  }
  // Sized from the output format, which begun guarantees the codec has accepted.
  frame.allocMemory(outputFormat.biSizeImage);
  int result = 0;
  System::guardStructured("ICSendMessage", "Media::VideoDecompressor::decode",
                          [&] { result = codec.decode(data, size, !notKeyFrame, frame.data(), frame.size()); });
  return result == 0;
}

// Does nothing without an open codec, so repeated calls are harmless. Decompression is ended
// before the codec itself is closed.
void VideoDecompressor::close() {
  if (!codec.isOpen()) return;
  if (begun) {
    codec.end();
    begun = false;
  }
  codec.close();
}

}  // namespace Media
