#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace Effect {

// The placement of an object in the scene frame. The scene walk keeps one in each object's render
// context and output effects return a finished copy. For sound the first two fields are the left
// and right gains (1.0 = unchanged). Copies share the attached render resources.
struct OutputView {
  float x = 0, y = 0, z = 0;                      // pixels
  float rotationX = 0, rotationY = 0, rotationZ = 0;  // degrees
  float zoomX = 1, zoomY = 1, zoomZ = 1;          // 1.0 = 100 %
  float centerX = 0, centerY = 0, centerZ = 0;    // pivot offset in pixels
  float alpha = 1;                                // 1.0 = opaque
  int32_t blendMode = 0;                          // 0..30
  // Carried unchanged by every copy; the scene walk and the output drawing give them meaning.
  std::array<std::byte, 16> walkData{};
  std::array<std::byte, 8> drawData{};
  // Render resources attached by the scene walk.
  std::array<std::shared_ptr<void>, 4> resources;
};

// The item values the standard drawing outputs read at the context's time, in parameter units.
struct StandardOutputValues {
  double x = 0, y = 0, z = 0;
  double rotationX = 0, rotationY = 0, rotationZ = 0;
  double centerX = 0, centerY = 0, centerZ = 0;
  double zoom = 100;          // "拡大率", percent
  double aspect = 0;          // "縦横比", -100..100
  double transparency = 0;    // "透明度", percent
  int32_t blendMode = 0;      // "合成モード" item; 0 keeps the context's mode
};

// The view of a standard drawing output: the context's view with the item values applied.
// leavePosition is the context flag that keeps X, Y and Z out.
OutputView applyStandardOutput(const OutputView& base, const StandardOutputValues& values, bool leavePosition);

// Audio outputs and filters: volume in percent, balance in -1..1 (positive turns the left side down).
void applyAudioGains(OutputView& view, double volume, double balance);

}  // namespace Effect
