#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The desktop clipboard (the CLIPBOARD selection). UI thread only; the reads run the main loop
// until the owner of the clipboard has answered. Failures return false with errno set.
namespace Platform::Clipboard {

// False (ENXIO) when there is no display to hold a clipboard.
bool isAvailable();
bool hasText();
[[nodiscard]] bool getText(std::string& utf8);
[[nodiscard]] bool setText(const std::string& utf8);
// A device-independent bitmap: a 40-byte information header (width, positive height with the
// bottom row first, 24 or 32 bits per pixel, no compression) followed by the BGR or BGRA rows,
// each padded to a multiple of 4 bytes. 32-bit pictures keep their alpha.
[[nodiscard]] bool setBitmap(const uint8_t* dib, size_t size);
// The picture on the clipboard as top-down RGBA rows; false when it holds none.
[[nodiscard]] bool readImage(int32_t& width, int32_t& height, std::vector<uint8_t>& rgba);

}  // namespace Platform::Clipboard
