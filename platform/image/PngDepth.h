#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/image/ImageCodec.h"

// 16-bit PNG files through libpng, so that every sample is rounded to 8 bits rather than cut.
namespace Platform::Image::Png {

// The PNG signature and a bit depth of 16 in the header.
bool isSixteenBit(const uint8_t* bytes, size_t size);
// The first (only) image as R, G, B, A bytes, straight alpha; palette, grey and transparency
// expanded, samples scaled to 8 bits with rounding, gamma left as stored.
Status decode(const uint8_t* bytes, size_t size, const Allocate& allocate);

}  // namespace Platform::Image::Png
