#pragma once

#include <memory>
#include <string>

#include "plugin/InputPlugin.h"

namespace Plugin {

// "WIC image file reader": every picture the image service decodes, as a one-frame video of RGBA
// pixels. Errors of the decoder (no decoder for the file, a damaged file) are raised, not declined.
class WindowsImageReader final : public InputPlugin {
 public:
  class WindowsImageFile final : public InputFile {
   public:
    std::shared_ptr<Media::ImageBuffer> readVideo(int32_t frame) override;
    std::wstring path;
  };

  WindowsImageReader();
  std::shared_ptr<InputFile> open(const std::wstring& path, uint32_t track) override;
};

}  // namespace Plugin
