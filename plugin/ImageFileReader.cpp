/*
 * Recognises BMP and TGA pictures by extension and header, and decodes them as single-frame
 * videos. The reader's open picks the file class; that class checks the header and records where
 * the pixels start and how the rows lie, without reading them. Its readVideo later reopens the
 * file and trusts those fields, so it may only follow an open that returned true. Both readVideo
 * methods load the raw bytes into a shared buffer and hold its mutex until the picture is built.
 */
#include "plugin/ImageFileReader.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "foundation/Exception.h"
#include "foundation/File.h"
#include "foundation/FileName.h"
#include "graphics/ImageBuffer.h"
#include "plugin/ReaderSupport.h"
#include "plugin/RiffFile.h"

namespace Plugin {

namespace {

using Media::readU16;
using Media::readU32;

// The limit also bounds the size arithmetic: 16384 * 16384 * 4 is 2^30 bytes, which still fits the
// int32_t counts given to readBlock.
constexpr uint32_t kMaxSide = 16384;

using System::FileName::expandedPath;

// The header bytes at the start of a file and its size; false when it cannot be read.
bool readHeader(const std::wstring& path, uint8_t* header, int32_t count, uint64_t& fileSize) {
  // An exception from opening or reading becomes false, so an unreadable file is turned down like
  // one with an unsuitable header.
  try {
    System::File file;
    file.open(expandedPath(path), 0);
    fileSize = file.size();
    file.readBlock(header, count);
    return true;
  } catch (const std::exception&) {
    // Logged by the error builders.
    return false;
  }
}

// The file opened for a read of its pixels at offset.
void openAt(System::File& file, const std::wstring& path, uint32_t offset) {
  file.open(expandedPath(path), 0);
  file.seek(offset);
}

// The format chosen here also steers readVideo: the callers pass 87 for 32-bit sources and 88 for
// 24-bit ones, and decoding tests for 87 to decide how alpha is treated.
void setStill(InputFile& file, int32_t format, uint32_t width, uint32_t height) {
  file.flags = InputFile::HasVideo;
  file.frameCount = 1;
  file.rate = 1;
  file.scale = 1;
  file.format = format;
  file.width = static_cast<int32_t>(width);
  file.height = static_cast<int32_t>(height);
}

// A 32-bit picture whose alpha bytes are all 0 was written without alpha: it is opaque.
void opaqueWithoutAlpha(Media::ImageBuffer& image) {
  uint8_t any = 0;
  // The scan stops after the first row with a nonzero alpha byte; only a picture without one is
  // read to the end and then rewritten.
  for (int32_t y = 0; y < image.height && !any; ++y) {
    const uint8_t* row = image.data() + static_cast<size_t>(y) * image.pitch;
    for (uint32_t x = 0; x < image.width; ++x) any |= row[4 * x + 3];
  }
  if (any) return;
  for (int32_t y = 0; y < image.height; ++y) {
    uint8_t* row = image.data() + static_cast<size_t>(y) * image.pitch;
    for (uint32_t x = 0; x < image.width; ++x) row[4 * x + 3] = 0xFF;
  }
}

}  // namespace

bool ImageFileReader::InputBmpImageFile::open(const std::wstring& name) {
  uint8_t header[54];
  uint64_t fileSize = 0;
  if (!readHeader(name, header, sizeof(header), fileSize)) return false;
  const int32_t width = static_cast<int32_t>(readU32(header + 18));
  const int32_t height = static_cast<int32_t>(readU32(header + 22));
  const uint16_t bits = readU16(header + 28);
  // Only the 40-byte info header with compression 0 is accepted, because readVideo treats the data
  // as plain rows.
  if (readU16(header) != 0x4D42 || readU32(header + 14) != 40 || readU32(header + 30) != 0 ||
      (bits != 24 && bits != 32)) {
    return false;
  }
  // Widened to 64 bits before abs, since the lowest 32-bit value has no positive counterpart in 32
  // bits.
  const uint64_t w = static_cast<uint64_t>(std::abs(static_cast<int64_t>(width)));
  const uint64_t h = static_cast<uint64_t>(std::abs(static_cast<int64_t>(height)));
  if (w < 1 || w > kMaxSide || h < 1 || h > kMaxSide) return false;
  // The rows must be in the file.
  dataOffset = readU32(header + 10);
  // BMP rows are padded to a multiple of four bytes: 5 pixels of 24 bits take 15 bytes and occupy
  // 16.
  const uint64_t imageBytes = (w * bits / 8 + 3) / 4 * 4 * h;
  // The offset is checked first; otherwise the unsigned subtraction could wrap around and let a
  // truncated file through.
  if (dataOffset > fileSize || imageBytes > fileSize - dataOffset) return false;
  topDown = height < 0;
  path = name;
  setStill(*this, bits == 32 ? 87 : 88, static_cast<uint32_t>(w), static_cast<uint32_t>(h));
  return true;
}

std::shared_ptr<Media::ImageBuffer> ImageFileReader::InputBmpImageFile::readVideo(int32_t) {
  Cache::SharedBuffer& shared = readBuffer(Cache::SharedBufferKind::VideoRead);
  std::lock_guard lock(shared.mutex);
  System::File file;
  openAt(file, path, dataOffset);
  Platform::Media::BitmapInfoHeader bih{};
  // The conversion header is built from the checked format and size, so the image size stored in
  // the file is not relied on.
  Media::ImageBuffer::getBitmapInfoHeader(bih, format, static_cast<uint32_t>(width), height);
  // A negative height tells the conversion the rows run top first.
  if (topDown) bih.biHeight = -bih.biHeight;
  shared.buffer.allocMemory(bih.biSizeImage);
  file.readBlock(shared.buffer.data(), static_cast<int32_t>(bih.biSizeImage));
  auto image = Media::ImageBuffer::create(format, static_cast<uint32_t>(width), height, 0);
  image->convertFrom(bih, shared.buffer.data(), bih.biSizeImage);
  if (format == 87) opaqueWithoutAlpha(*image);
  return image;
}

bool ImageFileReader::InputTgaImageFile::open(const std::wstring& name) {
  uint8_t header[18];
  uint64_t fileSize = 0;
  if (!readHeader(name, header, sizeof(header), fileSize)) return false;
  const uint8_t depth = header[16];
  const uint8_t descriptor = header[17];
  // Only uncompressed true-colour data (type 2) passes. Descriptor bit 0x10 marks pixels stored
  // right to left, which is refused because readVideo can reverse the order of rows but not of
  // pixels.
  if (header[2] != 2 || (depth != 24 && depth != 32) || (descriptor & 0x10)) return false;
  const uint32_t w = readU16(header + 12);
  const uint32_t h = readU16(header + 14);
  if (w < 1 || w > kMaxSide || h < 1 || h > kMaxSide) return false;
  // The image ID and the colour map (which true-colour pictures may carry) come before the pixels.
  const uint32_t colorMapBytes = header[1] ? readU16(header + 5) * ((header[7] + 7u) / 8u) : 0;
  // A 10-byte ID and a map of 256 entries of 15 bits, rounded up to two bytes each, put the pixels
  // at 18 + 10 + 512 = 540.
  dataOffset = 18 + header[0] + colorMapBytes;
  // TGA rows have no padding, so 5 pixels of 24 bits are exactly 15 bytes.
  rowSize = w * depth / 8;
  imageSize = rowSize * h;
  if (dataOffset > fileSize || imageSize > fileSize - dataOffset) return false;
  rowStep = (descriptor & 0x20) ? 1 : -1;
  path = name;
  setStill(*this, depth == 32 ? 87 : 88, w, h);
  return true;
}

std::shared_ptr<Media::ImageBuffer> ImageFileReader::InputTgaImageFile::readVideo(int32_t) {
  Cache::SharedBuffer& shared = readBuffer(Cache::SharedBufferKind::VideoRead);
  std::lock_guard lock(shared.mutex);
  System::File file;
  openAt(file, path, dataOffset);
  shared.buffer.allocMemory(imageSize);
  file.readBlock(shared.buffer.data(), static_cast<int32_t>(imageSize));
  auto image = Media::ImageBuffer::create(format, static_cast<uint32_t>(width), height, 0);
  const auto* source = static_cast<const uint8_t*>(shared.buffer.data());
  for (int32_t y = 0; y < height; ++y) {
    // The picture is filled top row first; with 4 rows stored bottom first, y = 0 takes file row 3
    // and y = 3 takes file row 0.
    const int32_t fileRow = rowStep > 0 ? y : height - 1 - y;
    const uint8_t* in = source + static_cast<size_t>(fileRow) * rowSize;
    uint8_t* out = image->data() + static_cast<size_t>(y) * image->pitch;
    if (format == 87) {
      std::memcpy(out, in, rowSize);
    } else {
      // Three-byte pixels widen to four, so the two pointers advance at different rates and the
      // fourth byte is written as 0.
      for (int32_t x = 0; x < width; ++x, in += 3, out += 4) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        out[3] = 0;
      }
    }
  }
  return image;
}

ImageFileReader::ImageFileReader()
    : InputPlugin(L"Uncompressed Image File Reader",
                  makeFileFilter({L"BmpFile (*.bmp)", L"*.bmp", L"TgaFile (*.tga)", L"*.tga"}), Video | StillImage) {}

std::shared_ptr<InputFile> ImageFileReader::open(const std::wstring& path, uint32_t) {
  const std::wstring extension = System::FileName::getExtension(path);
  if (extension == L"bmp") {
    auto file = std::make_shared<InputBmpImageFile>();
    if (file->open(path)) return file;
  } else if (extension == L"tga") {
    auto file = std::make_shared<InputTgaImageFile>();
    if (file->open(path)) return file;
  }
  // Null covers both another extension and a header that was turned down.
  return nullptr;
}

}  // namespace Plugin
