#pragma once

#include <cstdint>

namespace Media {
class ResourceBuffer;
}

// The pixel transfers of the filter plug-ins' host functions: the GPU images (premultiplied, the
// frame format) to and from 8-bit red, green, blue, alpha rows with straight alpha, top row first,
// width * 4 bytes each. The alpha division and multiplication run on the GPU, so one round trip
// moves four bytes a pixel each way. Render threads, under the layer's one-at-a-time use.
namespace Plugin {

void readStraightRows(Media::ResourceBuffer& image, void* rows);
// The image keeps its size; the rows hold as many pixels.
void writeStraightRows(Media::ResourceBuffer& image, const void* rows);

}  // namespace Plugin
