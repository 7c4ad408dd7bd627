// The edit's text layout, hit tests, scrolling, painting, caret and input-method window.
#include <algorithm>
#include <cmath>

#include "foundation/SettingService.h"
#include "foundation/StyleValues.h"
#include "ui/control/EditControl.h"
#include "ui/window/WindowMouseService.h"

namespace Control {

namespace Draw = Platform::Draw;
using Window::StyleBrushList;

namespace {

// Width and height of the layout box are constants, so the layout never depends on the control's
// size; that is why resize() can be empty.
constexpr float kLayoutSize = 65536.0f;

int32_t roundHalfAway(float v) { return static_cast<int32_t>(std::lround(v)); }

}  // namespace

// Text without a CR returns at once, uncopied. Otherwise a new string is built: "a\r\nb\r\r\n"
// becomes "a\nb\n\n". It is never longer than the old one, so the reserve is enough.
void normaliseLineEnds(std::wstring& text) {
  if (text.find(L'\r') == std::wstring::npos) return;
  std::wstring normal;
  normal.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != L'\r') {
      normal.push_back(text[i]);
    } else {
      normal.push_back(L'\n');
      if (i + 1 < text.size() && text[i + 1] == L'\n') ++i;
    }
  }
  text = std::move(normal);
}

float EditControl::lineHeight() const { return textFormat ? textFormat->getLineHeight() : 0.0f; }

// The 8 is the 4 pixel inset that paint() leaves on both sides. Example: a visible part of 200 x
// 100 with a line height of 20 gives innerW 192, innerH 92, marginX 40 and marginY 20; a text 300
// wide can then scroll by 300 + 20 - 192 = 128. Text that fits gives 0, not a negative range.
EditControl::Frame EditControl::frame() const {
  const int32_t vw = visibleRect.width, vh = visibleRect.height;
  const auto line = static_cast<int32_t>(std::ceil(lineHeight()));
  Frame f{};
  f.innerW = vw >= 9 ? vw - 8 : 0;
  f.innerH = vh >= 9 ? vh - 8 : 0;
  f.marginX = std::min(vw / 4, 2 * line);
  f.marginY = std::min(vh / 4, line);
  f.maxScrollX = std::max(textWidth + f.marginX / 2 - f.innerW, 0);
  f.maxScrollY = std::max(textHeight + f.marginY / 2 - f.innerH, 0);
  return f;
}

// Must run after each change of text and before the hit tests, scrolling or drawing below, which
// use textLayout without testing it; textFormat must be set by then. The line ends are normalised
// first because that can shorten the text, and the cursor and selection are checked against the
// final length.
void EditControl::updateTextLayout() {
  normaliseLineEnds(text);
  cursor = std::clamp(cursor, 0, length());
  // A selection that reaches past the new end is dropped rather than cut, and the anchor goes to
  // the cursor so that the next Shift selection starts there.
  if (hasSelection() && selectEnd > length()) {
    anchor = cursor;
    selectStart = selectEnd = 0;
  }
  if (!textLayout) textLayout = std::make_unique<Draw::ParagraphLayout>(kLayoutSize, kLayoutSize);
  textLayout->setText(text, *textFormat->get());
  const Draw::TextMetrics m = textLayout->getMetrics();
  // The layer's layouts do not reorder bidirectional runs: one hit-test box per line at most.
  hitTestCapacity = static_cast<int32_t>(m.lineCount);
  // Rounded up, so a width of 100.2 counts as 101 and the last partial pixel stays inside the
  // scroll range.
  textWidth = static_cast<int32_t>(std::ceil(m.width));
  textHeight = static_cast<int32_t>(std::ceil(m.height));
}

Draw::HitTestMetrics EditControl::caretCell() const {
  float x = 0, y = 0;
  return textLayout->hitTestTextPosition(static_cast<uint32_t>(cursor), false, x, y);
}

// Takes layout coordinates: the caller has already removed the inset and added the scroll
// position. A hit on the trailing half of a character means the position after it, so the right
// half of character 2 gives 3; the result does not pass the end of the text.
int32_t EditControl::getTextPosition(int32_t x, int32_t y) const {
  bool trailing = false, inside = false;
  const Draw::HitTestMetrics hit =
      textLayout->hitTestPoint(static_cast<float>(x), static_cast<float>(y), trailing, inside);
  auto p = static_cast<int32_t>(hit.textPosition);
  if (trailing && p < length()) ++p;
  return p;
}

// Probes the middle of the line above the caret. With a cell top of 40 and a height of 20, one
// line up probes y = 30 and three lines up y = -10. The x is the caret's present left edge; no
// column is remembered, so after a short line the next step goes on from the shorter column.
void EditControl::editCursorUp(int32_t lines) {
  const Draw::HitTestMetrics cell = caretCell();
  const float y0 = cell.top - cell.height * 0.5f;
  bool trailing = false, inside = false;
  const Draw::HitTestMetrics hit =
      textLayout->hitTestPoint(cell.left, y0 - static_cast<float>(lines - 1) * cell.height, trailing, inside);
  // Compared with the line directly above, not with the probed point: on the first line the cursor
  // stays put, while a larger step that overshoots still moves to the line that was hit.
  if (hit.top > y0) return;
  int32_t p = static_cast<int32_t>(hit.textPosition) + (trailing ? 1 : 0);
  cursor = std::clamp(p, 0, length());
}

// The mirror of editCursorUp: with a cell top of 40 and a height of 20 it probes y = 70, the
// middle of the next line. If the hit line ends above that, the caret is on the last line and
// stays.
void EditControl::editCursorDown(int32_t lines) {
  const Draw::HitTestMetrics cell = caretCell();
  const float y0 = cell.top + cell.height * 1.5f;
  bool trailing = false, inside = false;
  const Draw::HitTestMetrics hit =
      textLayout->hitTestPoint(cell.left, y0 + static_cast<float>(lines - 1) * cell.height, trailing, inside);
  if (y0 > hit.top + hit.height) return;
  int32_t p = static_cast<int32_t>(hit.textPosition) + (trailing ? 1 : 0);
  cursor = std::clamp(p, 0, length());
}

// Scrolls just far enough to keep the caret cell a margin away from the edges. Where the view is
// too small for both margins, the left and top ones win because they are applied second.
void EditControl::updateScroll() {
  const Draw::HitTestMetrics cell = caretCell();
  const Frame f = frame();
  scrollX = std::max(scrollX, static_cast<int32_t>(cell.left + cell.width) - f.innerW + f.marginX);
  scrollX = std::min(scrollX, static_cast<int32_t>(cell.left) - f.marginX);
  scrollY = std::max(scrollY, static_cast<int32_t>(cell.top + cell.height) - f.innerH + f.marginY);
  scrollY = std::min(scrollY, static_cast<int32_t>(cell.top) - f.marginY);
  scrollX = std::max(scrollX, 0);
  scrollY = std::max(scrollY, 0);
  // Centring uses a negative scroll position, so it has to follow the limit at 0: a text 50 wide
  // in an inner width of 192 gives -71, which draws it 71 pixels further right. The upper limits
  // below leave negative values alone.
  if (centerX && f.innerW > textWidth + f.marginX / 2) scrollX = (textWidth - f.innerW) / 2;
  if (centerY && f.innerH > textHeight + f.marginY / 2) scrollY = (textHeight - f.innerH) / 2;
  scrollX = std::min(scrollX, f.maxScrollX);
  scrollY = std::min(scrollY, f.maxScrollY);
  // Called even when the position is unchanged, since the text height may have changed and the
  // scroll bar takes its range from it.
  if (scrollCallback) scrollCallback(*this);
}

// Takes control coordinates and scrolls by a quarter of the distance outside the control at each
// call: x = -20 moves 5 pixels left. Four pixels is the least distance whose quarter is not 0.
void EditControl::dragScroll(int32_t x, int32_t y) {
  const int32_t w = controlRect.width, h = controlRect.height;
  const Frame f = frame();
  int32_t sx = scrollX, sy = scrollY;
  if (x < -3) {
    sx = scrollX + x / 4;
  } else if (x >= w + 4) {
    sx = scrollX + (x - w) / 4;
  }
  if (y < -3) {
    sy = scrollY + y / 4;
  } else if (y >= h + 4) {
    sy = scrollY + (y - h) / 4;
  }
  sx = std::clamp(sx, 0, f.maxScrollX);
  sy = std::clamp(sy, 0, f.maxScrollY);
  // The clamp above turned a centred axis's negative position into 0; this restores it, so a
  // centred text does not jump while the mouse drags.
  if (centerX && textWidth + f.marginX / 2 < f.innerW) sx = (textWidth - f.innerW) / 2;
  if (centerY && textHeight + f.marginY / 2 < f.innerH) sy = (textHeight - f.innerH) / 2;
  if (sx == scrollX && sy == scrollY) return;
  scrollX = sx;
  scrollY = sy;
  if (scrollCallback) scrollCallback(*this);
}

void EditControl::paint() {
  if (!canPaint(*this)) return;
  const Window::MouseRect& v = visibleRect;
  const Window::MouseRect& c = controlRect;
  PaintScope scope(*this);
  fillArea(backgroundBrush.get(brushes));
  drawRectangle(0, 0, c.width, c.height, brushes[focused ? StyleBrushList::BorderFocus : StyleBrushList::Border], 2.0f);
  {
    const int32_t left = std::clamp(c.left + 4, v.left, v.left + v.width);
    const int32_t top = std::clamp(c.top + 4, v.top, v.top + v.height);
    const int32_t right = std::clamp(c.left + c.width - 4, v.left, v.left + v.width);
    const int32_t bottom = std::clamp(c.top + c.height - 4, v.top, v.top + v.height);
    // The maxima keep the clip from turning inside out in a control narrower than the two insets:
    // with a width of 6, left is 4 and right is 2, which becomes an empty strip.
    DrawScope inner(*this, left, top, std::max(left, right), std::max(top, bottom), true);
    // From here on drawing takes layout coordinates: the layout's corner lies at the inset less
    // the scroll position. The selection boxes, the whole text and the selected glyphs then follow
    // in that order, each over the last.
    originX = c.left - scrollX + 4;
    originY = c.top - scrollY + 4;
    drawSelectRange();
    drawTextBetween(top, bottom, brushes[StyleBrushList::Text]);
    drawSelectedText();
  }
  drawCursor(true);
}

void EditControl::drawTextBetween(int32_t top, int32_t bottom, Draw::Brush& brush) {
  // A line's glyphs may reach out of its box: the lines next to the band are drawn as well.
  const double reach = std::ceil(lineHeight());
  // originY must already be the text's corner. Window rows 100 to 120 with originY 40 and a line
  // height of 20 ask for the layout rows 40 to 100.
  const auto [first, last] = textLayout->paragraphsBetween(top - originY - reach, bottom - originY + reach);
  for (size_t i = first; i < last; ++i) {
    const Draw::ParagraphLayout::Paragraph& p = textLayout->paragraphs()[i];
    drawTextLayout(0, static_cast<float>(p.top), *p.layout, brush);
  }
}

void EditControl::drawSelectRange() {
  if (!hasSelection() || hitTestCapacity == 0) return;
  const std::vector<Draw::HitTestMetrics> boxes = textLayout->hitTestTextRange(
      static_cast<uint32_t>(selectStart), static_cast<uint32_t>(selectEnd - selectStart), 0, 0);
  Draw::Brush& brush = brushes[StyleBrushList::TextSelect];
  for (const Draw::HitTestMetrics& b : boxes) fillRectangle(b.left, b.top, b.left + b.width, b.top + b.height, brush);
}

void EditControl::drawSelectedText() {
  if (!hasSelection() || hitTestCapacity == 0) return;
  // The text colour is as light as the selection colour: the selected glyphs are drawn again,
  // inside the selection boxes, in the background colour (as a list box shows its chosen row).
  const std::vector<Draw::HitTestMetrics> boxes = textLayout->hitTestTextRange(
      static_cast<uint32_t>(selectStart), static_cast<uint32_t>(selectEnd - selectStart), 0, 0);
  // The text's origin is kept here and set again inside each box's scope, which clips the glyphs
  // to that box.
  const int32_t x = originX, y = originY;
  for (const Draw::HitTestMetrics& b : boxes) {
    const int32_t left = x + roundHalfAway(b.left), right = x + roundHalfAway(b.left + b.width);
    const int32_t top = y + roundHalfAway(b.top), bottom = y + roundHalfAway(b.top + b.height);
    if (left >= right || top >= bottom) continue;
    DrawScope box(*this, left, top, right, bottom, true);
    originX = x;
    originY = y;
    drawTextBetween(top, bottom, brushes[StyleBrushList::Background]);
  }
}

// Draws or erases the one pixel wide caret. Erasing fills the strip with the background and draws
// the text in it again, so the glyphs beneath come back without a full paint. A caret scrolled out
// of the visible part leaves an empty strip and nothing is drawn.
void EditControl::drawCursor(bool on) {
  if (!focused || !canPaint(*this)) return;
  const Draw::HitTestMetrics cell = caretCell();
  const Window::MouseRect& v = visibleRect;
  const Window::MouseRect& c = controlRect;
  const int32_t left = static_cast<int32_t>(cell.left) - scrollX + 4 + c.left;
  const int32_t top = roundHalfAway(cell.top) - scrollY + 4 + c.top;
  const int32_t bottom = top + roundHalfAway(cell.height);
  const int32_t l = std::clamp(left, v.left, v.left + v.width), r = std::clamp(left + 1, v.left, v.left + v.width);
  const int32_t t = std::clamp(top, v.top, v.top + v.height), b = std::clamp(bottom, v.top, v.top + v.height);
  if (l >= r || t >= b) return;
  // Ending the outermost scope presents the strip at once: a blink repaints one pixel column.
  DrawScope strip(*this, l, t, r, b, true);
  originX = c.left;
  originY = c.top;
  if (on) {
    fillArea(brushes[StyleBrushList::Text]);
  } else {
    fillArea(backgroundBrush.get(brushes));
    originX = c.left - scrollX + 4;
    originY = c.top - scrollY + 4;
    drawTextBetween(t, b, brushes[StyleBrushList::Text]);
  }
}

// Gives the input method a one pixel wide area, as high as the caret cell, in window coordinates.
// It uses service unchecked, so callers test it first.
void EditControl::placeImeWindow(const Draw::HitTestMetrics& cell) {
  const int32_t x = controlRect.left + 4 + roundHalfAway(cell.left) - scrollX;
  const int32_t y = controlRect.top + 5 + roundHalfAway(cell.top) - scrollY;
  service->system().setImeCursorArea(window, {x, y, x + 1, y + roundHalfAway(cell.height)});
}

bool EditControl::procFocusIme(Window::ImeState& state) {
  const Draw::HitTestMetrics cell = caretCell();
  const float size = textFormat->get()->getFontSize();
  std::wstring family = textFormat->getName();
  if (family.empty()) family = Setting::Style::DefaultFamily;
  if (!service) return true;
  if (!state.associated) {
    service->system().setImeEnabled(window, true);
    state.associated = true;
    state.window = window;
  }
  placeImeWindow(cell);
  // The desktop's input method draws its own pre-edit in its own font: the font is only kept.
  const auto height = -static_cast<int32_t>(std::ceil(size));
  // Compared in the same 31 character cut that is stored; against the full name a longer one would
  // differ at each call.
  if (state.compositionFont.faceName != family.substr(0, 31) || state.compositionFont.height != height) {
    state.compositionFont.height = height;
    state.compositionFont.faceName = family.substr(0, 31);
  }
  return true;
}

void EditControl::updateImePosition() {
  if (!service || service->focusTarget != this || !service->imeState.associated) return;
  placeImeWindow(caretCell());
}

}  // namespace Control
