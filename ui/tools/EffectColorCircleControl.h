#pragma once

#include <cstdint>

#include "graphics/ComResource.h"
#include "graphics/ImageBuffer.h"
#include "project/EditService.h"
#include "ui/window/WindowControl.h"

namespace Component {

class EffectColorSettingComponent;

// The colour window's hue ring around a saturation/value square. The ring and square are drawn
// pixel by pixel into an image that is kept until the hue or the size changes; a press on either
// starts a drag that edits the window's kept hue, or its saturation and value, as one undo step.
class EffectColorCircleControl final : public Window::WindowControlRenderTarget, public Edit::EditInstance {
 public:
  // Where the ring and the square lie in a control of a given size. diameter 0: nothing is drawn
  // and the mouse is ignored.
  struct Geometry {
    int32_t diameter = 0;       // D, the ring's outer diameter
    int32_t ring = 0;           // R, its thickness
    int32_t side = 0;           // Q, the square's side
    int32_t offset = 0;         // O, the square's corner inside the D x D box
    int32_t left = 0, top = 0;  // the box's corner in the control

    static Geometry compute(int32_t width, int32_t height);
  };
  enum Mode : int32_t { ModeNone = 0, ModeRing = 1, ModeSquare = 2 };

  EffectColorCircleControl(Window::WindowControlList& parent, EffectColorSettingComponent& owner);
  ~EffectColorCircleControl() override = default;

  void onMouseMove(int32_t x, int32_t y) override;
  void onDragMove(int32_t x, int32_t y) override;
  void onLeftDown(int32_t x, int32_t y) override;
  void onLeftUp(int32_t x, int32_t y) override;
  void onPressCancelled() override;
  void onMouseLeave() override;
  void paint() override;
  void resize() override;

  // Draws the ring (its top showing the hue `angle` degrees, hue growing clockwise, both edges
  // smoothed over one pixel) and the square for the hue into a D x D image of premultiplied RGBA
  // bytes.
  static void drawImage(Media::ImageBuffer& image, const Geometry& geometry, float hue, int32_t angle);
  // The mode a point of the control (relative to its corner) would start.
  static Mode hitMode(const Geometry& geometry, int32_t x, int32_t y);

  // The image is built again for the current hue and size when either differs from its own.
  void rebuildImage();
  // The next paint builds the image again (the base angle changed).
  void invalidateImage() { cachedHue = -1; }

  EffectColorSettingComponent& owner;
  Media::ImageBuffer image;
  float cachedHue = -1;
  Geometry geometry;
  int32_t dragMode = ModeNone;
  int32_t hoverMode = ModeNone;
  // How often the image was built; what shows that moves in the square never rebuild it.
  uint64_t rebuildCount = 0;

 private:
  void applyPosition(int32_t x, int32_t y);
  void endDrag();

  Media::ComResource<Platform::Draw::Bitmap> bitmap_;
};

}  // namespace Component
