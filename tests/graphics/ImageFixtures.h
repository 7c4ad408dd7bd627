#pragma once

#include <array>
#include <cstdint>
#include <vector>

// Still-image files written byte by byte for the image service's tests, so that the fixtures do not
// come from the libraries under test. Pixels are R, G, B, A bytes, rows top first.
namespace ImageFixtures {

struct Picture {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;
};

// Each pixel (x, y) distinct: (x * 40 + 10, y * 50 + 20, x * y * 7 + 30, alpha).
Picture makePicture(uint32_t width, uint32_t height, uint8_t alpha);

// PNG, stored (uncompressed) deflate blocks; RGBA when withAlpha, else RGB.
std::vector<uint8_t> png8(const Picture& picture, bool withAlpha);
// PNG of 16-bit RGBA samples given as four values per pixel.
std::vector<uint8_t> png16(uint32_t width, uint32_t height, const std::vector<uint16_t>& samples);
// 24-bit BMP, bottom-up.
std::vector<uint8_t> bmp24(const Picture& picture);
// GIF of one or more frames of the same size over one palette of up to four colours; each frame
// gives a palette index per pixel.
std::vector<uint8_t> gif(uint32_t width, uint32_t height, const std::vector<std::array<uint8_t, 3>>& palette,
                         const std::vector<std::vector<uint8_t>>& frames);
// Uncompressed RGBA TIFF with unassociated alpha, one page per picture.
std::vector<uint8_t> tiff(const std::vector<Picture>& pages);

}  // namespace ImageFixtures
