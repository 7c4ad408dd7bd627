#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace Edit {
class Object;
}
namespace Media {
class RenderBuffer;
struct LayerMatrix;
}  // namespace Media
namespace Platform::Gpu {
class SamplerState;
}

namespace Effect {

// The placement of an object in the scene frame. The scene walk keeps one in each object's render
// context and output effects return a finished copy. For sound the first two fields are the left
// and right gains (1.0 = unchanged). Copies share the objects and the layer shift.
struct OutputView {
  float x = 0, y = 0, z = 0;                          // pixels
  float rotationX = 0, rotationY = 0, rotationZ = 0;  // degrees
  float zoomX = 1, zoomY = 1, zoomZ = 1;              // 1.0 = 100 %
  float centerX = 0, centerY = 0, centerZ = 0;        // pivot offset in pixels
  float alpha = 1;                                    // 1.0 = opaque
  float shine = 0.7f;                                 // specular strength of lit 3D drawing
  int32_t blendMode = 0;                              // 0..30
  Platform::Gpu::SamplerState* sampler = nullptr;     // null: the drawing's default
  bool culling = false;                               // hide back faces
  int32_t billboard = 0;                              // 0 off, else the camera-facing mode
  Media::RenderBuffer* target = nullptr;              // the frame the object is composed into
  std::shared_ptr<Edit::Object> camera;               // the active camera control
  std::shared_ptr<Edit::Object> groupControl;         // the innermost active group control
  std::shared_ptr<Edit::Object> composite;            // the active object composite
  std::shared_ptr<Media::LayerMatrix> layerMatrix;    // the layer's screen shift, applied after projection
};

// The item values the standard drawing outputs read at the context's time, in parameter units.
struct StandardOutputValues {
  double x = 0, y = 0, z = 0;
  double rotationX = 0, rotationY = 0, rotationZ = 0;
  double centerX = 0, centerY = 0, centerZ = 0;
  double zoom = 100;        // "拡大率", percent
  double aspect = 0;        // "縦横比", -100..100
  double transparency = 0;  // "透明度", percent
  int32_t blendMode = 0;    // "合成モード" item; 0 keeps the context's mode
};

// The view of a standard drawing output: the context's view with the item values applied.
// leavePosition is the context flag that keeps X, Y and Z out.
OutputView applyStandardOutput(const OutputView& base, const StandardOutputValues& values, bool leavePosition);

// Audio outputs and filters: volume in percent, balance in -1..1 (positive turns the left side down).
void applyAudioGains(OutputView& view, double volume, double balance);

}  // namespace Effect
