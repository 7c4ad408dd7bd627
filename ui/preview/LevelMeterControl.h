#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "render/player/LevelMeter.h"
#include "render/player/MoviePlayer.h"
#include "ui/control/ControlPaint.h"
#include "ui/window/WindowControl.h"

namespace Component {

// The audio level meter at the right of a preview picture: two bars whose green, yellow and red
// zones light up to the peak, the scale ticks, the peak-hold and RMS markers, and the decibel
// labels while the pointer is over it during playback of its window's type. The owner writes
// level, then repaints. UI thread only.
class LevelMeterControl final : public Window::WindowControlRenderTarget,
                                public Render::MoviePlayerInstance,
                                public Control::ControlFont {
 public:
  static constexpr size_t kLevelMeterFont = 6;

  // Heights count up from the bottom edge.
  struct Geometry {
    int32_t drawHeight = 1;
    int32_t bottom = 0;
    int32_t barWidth = 1;
    int32_t bar1 = 2;  // left edges of the two bars
    int32_t bar2 = 5;
    int32_t marker = 3;  // thickness of the hold and RMS markers
    int32_t red = 0;     // heights of the thresholds
    int32_t yellow = 0;

    // The height of a level in dB: -60 and below at the bottom, 0 and above at the top.
    int32_t levelHeight(float db) const;
  };
  // For a meter of w x h with the two thresholds in dB (clamped to -60 ... 0).
  static Geometry computeGeometry(int32_t w, int32_t h, int32_t redDb, int32_t yellowDb);

  // Anchored at (x, y) to the parent's right edge, h high (h <= 0: to the bottom edge minus |h|).
  // player may be null (no playback: thresholds at their defaults, no labels); playType is the
  // playback type of the owning window.
  LevelMeterControl(Window::WindowControlList& list, Render::MoviePlayer* player, Render::RenderTaskType playType,
                    int32_t x, int32_t y, int32_t h);

  void resize() override;
  void paint() override;
  void onMouseEnter() override;
  void onMouseLeave() override;

  const Geometry& geometry() const { return geometry_; }

  Render::LevelRecord level;

 private:
  void drawBar(int32_t left, const Render::LevelRecord::Channel& channel);
  void drawLabels();

  Render::RenderTaskType playType_;
  bool hovered_ = false;
  Geometry geometry_;
  // The twelve labels, laid out once per format.
  std::array<std::shared_ptr<Platform::Draw::TextLayout>, 12> labels_;
  const Platform::Draw::TextFormat* labelFormat_ = nullptr;
};

}  // namespace Component
