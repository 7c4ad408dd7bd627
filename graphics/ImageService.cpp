/*
 * Moves still images between files or embedded data and pixel memory through the platform codec.
 * For a decode, the codec calls back with the picture's size, the callback allocates the target
 * and returns its rows, and the codec fills them in place. A save goes the other way: the pixels
 * are first repacked into tight RGB or RGBA rows, then encoded. A failed codec status becomes an
 * exception naming the step. The resource finder is the one shared state, and loadFromResource
 * fails until it is set.
 */
#include "graphics/ImageService.h"

#include <cstring>
#include <vector>

#include "foundation/Exception.h"
#include "foundation/Text.h"
#include "graphics/ImageBuffer.h"
#include "platform/image/ImageCodec.h"

namespace Media {

namespace {

namespace Image = Platform::Image;

constexpr int32_t kResourceNotFound = 1814;  // the system's "resource name not found"

// Built on first use, so installing a finder does not depend on the initialisation order of static
// objects. It starts as an empty function, which loadFromResource tests for.
ImageService::ResourceFinder& resourceFinder() {
  static ImageService::ResourceFinder finder;
  return finder;
}

// The step of a decode as the call that failed.
const char* decodeCall(Image::Step step) {
  return step == Image::Step::Open ? "factory->CreateDecoderFromFilename" : "decoder->GetFrame";
}

const char* encodeCall(Image::Step step) {
  switch (step) {
    case Image::Step::CreateFile: return "stream->InitializeFromFilename";
    case Image::Step::Commit: return "encoder->Commit";
    default: return "frame->WriteSource";
  }
}

// Rows of the pixels as the encoder stores them: R, G, B (and A), straight.
std::vector<uint8_t> encoderRows(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t stride,
                                 ImageService::PixelFormat format, bool alpha) {
  using F = ImageService::PixelFormat;
  const size_t bytes = alpha ? 4 : 3;
  std::vector<uint8_t> rows(size_t{width} * height * bytes);
  // In the three blue-first layouts, index 2 - c swaps blue and red; green stays in place.
  const bool bgr = format != F::RGBA32;
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* in = pixels + size_t{y} * stride;
    uint8_t* out = rows.data() + size_t{y} * width * bytes;
    for (uint32_t x = 0; x < width; ++x, in += 4, out += bytes) {
      const uint32_t a = in[3];
      for (int c = 0; c < 3; ++c) {
        uint32_t v = in[bgr ? 2 - c : c];
        // Undoes premultiplication, where a / 2 rounds to nearest: v 64 with alpha 128 gives
        // (16320 + 64) / 128 = 128. Alpha 0 would divide by zero and gives black instead. The cap
        // catches a colour above its alpha: 200 with alpha 100 would give 510.
        if (alpha && format == F::PBGRA32) v = a ? std::min<uint32_t>((v * 255 + a / 2) / a, 255) : 0;
        out[c] = static_cast<uint8_t>(v);
      }
      if (alpha) out[3] = static_cast<uint8_t>(a);
    }
  }
  return rows;
}

}  // namespace

void ImageService::setResourceFinder(ResourceFinder finder) { resourceFinder() = std::move(finder); }

std::shared_ptr<ImageBuffer> ImageService::loadFromFile(const std::wstring& path) {
  constexpr const char* place = "Media::ImageService::loadFromFile";
  std::shared_ptr<ImageBuffer> image;
  const Image::Status status = Image::decodeFile(System::toNarrow(path), [&](uint32_t width, uint32_t height) {
    try {
      // Pitch 0 selects the default pitch, which may exceed the pixels' own bytes: width 5 takes
      // 20 bytes, rounded up to 32. The decoder therefore gets the pitch along with the pointer.
      image = ImageBuffer::create(28, width, static_cast<int32_t>(height), 0);
    } catch (const std::runtime_error&) {
      return Image::Rows{};
    }
    return Image::Rows{image->data(), static_cast<size_t>(image->pitch)};
  });
  if (!status.ok()) throw System::makeFailedCallException(decodeCall(status.step), place, status.code);
  return image;
}

bool ImageService::canLoadFile(const std::wstring& path, int32_t& format, uint32_t& width, int32_t& height) {
  Image::ImageInfo info;
  const Image::Status status = Image::probeFile(System::toNarrow(path), info);
  // Throws before the outputs are assigned, so a failed probe leaves the caller's variables as
  // they were.
  if (!status.ok()) {
    throw System::makeFailedCallException(decodeCall(status.step), "Media::ImageService::canLoadFile", status.code);
  }
  // Every loader hands back 8-bit RGB(A), which always converts to 32-bit RGBA.
  format = 28;
  width = info.width;
  height = static_cast<int32_t>(info.height);
  return true;
}

void ImageService::saveToFile(const std::wstring& path, const void* pixels, uint32_t width, uint32_t height,
                              uint32_t stride, PixelFormat pixelFormat, ContainerFormat container,
                              const wchar_t* propertyName, const float* propertyValue) {
  constexpr const char* place = "Media::ImageService::saveToFile";
  if (container != ContainerFormat::Png && container != ContainerFormat::Jpeg) {
    throw System::makeFailedCallException("factory->CreateEncoder", place, Image::kUnknownFormat);
  }
  // The product is taken in 64 bits: a width of 0x40000000 times 4 would wrap to 0 in 32 bits and
  // let any stride pass.
  if (!pixels || width == 0 || height == 0 || stride < uint64_t{width} * 4) {
    throw System::makeFailedCallException("factory->CreateBitmapFromMemory", place, Image::kInvalidArgument);
  }
  // BGR32's fourth byte holds no alpha and must not reach the file. JPEG drops alpha too, and
  // premultiplied colours then go out undivided, as if blended over black.
  const bool alpha = container == ContainerFormat::Png && pixelFormat != PixelFormat::BGR32;
  const std::vector<uint8_t> rows =
      encoderRows(static_cast<const uint8_t*>(pixels), width, height, stride, pixelFormat, alpha);
  Image::EncodeRequest request;
  request.path = System::toNarrow(path);
  request.container = container == ContainerFormat::Jpeg ? Image::Container::Jpeg : Image::Container::Png;
  // The request only points into rows, so that vector has to stay alive until encodeFile returns.
  request.pixels = rows.data();
  request.width = width;
  request.height = height;
  request.stride = size_t{width} * (alpha ? 4 : 3);
  request.alpha = alpha;
  request.dpi = 72;
  if (propertyName && propertyValue && std::wcscmp(propertyName, L"ImageQuality") == 0) {
    const float quality = *propertyValue;
    // Turns the 0..1 fraction into a whole percentage, rounded to nearest: 0.9 becomes 90. Values
    // from 1 up give 100, and values from 0 down give 0.
    request.quality = quality >= 1 ? 100 : quality <= 0 ? 0 : static_cast<int>(quality * 100 + 0.5f);
  }
  const Image::Status status = Image::encodeFile(request);
  if (!status.ok()) throw System::makeFailedCallException(encodeCall(status.step), place, status.code);
}

std::shared_ptr<Platform::Draw::Bitmap> ImageService::loadFromResource(const std::wstring& name) {
  constexpr const char* place = "Media::ImageService::loadFromResource";
  const void* data = nullptr;
  size_t size = 0;
  // The empty test comes first because calling an empty std::function throws
  // std::bad_function_call. A finder that answers true but leaves data null counts as not found.
  if (!resourceFinder() || !resourceFinder()(name, data, size) || !data) {
    throw System::makeFailedCallException("FindResource", place, System::hresultFromWin32(kResourceNotFound));
  }
  if (size == 0)
    throw System::makeFailedCallException("SizeofResource", place, System::hresultFromWin32(kResourceNotFound));
  std::shared_ptr<Platform::Draw::Bitmap> bitmap;
  const Image::Status status = Image::decodeMemoryPremultiplied(data, size, [&](uint32_t width, uint32_t height) {
    bitmap = std::make_shared<Platform::Draw::Bitmap>(static_cast<int32_t>(width), static_cast<int32_t>(height));
    // A failed bitmap shows in its status, not as an exception, so it is checked before its
    // surface is handed to the decoder.
    if (bitmap->status() != Platform::Draw::kOk) return Image::Rows{};
    return Image::Rows{bitmap->surface().data(), static_cast<size_t>(bitmap->surface().stride())};
  });
  if (!status.ok()) throw System::makeFailedCallException("factory->CreateDecoderFromStream", place, status.code);
  // The decoder wrote straight into the surface's memory, so the surface has to be told that its
  // pixels changed.
  bitmap->surface().markDirty();
  return bitmap;
}

std::shared_ptr<Platform::Draw::Bitmap> ImageService::loadFromResource(int32_t number) {
  return loadFromResource(L"#" + std::to_wstring(number));
}

}  // namespace Media
