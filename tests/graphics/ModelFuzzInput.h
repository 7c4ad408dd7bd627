#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "graphics/ModelBuffer.h"

namespace ModelFuzz {

// One fuzz input is an OBJ file and the MTL file every "mtllib" line opens, separated by the
// first line that reads exactly this marker.
constexpr const char* kMarker = "#--mtl--";

// Loads the input as the model loader of a dropped file would (every error caught); returns the
// model, or none when the file does not load.
std::shared_ptr<Media::ModelBuffer> load(const uint8_t* data, size_t size);

}  // namespace ModelFuzz
