/*
 * Paints the timeline's ruler and hands its presses and wheel turns to the object area. Scene
 * state is read from the owner on each paint and laid down back to front: background, frame range,
 * ticks with labels, then the cursor. Label layouts are the one thing kept between paints. The
 * context menu changes the scene's range itself, then repaints and tells the listeners.
 */
#include "ui/timeline/TimeGaugeControl.h"

#include <cmath>
#include <string>

#include "foundation/EventService.h"
#include "foundation/SettingService.h"
#include "graphics/ResourceText.h"
#include "platform/window/Menu.h"
#include "project/Scene.h"
#include "ui/timeline/EditComponent.h"
#include "ui/timeline/EditLayerObjectControl.h"
#include "ui/timeline/TimeAxis.h"
#include "ui/window/PopupMenu.h"

namespace Component {

using Window::StyleBrushList;

TimeGaugeControl::TimeGaugeControl(Window::WindowControl& parent, EditComponent& owner, int32_t x, int32_t y, int32_t w,
                                   int32_t h)
    : WindowControlRenderTarget(parent, x, y, w, h), owner_(owner) {
  wantsContextMenu = true;
  wantsRightButton = true;
  wantsWheel = true;
}

void TimeGaugeControl::onLeftDown(int32_t x, int32_t y) {
  if (objectArea) objectArea->takePress(*this, x, y, false);
}

void TimeGaugeControl::onRightDown(int32_t x, int32_t y) {
  if (objectArea) objectArea->takePress(*this, x, y, true);
}

void TimeGaugeControl::onWheel(int32_t x, int32_t y, int32_t delta) {
  if (objectArea) objectArea->takeWheel(*this, x, y, delta);
}

void TimeGaugeControl::onContextMenu(int32_t, int32_t) {
  Edit::Scene* s = owner_.scene();
  if (!s) return;
  Window::PopupMenu menu;
  // The handler asks the owner for the scene again instead of capturing s, so it does not depend
  // on a pointer fetched before the menu was shown.
  const Window::MenuItem clear = menu.insertItem(L"フレーム範囲選択を解除", [this] {
    Edit::Scene* scene = owner_.scene();
    if (!scene || (scene->rangeStart == -1 && scene->rangeEnd == -1)) return;
    // Both ends are cleared before the repaint and the event, so listeners that read the scene
    // already find no range.
    scene->rangeStart = scene->rangeEnd = -1;
    paint();
    Event::EventService::get().frameSelectionListeners.fire(-1, -1);
  });
  if (s->rangeStart < 0 || s->rangeEnd < 0)
    Platform::enableMenuItem(clear.menu, static_cast<uint32_t>(clear.id), false);
  menu.insertSeparator();
  owner_.appendWindowMenu(menu);
  menu.show();
}

const Platform::Draw::TextLayout& TimeGaugeControl::labelLayout(const std::wstring& text,
                                                                const Platform::Draw::TextFormat& format) {
  // Bounded: a long scroll through the project keeps no more than a few screens of labels.
  if (labelFormat_ != &format || labels_.size() > 512) {
    // The key is the text alone, so layouts made for another format have to go. Clearing can also
    // end the life of a layout returned earlier: use each reference before the next call, as paint
    // does.
    labels_.clear();
    labelFormat_ = &format;
  }
  // A new text gets an empty slot here, which the next line fills; a known one skips the layout's
  // creation.
  std::shared_ptr<Platform::Draw::TextLayout>& slot = labels_[text];
  if (!slot) slot = Resource::TextLayout::create(format, text.c_str(), 0);
  return *slot;
}

void TimeGaugeControl::paint() {
  if (!Control::canPaint(*this)) return;
  const Edit::Scene* s = owner_.scene();
  const int32_t w = controlRect.width, h = controlRect.height;
  if (!s || w <= 0 || h <= 0) return;
  Control::PaintScope scope(*this);
  Resource::TextFormat& font = fontEntry(kTimeGaugeFont);
  const int32_t half = static_cast<int32_t>(h * 0.5);
  const int32_t threeQuarter = static_cast<int32_t>(h * 0.75);
  const int32_t labelTop = static_cast<int32_t>(std::lround(h * 0.5 - font.getLineHeight())) + 1;
  // Ticks, range and cursor share this mapping, so they line up at any zoom.
  const auto xOf = [&](int64_t frame) { return TimeAxis::frameToX(frame, s->displayFrame, s->zoom.value); };
  const auto fw = static_cast<float>(w), fh = static_cast<float>(h);

  Control::fillControl(*this, brushes[StyleBrushList::Background]);
  if (s->rangeStart >= 0 && s->rangeEnd >= 0) {
    fillRectangle(0, static_cast<float>(half + 1), fw, fh, brushes[StyleBrushList::FrameRangeOutside]);
    // rangeEnd belongs to the selection, so the fill runs to the start of the frame after it: 10
    // to 19 at zoom 20000 with displayFrame 0 covers x 20 to 40.
    fillRectangle(static_cast<float>(xOf(s->rangeStart)), static_cast<float>(half + 1),
                  static_cast<float>(xOf(static_cast<int64_t>(s->rangeEnd) + 1)), fh,
                  brushes[StyleBrushList::FrameRangeSelect]);
  }

  const float displayScale = Setting::SettingService::get().uiScale;
  const int64_t minor = TimeAxis::minorTickStep(displayScale, s->zoom.value);
  const int64_t major = minor * 10;
  Platform::Draw::Brush& text = brushes[StyleBrushList::Text];
  Platform::Draw::Brush& border = brushes[StyleBrushList::Border];
  // Starts at the major tick at or before the first shown frame, because its label may still reach
  // into view. With displayFrame 130 and a minor step of 10 that is frame 100: its label is drawn
  // at a negative x, its line is not. The minor step is at least 1, so the modulo is defined and f
  // advances.
  for (int64_t f = s->displayFrame - s->displayFrame % major;; f += minor) {
    const int32_t x = xOf(f);
    if (x >= w) break;
    const bool isMajor = f % major == 0;
    if (isMajor) {
      // Clipped to the gauge's right and bottom edges by the paint scope.
      drawTextLayout(static_cast<float>(x), static_cast<float>(labelTop),
                     labelLayout(TimeAxis::gaugeTimeText(f, s->videoRate, s->videoScale), *font.get()), text);
    }
    if (x >= 0) {
      // Half a pixel puts the one-pixel line on the centre of its column instead of smearing it
      // over two.
      const float cx = static_cast<float>(x) + 0.5f;
      drawLine(cx, static_cast<float>(isMajor ? half : threeQuarter), cx, fh, border, 1.0f);
    }
  }

  const int32_t x0 = xOf(s->cursorFrame), x1 = xOf(static_cast<int64_t>(s->cursorFrame) + 1);
  if (x1 < 0 || x0 >= w) return;
  const float cx = static_cast<float>(x0) + 0.5f;
  // A frame one pixel wide or less has no width worth filling, so the line alone marks it.
  if (x1 - x0 <= 1) {
    drawLine(cx, 0, cx, fh, brushes[StyleBrushList::FrameCursor], 1.0f);
  } else if (owner_.DisplayFrameCursorWide) {
    fillRectangle(static_cast<float>(x0), 0, static_cast<float>(x1), fh, brushes[StyleBrushList::FrameCursorWide]);
  } else {
    // The narrow style keeps the full-height line at the frame's left edge and shows the frame's
    // width only in the bottom quarter.
    drawLine(cx, 0, cx, fh, brushes[StyleBrushList::FrameCursor], 1.0f);
    fillRectangle(static_cast<float>(x0), static_cast<float>(threeQuarter + 1), static_cast<float>(x1), fh,
                  brushes[StyleBrushList::FrameCursorWide]);
  }
}

}  // namespace Component
