#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/media/MediaFormats.h"

namespace System {

// A scope that holds the system clipboard for the main window. Reading fails quietly (false and an
// ERROR line); writing shows its failure to the user and returns false. UI thread only: a picture
// rendered on a worker reaches setImage through event command 11.
class Clipboard {
 public:
  // What setImage needs of an image (a Media::ImageBuffer gives it): size, pixel format (87 for
  // 32 bits per pixel with alpha, any other for 24 bits) and a writer of the bitmap rows.
  struct Image {
    int32_t width = 0;
    int32_t height = 0;
    int32_t pixelFormat = 0;
    // Writes height rows of rowSize bytes, bottom row first, BGR or BGRA.
    std::function<void(uint8_t* rows, uint32_t rowSize)> copyToDIB;
  };

  // The bitmap information header put before the rows.
  using BitmapHeader = Platform::Media::BitmapInfoHeader;
  static BitmapHeader makeBitmapHeader(int32_t width, int32_t height, int32_t pixelFormat);
  static uint32_t rowSize(const BitmapHeader& header);

  // Opens the clipboard; raises the "OpenClipboard" error when there is none.
  Clipboard();
  ~Clipboard() = default;
  Clipboard(const Clipboard&) = delete;
  Clipboard& operator=(const Clipboard&) = delete;

  static bool getText(std::wstring& text);
  static bool setText(const std::wstring& text);
  static bool setImage(const Image& image);
};

}  // namespace System
