// libFuzzer entry of the still pictures: any bytes are a picture file that the image service probes
// and decodes, whatever format its bytes make it (PNG of 8 and 16 bits, JPEG, GIF, TIFF, WebP, BMP,
// TGA, ...). A picture the probe accepts decodes to the size the probe gave, no side past the
// device's limit; the decoder never reads or writes past its buffers, never asks for memory a
// picture of that size does not need.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>

#include "foundation/Log.h"
#include "graphics/ImageBuffer.h"
#include "graphics/ImageService.h"
#include "graphics/ResourceBuffer.h"
#include "tests/fuzz/FuzzFolder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzSupport::makeFolder();
  System::Log::setSink([](const System::Log::Type&, const char*, const char*) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Media::ImageService service;
  const std::filesystem::path input = FuzzSupport::folder() / "input";
  FuzzSupport::writeInput(input, data, size);
  int32_t format = 0;
  uint32_t width = 0;
  int32_t height = 0;
  bool probed = false;
  try {
    probed = service.canLoadFile(input.wstring(), format, width, height);
  } catch (const std::exception&) {
    // Refused by every decoder: an answer too.
  }
  if (probed && (width > Media::ResourceBuffer::kMaxSize ||
                 static_cast<uint32_t>(std::abs(height)) > Media::ResourceBuffer::kMaxSize)) {
    std::abort();
  }
  std::shared_ptr<Media::ImageBuffer> image;
  try {
    image = service.loadFromFile(input.wstring());
  } catch (const std::exception&) {
    return 0;
  }
  if (!image) return 0;
  if (image->width > Media::ResourceBuffer::kMaxSize ||
      static_cast<uint32_t>(std::abs(image->height)) > Media::ResourceBuffer::kMaxSize) {
    std::abort();
  }
  if (probed && (image->width != width || image->height != height)) std::abort();
  return 0;
}
