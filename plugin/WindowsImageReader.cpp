#include "plugin/WindowsImageReader.h"

#include "graphics/ImageBuffer.h"
#include "graphics/ImageService.h"

namespace Plugin {

namespace {

// The service keeps no state of its own: a caller without its holder (a tool) uses a passing one.
template <typename Call>
auto withImageService(Call&& call) {
  if (Media::ImageService* service = Media::ImageService::instance()) return call(*service);
  Media::ImageService local;
  return call(local);
}

}  // namespace

std::shared_ptr<Media::ImageBuffer> WindowsImageReader::WindowsImageFile::readVideo(int32_t) {
  return withImageService([&](Media::ImageService& service) { return service.loadFromFile(path); });
}

WindowsImageReader::WindowsImageReader()
    : InputPlugin(L"WIC image file reader",
                  // TGA files the uncompressed reader declines (run-length ones) come here as well.
                  makeFileFilter({L"PngFile (*.png)", L"*.png", L"JpegFile (*.jpg;*.jpeg)", L"*.jpg;*.jpeg",
                                  L"BmpFile (*.bmp)", L"*.bmp", L"GifFile (*.gif)", L"*.gif",
                                  L"TiffFile (*.tif;*.tiff)", L"*.tif;*.tiff", L"TgaFile (*.tga)", L"*.tga"}),
                  Video | StillImage) {}

std::shared_ptr<InputFile> WindowsImageReader::open(const std::wstring& path, uint32_t) {
  int32_t format = 0;
  uint32_t width = 0;
  int32_t height = 0;
  const bool loads = withImageService(
      [&](Media::ImageService& service) { return service.canLoadFile(path, format, width, height); });
  if (!loads) return nullptr;
  auto file = std::make_shared<WindowsImageFile>();
  file->path = path;
  file->flags = InputFile::HasVideo;
  file->frameCount = 1;
  file->rate = 1;
  file->scale = 1;
  file->format = format;
  file->width = static_cast<int32_t>(width);
  file->height = height;
  return file;
}

}  // namespace Plugin
