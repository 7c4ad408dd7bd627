#pragma once

#include <cstddef>
#include <memory>

#include "foundation/ColorText.h"
#include "platform/draw/Brush.h"

// Brushes are not tied to one canvas in this layer, so they are made without a render target.
namespace Resource {

struct ColorBrush {
  static std::shared_ptr<Platform::Draw::SolidColorBrush> create(const System::ColorRGBA& color);
  // The colour of a "Color" key of the style settings (six or eight hexadecimal digits).
  static std::shared_ptr<Platform::Draw::SolidColorBrush> create(const char* key);
  // Element min(index, count - 1) of a key holding a ","-separated list of colours.
  static std::shared_ptr<Platform::Draw::SolidColorBrush> create(const char* key, size_t index);
};

struct GradientBrush {
  // Two stops (0.0 start, 1.0 end), clamped at the ends; start and end point both (0, 0) until
  // the caller places them.
  static std::shared_ptr<Platform::Draw::LinearGradientBrush> create(const System::ColorRGBA& start,
                                                                     const System::ColorRGBA& end);
  // From the first colour of a "Color" key's list to its last.
  static std::shared_ptr<Platform::Draw::LinearGradientBrush> createFromStyle(const char* key);
  // From the last colour with its alpha times factor to the same colour unchanged.
  static std::shared_ptr<Platform::Draw::LinearGradientBrush> createFromStyle(const char* key, float factor);
};

}  // namespace Resource
