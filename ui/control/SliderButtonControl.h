#pragma once

#include <cstdint>
#include <string>

#include "render/player/MoviePlayer.h"
#include "ui/control/ButtonControl.h"

namespace Component {

// A value that a button drags: the owner reads, shows and writes it.
class SliderButtonControl {
 public:
  virtual ~SliderButtonControl() = default;

  virtual int32_t getValue() = 0;
  virtual std::wstring getText() = 0;
  // The value at the press moved by delta (the owner clamps).
  virtual void setValue(int32_t start, int32_t delta) = 0;
  // The press that dragged the value has ended.
  virtual void endDrag() {}

  int32_t dragStartValue = 0;
};

// The player's volume button: a picture button whose value follows vertical drags, one step per two
// pixels upwards, with the value shown beside it while dragged. Its value is the player's "Volume"
// (0 ... 100), which a change also gives the sound output at once; its context menu offers the
// tens. Without a player the value stays 100.
class VolulmeButtonControl : public SliderButtonControl,
                             public Control::BitmapButtonControl,
                             public Render::MoviePlayerInstance {
 public:
  template <class Parent>
  VolulmeButtonControl(Parent& parent, int32_t w, Render::MoviePlayer* player = nullptr)
      : BitmapButtonControl(parent, 0, 0, w, 0), MoviePlayerInstance(player) {
    wantsContextMenu = true;
    usesStyleBitmap = true;
  }
  ~VolulmeButtonControl() override = default;

  int32_t getValue() override;
  std::wstring getText() override;
  void setValue(int32_t start, int32_t delta) override;
  // Stores the volume (clamped) and applies it to the sound output.
  void storeVolume(int32_t volume);

  void paint() override;
  void onLeftDown(int32_t x, int32_t y) override;
  void onDragMove(int32_t x, int32_t y) override;
  void onContextMenu(int32_t x, int32_t y) override;
  void onPressCancelled() override;

 private:
  void showValue();

  // The picture comes from the window's style bitmaps when first painted.
  bool usesStyleBitmap;
};

}  // namespace Component
