#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Still-image files: the first frame of any format the desktop's image loaders read, decoded to
// 8-bit pixels, and PNG or JPEG files written from 8-bit pixels. Every call stands alone and may
// run on any thread.
namespace Platform::Image {

// 0, or the code of the failure: 0x80070000 | errno for the system's failures, or one of these.
constexpr int32_t kUnknownFormat = static_cast<int32_t>(0x88982F50u);  // no decoder or encoder for it
constexpr int32_t kBadImage = static_cast<int32_t>(0x88982F60u);       // damaged or truncated data
constexpr int32_t kOutOfMemory = static_cast<int32_t>(0x8007000Eu);
constexpr int32_t kInvalidArgument = static_cast<int32_t>(0x80070057u);

// No side of a decoded picture is longer than the largest texture a device offers: a file that
// declares a longer one is refused (kOutOfMemory) before its rows are allocated.
constexpr uint32_t kMaxSide = 16384;

// Which step failed.
enum class Step { None, Open, Decode, CreateFile, Encode, Commit };

struct Status {
  int32_t code = 0;
  Step step = Step::None;
  bool ok() const { return code == 0; }
};

struct ImageInfo {
  uint32_t width = 0;
  uint32_t height = 0;
};

// Where the decoder writes a frame of width x height: row 0 and the bytes from one row to the
// next (at least width * 4). A null data pointer gives up with kOutOfMemory.
struct Rows {
  uint8_t* data = nullptr;
  size_t pitch = 0;
};
using Allocate = std::function<Rows(uint32_t width, uint32_t height)>;

// Tells the format and the first frame's size from the file's start; decodes no pixels.
Status probeFile(const std::string& path, ImageInfo& info);
// The first frame as R, G, B, A bytes, alpha not premultiplied.
Status decodeFile(const std::string& path, const Allocate& allocate);
// A whole image file held in memory, as premultiplied B, G, R, A bytes.
Status decodeMemoryPremultiplied(const void* bytes, size_t size, const Allocate& allocate);

enum class Container { Png, Jpeg };

struct EncodeRequest {
  std::string path;
  Container container = Container::Png;
  const uint8_t* pixels = nullptr;  // R, G, B (and A when alpha), straight
  uint32_t width = 0;
  uint32_t height = 0;
  size_t stride = 0;
  bool alpha = false;  // PNG only: four bytes a pixel instead of three
  int quality = -1;    // JPEG 0..100; below 0 the encoder's default
  int dpi = 72;
};

// Writes the file through a temporary file beside it, which replaces the target only once it is
// complete and on disk: a failure leaves an existing file as it was and no temporary behind.
Status encodeFile(const EncodeRequest& request);

}  // namespace Platform::Image
