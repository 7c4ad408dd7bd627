#pragma once

#include <cstdint>

#include "foundation/Matrix4.h"

namespace Media {

// The screen-space shift of one layer (its X and Y offset), applied after the projection: the
// identity with the translation row (2x / width, -2y / height, 0, 1) of the scene's size.
struct LayerMatrix {
  System::Matrix4 matrix = System::Matrix4::identity();
  int32_t x = 0;
  int32_t y = 0;

  static LayerMatrix make(int32_t x, int32_t y, int32_t sceneWidth, int32_t sceneHeight) {
    LayerMatrix r;
    r.matrix.m[3][0] = 2.0f * static_cast<float>(x) / static_cast<float>(sceneWidth > 0 ? sceneWidth : 1);
    r.matrix.m[3][1] = -2.0f * static_cast<float>(y) / static_cast<float>(sceneHeight > 0 ? sceneHeight : 1);
    r.x = x;
    r.y = y;
    return r;
  }
};

}  // namespace Media
