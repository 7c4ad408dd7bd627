/*
 * Draws the strip above the settings panel that shows one object's span, and turns mouse input on
 * it into cursor moves and section edits. SettingHeader::updateTarget copies the panel's object,
 * start and length into the gauge, and painting and hit testing work from those copies. Mouse
 * handlers first refresh the bar metrics, then convert x to a frame or point through axis(), and
 * pass the result to the edit service. Hover state set by mouse moves decides what a press does,
 * what is highlighted and which section the menu edits. The header itself adds wheel stepping and
 * two buttons that act on the panel's object at the time of the click.
 */
#include "ui/settings/SettingHeader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/Text.h"
#include "graphics/ObjectBrush.h"
#include "platform/window/Menu.h"
#include "project/EditCommandEffectFlags.h"
#include "project/EditCommandSections.h"
#include "project/Object.h"
#include "project/ObjectEffectChain.h"
#include "project/Scene.h"
#include "ui/menu/EffectMenus.h"
#include "ui/settings/SettingComponent.h"
#include "ui/window/Icons.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/ToolTips.h"
#include "ui/window/WindowMouseService.h"

namespace Control {

namespace {

using Window::StyleBrushList;

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int32_t roundAway(double value) { return static_cast<int32_t>(std::lround(value)); }

// "[-]mm:ss.cc" of a span of frames at the scene's rate.
std::wstring spanText(int64_t frames, const Edit::Scene* scene) {
  // A missing scene or a rate that is not positive falls back to 30 frames a second, which also
  // keeps the division below from dividing by zero.
  const double rate = scene && scene->videoRate > 0 ? scene->videoRate : 30.0;
  const double scale = scene && scene->videoScale > 0 ? scene->videoScale : 1.0;
  const double seconds = static_cast<double>(frames) * scale / rate;
  const double magnitude = std::fabs(seconds);
  // Working on the magnitude keeps the divisions and remainders below non-negative; the sign is
  // written separately. Fractions are cut, not rounded. At 30 frames a second, 45 frames are 1.5
  // s, or 150 hundredths, giving "00:01.50", and -45 frames give "-00:01.50". Minutes are not
  // wrapped into hours.
  const auto hundredths = static_cast<int64_t>(magnitude * 100.0);
  wchar_t text[48];
  std::swprintf(text, 48, L"%ls%02d:%02d.%02d", seconds < 0 ? L"-" : L"", static_cast<int>(hundredths / 6000),
                static_cast<int>(hundredths / 100 % 60), static_cast<int>(hundredths % 100));
  return text;
}

// The object's timeline colours: the gradient of its type and the solid one of its highlight.
int32_t objectTypeOf(const Edit::Object* object) {
  // Type 1 stands in both for no object and for a failing type lookup, so a paint still gets a
  // brush instead of an exception.
  if (!object) return 1;
  try {
    return object->getObjectType();
  } catch (const std::exception&) {
    return 1;
  }
}

StyleBrushList::Index objectGradient(const Edit::Object* object) {
  return Resource::objectBrushIndex(objectTypeOf(object), object && object->layerRange);
}

StyleBrushList::Index objectColor(const Edit::Object* object) {
  return Resource::objectSelectBrushIndex(objectTypeOf(object), object && object->layerRange);
}

}  // namespace

SettingHeaderGaugeControl::SettingHeaderGaugeControl(Window::WindowControl& parent, Component::SettingComponent& panel,
                                                     int32_t x, int32_t y, int32_t w, int32_t h)
    : WindowControlRenderTarget(parent, x, y, w, h), panel_(panel) {
  wantsContextMenu = true;
}

// The sizes scale with the height: 48 pixels give a strip of 6 + 2 = 8, a margin of 12 and a top
// margin of 11 (10.67 rounded).
void SettingHeaderGaugeControl::resize() {
  const int32_t h = controlRect.height;
  stripHeight = roundAway(h * 0.125) + 2;
  margin = roundAway(h * 0.25);
  topMargin = roundAway(h / 4.5);
}

// Must run before axis() is used, since the axis is built from barWidth. One text line is kept
// free below the bar, and the results stop at 0 when the control is too small. A width of 300 with
// margins of 12 leaves a bar of 276.
void SettingHeaderGaugeControl::updateMetrics() {
  barWidth = std::max(0, controlRect.width - 2 * margin);
  const auto line = static_cast<int32_t>(std::ceil(fontEntry(kControl).getLineHeight()));
  barHeight = std::max(0, controlRect.height - topMargin - line);
}

// Mouse positions go in as gauge coordinates, while the results of xOf are drawn from the bar's
// left edge, where paint puts its origin.
Component::SettingAxis::GaugeAxis SettingHeaderGaugeControl::axis() const { return {start, length, barWidth, margin}; }

// Point 0 is the object's start, the section offsets follow from 1, and the number after the last
// offset is the end. The end frame is inclusive, hence start + length - 1.
int32_t SettingHeaderGaugeControl::pointFrame(int32_t point) const {
  if (!object) return start;
  return Component::SettingAxis::pointFrame(start, start + length - 1, object->sectionOffsets, point);
}

int32_t SettingHeaderGaugeControl::hitPoint(int32_t x) const {
  return object ? axis().hitPoint(x, object->sectionOffsets) : -1;
}

void SettingHeaderGaugeControl::setCursorFromX(int32_t x) {
  if (!object) return;
  // A press or drag beyond the bar stops at the object's first or last frame: start 100 and length
  // 50 allow 100 to 149.
  const int32_t frame = std::clamp(start + axis().frameAt(x), start, start + length - 1);
  Edit::EditService::get().setCursorFrame(frame);
}

void SettingHeaderGaugeControl::onMouseMove(int32_t x, int32_t) {
  if (!object) return;
  updateMetrics();
  const int32_t p = hitPoint(x);
  // Moves arrive far more often than the hovered point changes, so a repaint happens only on a
  // change.
  if (p != hoverPoint) {
    hoverPoint = p;
    paint();
    if (p >= 0) trackMouseLeave();
  }
  int32_t s = -1;
  // In mode 2 the hovered section stays -1, which makes paint highlight the panel's shown section
  // instead.
  if (panel_.SectionViewMode != 2) {
    // The inner max keeps the upper bound from dropping below 0 when there are no sections;
    // std::clamp needs its bounds in order.
    s = std::clamp(Component::SettingAxis::sectionOf(start, object->sectionOffsets, start + axis().frameAt(x)), 0,
                   std::max(panel_.sectionCount - 1, 0));
  }
  if (s != hoverSection) {
    hoverSection = s;
    paint();
  }
  if (hoverPoint >= 0 && service) service->requestedCursor = &Window::WindowMouseService::CursorHand;
}

void SettingHeaderGaugeControl::onLeftDown(int32_t x, int32_t) {
  if (!object) return;
  updateMetrics();
  // On a point the cursor goes to that point's exact frame, not to the frame under the mouse,
  // which may be a few pixels off. The point is the one found by the last mouse move.
  if (hoverPoint >= 0) {
    if (service) service->beginDrag(0, 0, &Window::WindowMouseService::CursorHand);
    Edit::EditService::get().setCursorFrame(std::clamp(pointFrame(hoverPoint), start, start + length - 1));
    return;
  }
  if (service) service->beginDrag(0, 0, &Window::WindowMouseService::CursorArrow);
  setCursorFromX(x);
}

void SettingHeaderGaugeControl::onDragMove(int32_t x, int32_t) {
  if (!object) return;
  if (service) service->requestedCursor = &Window::WindowMouseService::CursorArrow;
  updateMetrics();
  // The drag reports the point from the press; the gauge works in its own coordinates.
  setCursorFromX(x + (service ? service->dragOffsetX - controlRect.left : 0));
}

void SettingHeaderGaugeControl::onMouseLeave() {
  if (hoverPoint != -1) {
    hoverPoint = -1;
    paint();
  }
  // An open menu may be about to edit the hovered section, so its highlight is kept. The callback
  // in showMenu clears it afterwards.
  if (!Window::popupMenuOpen && hoverSection != -1) {
    hoverSection = -1;
    paint();
  }
}

void SettingHeaderGaugeControl::onHover() {
  if (!object || object->layer == -1 || hoverPoint < 0) return;
  const Edit::Scene* scene = Edit::EditService::get().currentScene.get();
  const double rate = scene && scene->videoRate > 0 ? scene->videoRate : 30.0;
  const double scale = scene && scene->videoScale > 0 ? scene->videoScale : 1.0;
  const int32_t b = pointFrame(hoverPoint);
  wchar_t time[16];
  System::formatTime(time, b * scale / rate);
  // The tip gives the point's time in the scene first, then its distance from the object's start
  // in brackets.
  const std::wstring text = std::wstring(time) + L" ( " + spanText(static_cast<int64_t>(b) - start, scene) + L" )";
  Window::ToolTips::showAtCursor(text, -1);
}

void SettingHeaderGaugeControl::drawPointLine(int32_t x, Platform::Draw::Brush& brush) {
  // The half pixel centres a one-pixel line on its column, so it is not smeared over two.
  const auto fx = static_cast<float>(x) + 0.5f;
  drawLine(fx, static_cast<float>(stripHeight), fx, static_cast<float>(barHeight), brush, 1.0f);
  fillCircle(fx, static_cast<float>(stripHeight) / 2.0f - 1.0f, 4.0f, brush);
}

void SettingHeaderGaugeControl::drawPointMark(int32_t point, Platform::Draw::Brush& brush) {
  // The point after the last section has no section of its own, so its mark goes to the bar's last
  // pixel column.
  const int32_t x = point < panel_.sectionCount ? axis().xOf(pointFrame(point)) : barWidth - 1;
  if (x < 0) return;
  const auto fx = static_cast<float>(x);
  const Platform::Draw::Point triangle[3] = {{fx - static_cast<float>(stripHeight) + 2.0f, 1.0f},
                                             {fx + static_cast<float>(stripHeight) - 1.0f, 1.0f},
                                             {fx + 0.5f, static_cast<float>(stripHeight)}};
  fillPath(triangle, brush);
}

void SettingHeaderGaugeControl::paint() {
  if (!canPaint(*this)) return;
  PaintScope scope(*this);
  fillControl(*this, brushes[StyleBrushList::Grouping]);
  // The metrics are recomputed here because the height of the text line depends on the font, which
  // may differ from the last paint.
  updateMetrics();
  if (barWidth <= 0) return;
  // From here on the bar's corner is the origin.
  Media::RenderTarget::DrawScope bar(*this, margin, topMargin, controlRect.width, controlRect.height, false);
  const auto bw = static_cast<float>(barWidth), bh = static_cast<float>(barHeight),
             sh = static_cast<float>(stripHeight);
  fillRectangle(0, 0, bw, sh, brushes[StyleBrushList::Background]);
  fillRectangleGradient(0, sh, bw, bh, brushes.gradient(objectGradient(object)));
  Resource::TextFormat& font = fontEntry(kControl);
  Platform::Draw::Brush& border = brushes[StyleBrushList::Border];
  const float right = bw - 0.5f;
  // Without an object only the edges and a placeholder time are drawn. Everything after this block
  // dereferences object.
  if (!object) {
    drawLine(0.5f, 0, 0.5f, bh, border, 1.0f);
    drawLine(right, 0, right, bh, border, 1.0f);
    Platform::Draw::TextLayout& empty = emptyText_.get(font, L"--:--.-- / --:--.--");
    const int32_t w = textSize(empty).width;
    drawTextLayout(static_cast<float>(barWidth - 1 - w), bh - 1.0f, empty, brushes[StyleBrushList::TextDisable]);
    return;
  }
  const Component::SettingAxis::GaugeAxis a = axis();
  const std::vector<int32_t>& offsets = object->sectionOffsets;
  int32_t k = hoverSection;
  // A hovered section takes precedence. Otherwise, with at least two sections in mode 2, the
  // panel's shown section is filled.
  if (k == -1 && panel_.sectionCount >= 2 && panel_.SectionViewMode == 2 && panel_.shownPoint != -1) {
    k = panel_.shownPoint;
  }
  if (k >= 0) {
    const int32_t x0 = a.xOf(pointFrame(k));
    // The last section has no following start, so it is filled up to the bar's right edge. The
    // fill comes before the lines so that they stay visible on top of it.
    const int32_t x1 = k + 1 < panel_.sectionCount ? a.xOf(pointFrame(k + 1)) : barWidth - 1;
    fillRectangle(static_cast<float>(x0), sh, static_cast<float>(x1), bh, brushes[objectColor(object)]);
  }
  drawLine(0.5f, 0, 0.5f, bh, border, 1.0f);
  drawLine(right, 0, right, bh, border, 1.0f);
  int32_t previous = -1;
  for (size_t m = 1; m <= offsets.size(); ++m) {
    const int32_t x = a.xOf(pointFrame(static_cast<int32_t>(m)));
    // Points that fall on the same pixel as the one before are drawn once, which matters when a
    // long object is squeezed into a narrow bar.
    if (x == previous) continue;
    previous = x;
    drawPointLine(x, border);
  }
  Platform::Draw::Brush& select = brushes[StyleBrushList::BorderSelect];
  // Number of the end point: with two mid-points, 0 is the start, 1 and 2 are the mid-points and 3
  // is the end.
  const auto last = static_cast<int32_t>(offsets.size()) + 1;
  if (hoverPoint == 0) {
    drawLine(0.5f, 0, 0.5f, bh, select, 1.0f);
  } else if (hoverPoint == last) {
    drawLine(right, 0, right, bh, select, 1.0f);
  } else if (hoverPoint > 0) {
    drawPointLine(a.xOf(pointFrame(hoverPoint)), select);
  }
  const auto markBrush = [&](int32_t point) -> Platform::Draw::Brush& {
    return point == hoverPoint ? select : brushes[StyleBrushList::ObjectSection];
  };
  drawPointMark(panel_.shownPoint, markBrush(panel_.shownPoint));
  // Mode 2 shows a section rather than a single point, so the point that closes it is marked too.
  if (panel_.SectionViewMode == 2) drawPointMark(panel_.shownPoint + 1, markBrush(panel_.shownPoint + 1));

  const Edit::Scene* scene = Edit::EditService::get().currentScene.get();
  // The length is laid out first because it sits at the right edge, and its width decides where
  // the cursor time to its left begins.
  Platform::Draw::TextLayout& lengthLayout = lengthText_.get(font, L" " + spanText(length, scene));
  const int32_t lengthWidth = textSize(lengthLayout).width;
  drawTextLayout(static_cast<float>(barWidth - 1 - lengthWidth), bh - 1.0f, lengthLayout,
                 brushes[StyleBrushList::Text]);
  // Outside the object the cursor time is still shown, but in the disabled colour; before the
  // start it is negative.
  const bool inside = start <= cursorFrame && cursorFrame <= start + length - 1;
  Platform::Draw::TextLayout& cursorLayout =
      cursorText_.get(font, spanText(static_cast<int64_t>(cursorFrame) - start, scene) + L" /");
  const int32_t cursorWidth = textSize(cursorLayout).width;
  drawTextLayout(static_cast<float>(barWidth - 1 - lengthWidth - cursorWidth), bh - 1.0f, cursorLayout,
                 brushes[inside ? StyleBrushList::Text : StyleBrushList::TextDisable]);
  // Widened to 64 bits so that the subtraction cannot overflow. Being drawn last, the cursor line
  // lies over sections and marks.
  if (const int64_t d = static_cast<int64_t>(cursorFrame) - start; d >= 0 && d < length) {
    const float x = static_cast<float>(a.xOf(cursorFrame)) + 0.5f;
    drawLine(x, 0, x, bh, brushes[StyleBrushList::FrameCursor], 1.0f);
  }
}

void SettingHeaderGaugeControl::onContextMenu(int32_t, int32_t) { showMenu(); }

void SettingHeaderGaugeControl::showMenu() {
  Window::PopupMenu menu;
  // The menu callbacks hold their own shared pointer, so the object outlives a change of the
  // panel's target while the menu is open.
  const std::shared_ptr<Edit::Object> shown = panel_.targetObject;
  if (shown && object) {
    // Both the section and the cursor frame are taken now, because hover and playback can change
    // them before an entry is chosen. A value of -1 means no section and greys the length entry.
    const int32_t edited = panel_.SectionViewMode == 2 ? panel_.shownPoint : hoverSection;
    const int32_t cf = cursorFrame;
    const int32_t shownPoint = panel_.shownPoint;
    const auto grey = [](const Window::MenuItem& item, bool off) {
      if (off) Platform::enableMenuItem(item.menu, static_cast<uint32_t>(item.id), false);
    };
    grey(menu.insertItem(L"カーソル位置に中間点を追加", [shown, cf] { Edit::EditCommand::createSection(shown, cf); }),
         !shown->canCreateSection(cf));
    const auto mid = static_cast<int32_t>(shown->sectionOffsets.size());
    // Only mid-points can be deleted, not the start or end: with two mid-points the entry is
    // enabled for points 1 and 2, and greyed for 0 and 3.
    grey(menu.insertItem(L"中間点を削除", [shown, shownPoint] { Edit::EditCommand::deleteSection(shown, shownPoint); }),
         !(shownPoint > 0 && shownPoint < mid + 1));
    menu.insertSeparator();
    grey(menu.insertItem(L"中間点を均等配置", [shown] { Edit::EditCommand::changeSectionSpaceEvenly(shown); }),
         panel_.sectionCount < 2);
    grey(menu.insertItem(L"選択区間の長さを変更",
                         [shown, edited] { Edit::EditCommand::changeSectionLength(shown, edited); }),
         edited == -1);
    menu.insertSeparator();
  }
  // Appended outside the object check, so the window options can be reached with nothing selected.
  panel_.appendWindowMenu(menu);
  menu.show([this] {
    if (hoverSection != -1) {
      hoverSection = -1;
      paint();
    }
  });
}

}  // namespace Control

namespace Component {

// The layout sizes depend on quarter and buttonSize, which the class declares before the controls
// so that they are initialised first; moving them below would feed garbage to the controls. For h
// = 48 they are 12 and 24, and 60 pixels are reserved at the right: the preset button takes 0 to
// 24, a gap of 6 follows, and the add button takes 30 to 54.
SettingHeader::SettingHeader(Window::WindowControlList& parent, SettingComponent& panel, int32_t x, int32_t y,
                             int32_t w, int32_t h)
    : WindowControlRenderTarget(parent, x, y, w, h),
      panel(panel),
      quarter(h / 4),
      buttonSize(h / 2),
      gauge(*this, panel, 0, 0, -(quarter + 2 * buttonSize), 0),
      buttonBox(*this, -(quarter + 2 * buttonSize), quarter, 0, -quarter),
      presetButton(buttonBox, 0, 0, buttonSize, 0),
      addFilterButton(buttonBox, buttonSize + quarter / 2, 0, buttonSize, 0) {
  wantsContextMenu = true;
  wantsWheel = true;
  presetButton.icon = &Media::Icons::List;
  presetButton.iconBrush = Window::StyleBrushList::Text;
  presetButton.toolTipText = L"プリセットを適用";
  addFilterButton.icon = &Media::Icons::Plus;
  addFilterButton.iconBrush = Window::StyleBrushList::Text;
  addFilterButton.toolTipText = L"フィルタ効果を追加";
  // Both buttons stay disabled until updateTarget finds an object.
  presetButton.enabled = addFilterButton.enabled = false;
  presetButton.onClick = [this](Control::ButtonControl&) {
    // Written as this->panel because the bare name would mean the constructor's parameter, which
    // the callback does not capture. The object is read at the click, not when the header is
    // built.
    const std::shared_ptr<Edit::Object> object = this->panel.targetObject;
    if (!object || object->effects.empty()) return;
    Edit::ObjectEffectChain chain(object);
    this->panel.presetManager().showPresetMenu(chain, *object->effects.front(), 1);
  };
  addFilterButton.onClick = [this](Control::ButtonControl&) {
    const std::shared_ptr<Edit::Object> object = this->panel.targetObject;
    if (!object) return;
    Window::PopupMenu menu;
    Menu::buildFilterEffectMenu(menu, object, Menu::filterKindCode(*object),
                                static_cast<uint8_t>(this->panel.objectMediaCode()), nullptr);
    menu.show();
  };
}

// Must be called whenever the panel's target changes, because the gauge holds a plain pointer that
// does not keep the object alive.
void SettingHeader::updateTarget() {
  Edit::Object* object = panel.targetObject.get();
  gauge.object = object;
  if (object) {
    gauge.start = object->start;
    // Both ends belong to the object: start 100 and end 149 give a length of 50.
    gauge.length = object->end - object->start + 1;
  }
  gauge.paint();
  const bool enable = object != nullptr;
  for (Control::IconButtonControl* button : {&presetButton, &addFilterButton}) {
    if (button->enabled == enable) continue;
    button->enabled = enable;
    button->paint();
  }
}

void SettingHeader::onWheel(int32_t, int32_t, int32_t delta) {
  const Edit::Object* object = panel.targetObject.get();
  Edit::EditService& edit = Edit::EditService::get();
  if (!object || !edit.currentScene) return;
  const int32_t cursor = edit.currentScene->cursorFrame;
  // A delta of zero or less steps one frame forward, a positive one steps back. A cursor outside
  // the object jumps to its nearer end: from frame 10, an object spanning 100 to 149 puts it at
  // 100.
  const int32_t frame = std::clamp(cursor + (delta <= 0 ? 1 : -1), object->start, object->end);
  if (frame != cursor) edit.setCursorFrame(frame);
}

void SettingHeader::onContextMenu(int32_t, int32_t) { gauge.showMenu(); }

void SettingHeader::paint() {
  if (!Control::canPaint(*this)) return;
  Control::PaintScope scope(*this);
  Control::fillControl(*this, brushes[Window::StyleBrushList::Grouping]);
}

}  // namespace Component
