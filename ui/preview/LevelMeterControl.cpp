/*
 * Draws a two-channel level meter as vertical bars over a -60 to 0 dB scale. resize() turns the
 * control's size and the player's thresholds into a cached geometry, and paint() reads that
 * geometry together with the current level record. Each bar is layered from zone colours, ticks, a
 * hold marker and an RMS marker, so drawing order decides what stays visible. Hovering during
 * matching playback adds dB labels on top.
 */
#include "ui/preview/LevelMeterControl.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "graphics/ResourceText.h"

namespace Component {

using Window::StyleBrushList;

// Maps dB linearly to a pixel height above the bottom, clamped to the scale; NaN counts as
// silence. With drawHeight 300, -20 dB gives 40/60 of it, so 200.
int32_t LevelMeterControl::Geometry::levelHeight(float db) const {
  const double part = std::isnan(db) ? 0.0 : std::clamp((static_cast<double>(db) + 60) / 60, 0.0, 1.0);
  return static_cast<int32_t>(std::lround(drawHeight * part));
}

LevelMeterControl::Geometry LevelMeterControl::computeGeometry(int32_t w, int32_t h, int32_t redDb, int32_t yellowDb) {
  Geometry g;
  // Must be set before the levelHeight() calls below, which scale by it.
  g.drawHeight = h > 1 ? h : 1;
  g.bottom = h;
  // The 6 pixels are three 2-pixel gaps: left, middle and right. A width of 30 gives bars 12 wide,
  // at 2 to 14 and 16 to 28.
  g.barWidth = std::max((w - 6) / 2, 1);
  g.bar1 = 2;
  g.bar2 = g.barWidth + 4;
  g.marker = std::max(h / 200, 3);
  g.red = g.levelHeight(static_cast<float>(std::clamp(redDb, -60, 0)));
  g.yellow = g.levelHeight(static_cast<float>(std::clamp(yellowDb, -60, 0)));
  return g;
}

LevelMeterControl::LevelMeterControl(Window::WindowControlList& list, Render::MoviePlayer* player,
                                     Render::RenderTaskType playType, int32_t x, int32_t y, int32_t h)
    : WindowControlRenderTarget(list, x, y, 0, h), MoviePlayerInstance(player), playType_(playType) {}

void LevelMeterControl::resize() {
  const Render::MoviePlayer::Settings defaults;
  // Without a player the default settings still supply thresholds. They are read only here, so a
  // changed threshold needs another resize() to reach the bars.
  const Render::MoviePlayer::Settings& s = player ? player->settings : defaults;
  geometry_ =
      computeGeometry(controlRect.width, controlRect.height, s.LevelMeterThresholdRed, s.LevelMeterThresholdYellow);
}

void LevelMeterControl::onMouseEnter() {
  // Set before paint(), which reads it to decide on the labels.
  hovered_ = true;
  trackMouseLeave();
  paint();
}

void LevelMeterControl::onMouseLeave() {
  hovered_ = false;
  paint();
}

void LevelMeterControl::paint() {
  if (!Control::canPaint(*this)) return;
  Control::PaintScope scope(*this);
  Control::fillControl(*this, brushes[StyleBrushList::Background]);
  drawBar(geometry_.bar1, level.channels[0]);
  drawBar(geometry_.bar2, level.channels[1]);
  // The labels come last so they lie over both bars, and only while the player runs this meter's
  // own play type.
  if (hovered_ && player && player->isPlaying() && player->playType() == playType_) drawLabels();
}

void LevelMeterControl::drawBar(int32_t left, const Render::LevelRecord::Channel& channel) {
  const Geometry& g = geometry_;
  const auto l = static_cast<float>(left), r = static_cast<float>(left + g.barWidth);
  // Fills the heights from..to, measured upwards from the bottom; an empty or reversed range draws
  // nothing, so callers needn't test for it.
  const auto band = [&](int32_t from, int32_t to, StyleBrushList::Index brush) {
    if (to > from)
      fillRectangle(l, static_cast<float>(g.bottom - to), r, static_cast<float>(g.bottom - from), brushes[brush]);
  };
  const int32_t peak = g.levelHeight(channel.peak);
  // Heights below the peak get the bright colour of their zone, the rest the dim one. A peak
  // exactly on a threshold falls into the branch above it, where the bright part of the new zone
  // is still empty.
  if (peak < g.yellow) {
    band(0, peak, StyleBrushList::LevelMeterGreen);
    band(peak, g.yellow, StyleBrushList::LevelMeterGreenDim);
    band(g.yellow, g.red, StyleBrushList::LevelMeterYellowDim);
    band(g.red, g.drawHeight, StyleBrushList::LevelMeterRedDim);
  } else if (peak < g.red) {
    band(0, g.yellow, StyleBrushList::LevelMeterGreen);
    band(g.yellow, peak, StyleBrushList::LevelMeterYellow);
    band(peak, g.red, StyleBrushList::LevelMeterYellowDim);
    band(g.red, g.drawHeight, StyleBrushList::LevelMeterRedDim);
  } else {
    band(0, g.yellow, StyleBrushList::LevelMeterGreen);
    band(g.yellow, g.red, StyleBrushList::LevelMeterYellow);
    band(g.red, peak, StyleBrushList::LevelMeterRed);
    band(peak, g.drawHeight, StyleBrushList::LevelMeterRedDim);
  }
  // The ticks every 5 dB: the pixel row just below each height.
  for (int32_t db = -5; db >= -55; db -= 5) {
    const int32_t k = g.levelHeight(static_cast<float>(db));
    band(k - 1, k, StyleBrushList::Background);
  }
  const int32_t hold = g.levelHeight(channel.hold);
  const StyleBrushList::Index holdZone = hold < g.yellow ? StyleBrushList::LevelMeterGreen
                                         : hold < g.red  ? StyleBrushList::LevelMeterYellow
                                                         : StyleBrushList::LevelMeterRed;
  // The marker hangs down from the hold height and is cut off at the bottom; at height 0 it
  // vanishes.
  band(std::max(0, hold - g.marker), hold, holdZone);
  const int32_t rms = g.levelHeight(channel.rms);
  // Drawn last in the background colour, so it shows as a gap even across the hold marker.
  band(std::max(0, rms - g.marker), rms, StyleBrushList::Background);
}

void LevelMeterControl::drawLabels() {
  const Platform::Draw::TextFormat& format = *fontEntry(kLevelMeterFont).get();
  // Layouts are rebuilt only when the format object's address changes, not on each paint.
  if (labelFormat_ != &format) {
    for (size_t i = 0; i < labels_.size(); ++i) {
      const std::wstring text = std::to_wstring(-5 * static_cast<int32_t>(i));
      labels_[i] = Resource::TextLayout::create(format, text.c_str(), static_cast<uint32_t>(text.size()));
    }
    labelFormat_ = &format;
  }
  Platform::Draw::Brush& outline = brushes[StyleBrushList::Background];
  Platform::Draw::Brush& text = brushes[StyleBrushList::Text];
  for (size_t i = 0; i < labels_.size(); ++i) {
    const Platform::Draw::TextLayout& layout = *labels_[i];
    const float width = std::ceil(layout.getMetrics().width);
    // Right-aligned, leaving one pixel for the outline copy shifted right.
    const auto x = static_cast<float>(controlRect.width - 1) - width;
    const auto y = static_cast<float>(geometry_.bottom - geometry_.levelHeight(-5.0f * static_cast<float>(i)));
    // Four copies shifted by one pixel form an outline, which keeps the text readable over the
    // bars; the text itself must follow them.
    for (const auto& [dx, dy] : {std::pair{0.0f, -1.0f}, {-1.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}}) {
      drawTextLayout(x + dx, y + dy, layout, outline);
    }
    drawTextLayout(x, y, layout, text);
  }
}

}  // namespace Component
