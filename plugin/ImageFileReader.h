#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "plugin/InputPlugin.h"

namespace Plugin {

// "Uncompressed Image File Reader": 24- and 32-bit uncompressed BMP and TGA files as one-frame
// videos. The files keep no handle open: each read opens the file, holds the shared video decode
// buffer's mutex while it reads, and closes it again.
class ImageFileReader final : public InputPlugin {
 public:
  class InputBmpImageFile final : public InputFile {
   public:
    // False when the header does not qualify.
    bool open(const std::wstring& path);
    std::shared_ptr<Media::ImageBuffer> readVideo(int32_t frame) override;

    std::wstring path;
    uint32_t dataOffset = 0;
    bool topDown = false;
  };

  class InputTgaImageFile final : public InputFile {
   public:
    bool open(const std::wstring& path);
    std::shared_ptr<Media::ImageBuffer> readVideo(int32_t frame) override;

    std::wstring path;
    uint32_t dataOffset = 0;
    uint32_t imageSize = 0;
    uint32_t rowSize = 0;
    int32_t rowStep = -1;  // +1 rows stored top first, -1 bottom first
  };

  ImageFileReader();
  std::shared_ptr<InputFile> open(const std::wstring& path, uint32_t track) override;
};

}  // namespace Plugin
