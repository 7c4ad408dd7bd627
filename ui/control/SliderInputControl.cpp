/*
 * Holds a number as an integer count of steps and keeps the bar, the step buttons and the edit box
 * in agreement with it. Dragging, wheel and buttons go through changePosition, which clamps,
 * renews the text, repaints and then tells the owner; typed text goes through evaluate and
 * changePositionQuietly. beginChange and endChange bracket the input with one shared flag, so
 * nested calls report once. setConversion has to come before setRange, which computes the limits,
 * scale and drag rates.
 */
#include "ui/control/SliderInputControl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "foundation/Log.h"
#include "foundation/SettingService.h"
#include "foundation/Text.h"
#include "ui/control/ExpressionEvaluator.h"
#include "ui/window/WindowMouseService.h"

namespace Control {

namespace VK = Platform::VirtualKey;
using Window::StyleBrushList;
using Window::WindowMouseService;

namespace {

bool keyHeld(uint32_t virtualKey) {
  WindowMouseService* s = WindowMouseService::instance();
  return s && s->system().isKeyDown(virtualKey);
}

// Takes 64 bits so that callers can add steps near the int32 limits without overflow. A reversed
// range collapses to its lower bound: low 5 and high 2 give 5 for any value.
int32_t clampPosition(int64_t value, int32_t low, int32_t high) {
  return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(value, low), std::max(low, high)));
}

}  // namespace

SliderSettings& SliderSettings::shared() {
  static SliderSettings settings;
  return settings;
}

// ---- the control ----

void SliderInputControl::setUp() {
  textFormat = &fontEntry(kEditControl);
  minWidthForButtons = textFormat->getTextWidth(L"-999999.000");
  sliderEdit.visible = false;
  buttonBack.onClick = [this](ButtonControl&) { stepButton(-1); };
  buttonForward.onClick = [this](ButtonControl&) { stepButton(1); };
  // The repeated clicks neither open nor close a change; press and release do, so a held button
  // gives the owner one begin and one end around its steps.
  buttonBack.onPress = buttonForward.onPress = [this](RepeatClickButtonControl&) { beginChange(); };
  buttonBack.onRelease = buttonForward.onRelease = [this](RepeatClickButtonControl&) { endChange(); };
  sliderEdit.changeCallback = [this](EditControl& edit) { applyText(edit.text, 0); };
  resize();
}

void SliderInputControl::paint() {
  if (!canPaint(*this)) return;
  WindowControl::paintChildren(children);
}

// The step buttons are half as wide as the control is high: with a height of 20 and a measured
// minimum of 70 they need a width of 90, unless buttonsAlways is set. buttonsHidden overrules
// both.
void SliderInputControl::resize() {
  const int32_t w = controlRect.width, a = controlRect.height / 2;
  const bool buttons = !buttonsHidden && (buttonsAlways || w >= minWidthForButtons + 2 * a);
  buttonBack.visible = buttonForward.visible = buttons;
  buttonBack.anchorX = 0;
  buttonForward.anchorX = -a;
  for (RepeatClickButtonControl* b : {&buttonBack, &buttonForward}) {
    b->anchorY = 0;
    b->anchorW = a;
    b->anchorH = 0;
  }
  for (WindowControl* c : {static_cast<WindowControl*>(&sliderButton), static_cast<WindowControl*>(&sliderEdit)}) {
    c->anchorX = buttons ? a : 0;
    c->anchorY = 0;
    c->anchorW = buttons ? -a : 0;
    c->anchorH = 0;
  }
  WindowControl::layoutChildren(children);
  updateDragParameters();
}

// Converts nothing yet: setRange applies the functions to the limits and takes this step in place
// of its own.
void SliderInputControl::setConversion(std::function<double(double, bool)> to, std::function<double(double, bool)> from,
                                       double step) {
  toSlider = std::move(to);
  fromSlider = std::move(from);
  convertedStep = step;
  converted = true;
}

// Copies flags without a new layout: a changed buttonsHidden shows at the next resize().
void SliderInputControl::applySharedOptions() {
  const SliderSettings& shared = settings();
  showCursor = shared.sliderCursorHidden == 0;
  endlessDrag = shared.slideMouseHidden != 0;
  buttonsHidden = shared.sliderButtonHidden != 0;
  showThumb = shared.sliderThumb != 0;
  directMove = shared.sliderDirectMove != 0;
}

// Turns limits in the owner's units into step counts. For 0 ... 10 with a step of 0.01 the scale
// is 100, positions run from 0 to 1000 and the text has two decimals.
void SliderInputControl::setRange(double defaultValue, double minimum, double maximum, double step) {
  // setValue converts by itself, so it must get the default as the owner gave it, or the
  // conversion would be applied twice.
  const double unconvertedDefault = defaultValue;
  if (converted) {
    defaultValue = toSlider(defaultValue, false);
    minimum = toSlider(minimum, false);
    maximum = toSlider(maximum, true);
    step = convertedStep;
  }
  defaultPosition = static_cast<int32_t>(std::lround(defaultValue / step));
  minPosition = static_cast<int32_t>(std::lround(minimum / step));
  maxPosition = static_cast<int32_t>(std::lround(maximum / step));
  scale = static_cast<int32_t>(std::lround(1 / step));
  decimals = scale > 0 ? static_cast<int32_t>(std::log10(scale)) : 0;
  setValue(unconvertedDefault);
  updateDragParameters();
}

double SliderInputControl::getValue() const {
  const double value = static_cast<double>(position) / scale;
  return converted ? fromSlider(value, conversionFlag()) : value;
}

// The owner's way to set the value: onChange is not called and nothing is painted here. NaN, also
// as the result of a conversion, leaves the value as it was.
void SliderInputControl::setValue(double value) {
  if (converted) value = toSlider(value, conversionFlag());
  if (std::isnan(value)) return;
  // Bounded while still a double, since rounding a value beyond the integer range has no usable
  // result.
  const double u = std::clamp(static_cast<double>(scale) * value, -2147483648.0, 2147483647.0);
  const int32_t p = clampPosition(std::llround(u), minPosition, maxPosition);
  if (p == position) return;
  position = p;
  updateText();
  copyTextToEdit();
}

// Works on the digits of the step count, so no rounding of a double shows. At two decimals,
// position -5 goes from 5 to 005 to 0.05 to -0.05. When zeroText is set, position 0 leaves the
// text empty: the bar draws zeroText instead.
void SliderInputControl::updateText() {
  if (position == 0 && !zeroText.empty()) {
    text.clear();
    return;
  }
  const int64_t magnitude = std::llabs(static_cast<int64_t>(position));
  std::wstring digits = std::to_wstring(magnitude);
  if (decimals > 0) {
    if (static_cast<int32_t>(digits.size()) < decimals + 1) {
      digits.insert(0, static_cast<size_t>(decimals + 1) - digits.size(), L'0');
    }
    digits.insert(digits.size() - static_cast<size_t>(decimals), 1, L'.');
  }
  text = position < 0 ? L"-" + digits : digits;
}

void SliderInputControl::copyTextToEdit() {
  sliderEdit.text = text;
  // A closed box is never drawn or hit; it lays its text out when it opens.
  if (!sliderEdit.visible) return;
  sliderEdit.updateTextLayout();
  sliderEdit.updateScroll();
}

void SliderInputControl::beginChange() {
  if (changing) return;
  changing = true;
  if (onBeginChange) onBeginChange(*this);
}

void SliderInputControl::endChange() {
  if (!changing) return;
  changing = false;
  if (onEndChange) onEndChange(*this);
}

void SliderInputControl::changePosition(int64_t requested) {
  const int32_t p = clampPosition(requested, minPosition, maxPosition);
  if (p == position) return;
  position = p;
  updateText();
  copyTextToEdit();
  sliderEdit.paint();
  sliderButton.paint();
  if (onChange) onChange(*this);
}

void SliderInputControl::stepButton(int32_t direction) {
  // At a setting of 0.001 a scale of 10000 gives 10 steps; a scale of 100 rounds to 0, which is
  // raised to 1 so that a click still counts.
  const int32_t step =
      keyHeld(VK::Shift) ? 1 : std::max(1, static_cast<int32_t>(std::lround(scale * settings().sliderButtonStep)));
  changePosition(static_cast<int64_t>(position) + static_cast<int64_t>(direction) * step);
}

// The setting counts whole units: at a scale of 100, a setting of 1 gives 100 steps. Shift, or a
// setting that rounds to 0, gives a single step; a negative setting reverses the wheel.
int32_t SliderInputControl::wheelStep(int32_t delta) const {
  const float wheel = settings().sliderWheelStep;
  auto step = static_cast<int32_t>(std::lround(static_cast<float>(scale) * wheel));
  if (keyHeld(VK::Shift) || step == 0) step = wheel < 0 ? -1 : 1;
  return delta <= 0 ? step : -step;
}

// Derives how many steps a dragged pixel is worth: 10000 steps over 1920 pixels at 100 percent
// give about 5.2. The cap of ten whole units per pixel applies before the percentage, the floor of
// 0.05 after it.
void SliderInputControl::updateDragParameters() {
  const SliderSettings& s = settings();
  auto range = static_cast<int64_t>(maxPosition) - minPosition;
  int64_t pixels = std::max(1, visibleRect.width);
  if (s.sliderMoveMode == 1) {
    const Setting::SettingService* service = Setting::SettingService::instance();
    pixels = std::max(1, service ? service->screenWidth : 1920);
  } else if (s.sliderMoveMode == 0) {
    range = scale;
    pixels = 1;
  }
  unitsPerPixel = std::min(static_cast<float>(range) / static_cast<float>(pixels), 10.0f * static_cast<float>(scale));
  unitsPerPixel = std::max(unitsPerPixel * static_cast<float>(s.sliderMoveRatio) / 100.0f, 0.05f);
  // Walks down through round steps: 100, 50, 25, 10, 5, 2, 1. At a scale of 100 and 5.2 steps per
  // pixel the coarse step stops at 5, while the fine step, held to a tenth of the rate, ends at 1.
  const auto reduce = [](int32_t v) { return v % 2 == 0 ? v / 2 : 2 * v / 5; };
  coarseStep = scale;
  while (static_cast<float>(coarseStep) > unitsPerPixel && coarseStep > 1) coarseStep = reduce(coarseStep);
  fineStep = scale;
  while (10.0f * static_cast<float>(fineStep) > unitsPerPixel && fineStep > 1) fineStep = reduce(fineStep);
}

bool SliderInputControl::evaluate(const std::wstring& typed, double& value) {
  // A comma is taken as the decimal point, in expressions and plain numbers alike.
  std::wstring input = typed;
  std::replace(input.begin(), input.end(), L',', L'.');
  // Dot and minus count as operators, so with expressions enabled 1.5 and -3 go to the evaluator
  // too, while 12 goes straight to stod.
  const bool operators = input.find_first_of(L"+-.*/%^()") != std::wstring::npos;
  const bool arithmetic = input.find_first_not_of(L"0123456789+-.*/%^()") == std::wstring::npos;
  failedExpression_.clear();
  if (evaluateExpressions && operators && arithmetic) {
    try {
      value = ExpressionEvaluator::evaluate("return " + System::toNarrow(input));
      return true;
    } catch (const std::exception& e) {
      // No engine, or no valid expression: read it as a plain number instead.
      failedExpression_ = input;
      expressionFailure_ = e.what();
    }
  }
  try {
    // stod reads the leading number and ignores the rest, so 12+ counts as 12 once the evaluator
    // has thrown on it. It throws itself when the text starts with no number or one too large for
    // a double.
    value = std::stod(System::toNarrow(input));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Opens a change that stays open over further typing until setEditing ends it. Empty text selects
// the default position and drops the offset; other text without a number leaves the value alone.
void SliderInputControl::applyText(const std::wstring& typed, int32_t offset) {
  beginChange();
  double v = 0;
  if (!evaluate(typed, v)) {
    if (typed.empty()) changePositionQuietly(defaultPosition);
    return;
  }
  // A result that is no number (0/0, 1/0) leaves the value as it was.
  if (!std::isfinite(v)) return;
  const double u = std::clamp(static_cast<double>(scale) * v, -2147483648.0, 2147483647.0);
  changePositionQuietly(std::llround(u) + offset);
}

// Copying the formatted value back after each key would turn a half-typed 1. into 1.00 while the
// user is still typing.
void SliderInputControl::changePositionQuietly(int64_t requested) {
  const int32_t p = clampPosition(requested, minPosition, maxPosition);
  if (p == position) return;
  position = p;
  updateText();
  if (onChange) onChange(*this);
}

void SliderInputControl::setEditing(bool begin) {
  // Half-typed texts fail as a matter of course; only the text the editing ends with is reported.
  if (!begin && !failedExpression_.empty()) {
    System::Log::warn("Control::SliderInputControl", "expression not evaluated: %s (%s)",
                      System::toNarrow(failedExpression_).c_str(), expressionFailure_.c_str());
  }
  failedExpression_.clear();
  // On opening, this ends the change that the press on the bar began; on closing, the one that the
  // typing began.
  endChange();
  sliderButton.visible = !begin;
  if (begin) {
    sliderEdit.open(text);
  } else {
    sliderEdit.close();
  }
  sliderEdit.paint();
  sliderButton.paint();
}

// ---- the bar ----

SliderInputControl::SliderButton::SliderButton(Window::WindowControlList& parent, SliderInputControl& owner)
    : ButtonControl(parent, 0, 0, 0, 0), owner(owner) {
  wantsWheel = true;
}

// Maps the position to pixels: position 50 in 0 ... 200 lies at 25 in a bar 100 wide. The 64-bit
// differences hold even for a range over all of int32.
int32_t SliderInputControl::SliderButton::thumbX() const {
  const int64_t range = static_cast<int64_t>(owner.maxPosition) - owner.minPosition;
  if (range <= 0) return 0;
  const double w = std::max(controlRect.width, 1);
  return static_cast<int32_t>(std::lround(
      static_cast<double>(static_cast<int64_t>(owner.position) - owner.minPosition) * w / static_cast<double>(range)));
}

// Sets at most one mode. With direct move, Shift means fine and anything else point. Otherwise a
// grabbed thumb comes before the keys and Shift before Alt; with no mode set the drag is coarse.
bool SliderInputControl::SliderButton::updateModes(bool atPress) {
  const bool shift = keyHeld(VK::Shift), alt = keyHeld(VK::Menu);
  // A key held at the press gives up the thumb, so the key chooses the mode even on top of it.
  // Keys pressed later in the drag do not release the thumb.
  if (atPress && (shift || alt)) nearThumb = false;
  const bool fine = fineMode, point = pointMode, thumb = thumbMode;
  if (owner.directMove) {
    fineMode = shift;
    pointMode = !shift;
    thumbMode = false;
  } else if (nearThumb) {
    fineMode = pointMode = false;
    thumbMode = true;
  } else if (shift) {
    fineMode = true;
    pointMode = thumbMode = false;
  } else {
    pointMode = alt;
    fineMode = thumbMode = false;
  }
  return fine != fineMode || point != pointMode || thumb != thumbMode;
}

void SliderInputControl::SliderButton::onMouseMove(int32_t x, int32_t) {
  if (owner.directMove) return;
  if (owner.showThumb) {
    const int32_t lx = x + visibleRect.left - controlRect.left;
    const bool near = owner.maxPosition > owner.minPosition && std::abs(thumbX() - lx) < 6;
    if (near != nearThumb) {
      nearThumb = near;
      paint();
    }
  }
  if (service) {
    service->requestedCursor = nearThumb ? &WindowMouseService::CursorHand : &WindowMouseService::CursorSplitHorizontal;
  }
}

// The inverse of thumbX(): x 50 in a bar 200 wide over -100 ... 100 gives -50. A pointer beyond
// either end gives the limit.
void SliderInputControl::SliderButton::jumpTo(int32_t x) {
  const double w = std::max(controlRect.width, 1);
  const double v = std::clamp(
      static_cast<double>(x) * (static_cast<double>(owner.maxPosition) - owner.minPosition) / w + owner.minPosition,
      static_cast<double>(owner.minPosition), static_cast<double>(owner.maxPosition));
  owner.changePosition(std::llround(v));
}

void SliderInputControl::SliderButton::onLeftDown(int32_t x, int32_t) {
  owner.beginChange();
  updateModes(true);
  const int32_t lx = x + visibleRect.left - controlRect.left;
  if (service) {
    // The endless drag keeps the hidden pointer where it was pressed.
    const bool endless = owner.endlessDrag && !thumbMode && !pointMode;
    service->beginDrag(0, 0, endless ? &WindowMouseService::CursorHidden : &WindowMouseService::CursorColorPick);
  }
  dragStartPosition = owner.position;
  dragStartX = lx;
  if (pointMode) jumpTo(lx);
  paint();
}

void SliderInputControl::SliderButton::onDragMove(int32_t x, int32_t) {
  const int32_t lx = x + visibleRect.left - controlRect.left;
  // A change of mode starts from a new base; otherwise the pixels already dragged would be counted
  // again at the new rate and the value would leap.
  if (updateModes(false)) {
    dragStartPosition = owner.position;
    dragStartX = lx;
  }
  const int64_t dx = lx - dragStartX;
  if (thumbMode || pointMode) {
    jumpTo(lx);
  } else if (fineMode) {
    owner.changePosition(dragStartPosition + dx * owner.fineStep);
  } else {
    // Counts from the base, not from the last event, so rounding does not add up. At 5.2 steps per
    // pixel and a coarse step of 5, three pixels give 16, cut to 15; three to the left give -15.
    const int64_t b = std::llround(static_cast<double>(dx) * owner.unitsPerPixel);
    owner.changePosition(dragStartPosition + b - b % owner.coarseStep);
  }
}

bool SliderInputControl::SliderButton::onDragKey(uint32_t virtualKey) {
  if (virtualKey != VK::Left && virtualKey != VK::Right) return false;
  const int32_t d = virtualKey == VK::Left ? -1 : 1;
  owner.changePosition(static_cast<int64_t>(owner.position) + d);
  // The base moves along, or the next pointer move of a fine or coarse drag would undo the key's
  // step.
  dragStartPosition += d;
  return true;
}

// A press that became a drag opens no edit box. In point mode the press has already moved the
// value, so editing takes a double click.
void SliderInputControl::SliderButton::onLeftUp(int32_t, int32_t) {
  if (!service || service->dragStarted) return;
  if (!pointMode || service->doubleClick) owner.setEditing(true);
}

void SliderInputControl::SliderButton::onPressCancelled() {
  owner.endChange();
  paint();
}

bool SliderInputControl::SliderButton::acceptsWheel() { return keyHeld(VK::Control); }

void SliderInputControl::SliderButton::onWheel(int32_t, int32_t, int32_t delta) {
  owner.beginChange();
  owner.changePosition(static_cast<int64_t>(owner.position) + owner.wheelStep(delta));
  owner.endChange();
}

void SliderInputControl::SliderButton::paint() {
  if (!canPaint(*this)) return;
  PaintScope scope(*this);
  const int32_t w = controlRect.width, h = controlRect.height;
  if (!enabled) {
    fillControl(*this, brushes[StyleBrushList::Grouping]);
    return;
  }
  enum class Marker { None, Thumb, Cursor };
  Marker marker = Marker::None;
  StyleBrushList::Index body = StyleBrushList::ButtonBody;
  if (nearThumb && hovered) {
    marker = Marker::Thumb;
  } else if (pressed) {
    body = StyleBrushList::ButtonBodySelect;
    marker = owner.showThumb && owner.directMove ? Marker::Thumb : Marker::Cursor;
  } else if (hovered) {
    body = StyleBrushList::ButtonBodyHover;
    marker = owner.showThumb ? Marker::Thumb : Marker::Cursor;
  } else if (owner.showThumb && owner.showCursor) {
    marker = Marker::Thumb;
  }
  fillControl(*this, brushes[body]);
  const bool range = owner.minPosition < owner.maxPosition;
  // The marker is four pixels wide and centred on the position, but kept inside the bar at both
  // ends.
  const int32_t mx = std::clamp(thumbX() - 2, 0, std::max(0, w - 4));
  const auto fh = static_cast<float>(h);
  if (marker == Marker::Cursor && owner.showCursor && range && w >= 8) {
    fillRectangle(static_cast<float>(mx), 0, static_cast<float>(mx + 4), fh, brushes[StyleBrushList::SliderCursor]);
  } else if (marker == Marker::Thumb && range && w > 7) {
    const bool focusBody = hovered && (nearThumb || owner.directMove);
    fillRectangle(static_cast<float>(mx), 0, static_cast<float>(mx + 4), fh,
                  brushes[focusBody ? StyleBrushList::SliderThumbBodyFocus : StyleBrushList::SliderThumbBody]);
    if (hovered) {
      drawRoundedRectangle(std::max(mx - 1, 0), std::min(w, mx + 5), h, brushes[StyleBrushList::SliderThumbBorder]);
    }
  }
  if (!pressed && !hovered && !(nearThumb && hovered) && w > 7) {
    Platform::Draw::Brush& border = brushes[StyleBrushList::Border];
    if (owner.leftMarked) {
      fillRectangle(0, 0, 2, fh, border);
      fillRectangle(3, 0, 4, fh, border);
    }
    if (owner.rightMarked) {
      const auto fw = static_cast<float>(w);
      fillRectangle(fw - 4, 0, fw - 3, fh, border);
      fillRectangle(fw - 2, 0, fw, fh, border);
    }
  }
  const std::wstring& shown = owner.position == 0 && !owner.zeroText.empty() ? owner.zeroText : owner.text;
  const Platform::Draw::TextLayout& layout = layoutCache_.get(*owner.textFormat, shown);
  const TextSize size = textSize(layout);
  drawTextLayout(static_cast<float>((w - size.width) / 2), static_cast<float>((h - size.height) / 2), layout,
                 brushes[StyleBrushList::Text]);
}

// ---- the edit box ----

SliderInputControl::SliderEdit::SliderEdit(Window::WindowControlList& parent, SliderInputControl& owner)
    : InlineEditControl(parent, owner), owner(owner) {
  inputPattern = &pattern;
  takesIme = false;
  wantsWheel = true;
}

// Steps from what is typed: at a scale of 1 and default settings, 12 and an adding notch give 13.
// applyText leaves the box alone, so the text is copied afterwards; this also replaces text that
// is no number by the current value.
void SliderInputControl::SliderEdit::onWheel(int32_t, int32_t, int32_t delta) {
  owner.applyText(text, owner.wheelStep(delta));
  owner.copyTextToEdit();
  paint();
}

}  // namespace Control
