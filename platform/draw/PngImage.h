#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/draw/Bitmap.h"
#include "platform/draw/DrawStatus.h"

namespace Platform::Draw {

// Decodes a PNG image held in memory into a bitmap of premultiplied B8G8R8A8 pixels. A failure
// leaves bitmap empty and returns the decoder's status (kDrawFailed | its code). Any thread.
Status decodePng(const uint8_t* data, size_t size, std::unique_ptr<Bitmap>& bitmap);

}  // namespace Platform::Draw
