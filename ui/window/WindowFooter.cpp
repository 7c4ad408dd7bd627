/*
 * Keeps the footer's texts and progress and draws the band from them. The setters compare first,
 * store what differs and then draw directly, so an unchanged call costs no drawing. A non-empty
 * progress text is what marks a running operation: it switches the background, takes the place of
 * the left status text and turns the percentage from -1 to a real one.
 */
#include "ui/window/WindowFooter.h"

#include <algorithm>
#include <cmath>

#include "foundation/StyleValues.h"
#include "foundation/TranslateService.h"
#include "ui/window/WindowMouseService.h"

namespace Window {

namespace {

// The "Footer" entry of the interface's text formats.
constexpr size_t kFooterFont = 7;

}  // namespace

WindowFooter::WindowFooter(Media::RenderTargetWindow& window, const DockingArea& layout)
    : window_(window), view_(window), layout_(layout) {}

// The band begins one separator width above the docking area's bottom and ends two pixels past its
// right side less a separator. With an area of 1000 by 700 and a separator of 4, it starts at y
// 696 and ends at x 998.
void WindowFooter::bandRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const {
  left = 0;
  right = std::max(0, layout_.width - Setting::Style::WindowSeparatorSize + 2);
  top = layout_.height - Setting::Style::WindowSeparatorSize;
  bottom = top + Setting::Style::FooterHeight;
}

void WindowFooter::setStatusText(const std::wstring* left, const std::wstring* right) {
  const bool leftChanged = left && *left != leftText_;
  const bool rightChanged = right && *right != rightText_;
  if (!leftChanged && !rightChanged) return;
  if (leftChanged) leftText_ = *left;
  if (rightChanged) rightText_ = *right;
  draw();
}

void WindowFooter::setProgress(const std::wstring& label, const std::wstring* detail, float ratio) {
  std::wstring text = label.empty() ? label : Translate::translateMessageText(label.c_str());
  if (detail) text += L" " + *detail;
  // The same text with the same ratio is dropped here, so frequent calls are cheap.
  if (text == progressText_ && ratio == ratio_) return;
  if (text != progressText_) {
    progressText_ = text;
    // The cursor changes with the text and not with each new ratio. It is applied at once because
    // a busy program handles no mouse move; without a mouse service this step is skipped.
    if (WindowMouseService* mouse = WindowMouseService::instance()) {
      mouse->requestedCursor = text.empty() ? &WindowMouseService::CursorArrow : &WindowMouseService::CursorWait;
      mouse->updateWindowCursor();
    }
  }
  ratio_ = ratio;
  draw();
  setTaskbarProgress();
}

void WindowFooter::setTaskbarProgress() {
  // Cut off, not rounded: a ratio of 0.756 gives 75.
  const int32_t percentage = progressText_.empty() ? -1 : static_cast<int32_t>(ratio_ * 100);
  // The desktop has no progress on its task bar buttons; the state is kept for what asks.
  taskbarPercentage_ = percentage;
}

void WindowFooter::draw() {
  int32_t left, top, right, bottom;
  bandRect(left, top, right, bottom);
  // Without a target nothing is drawn, but the setters have already stored the values for a later
  // draw.
  if (!window_.target) return;
  Media::RenderTarget::DrawScope scope(view_, left, top, right, bottom, true);
  StyleBrushList& brushes = window_.brushes;
  const int32_t width = right - left, height = bottom - top;
  if (progressText_.empty()) {
    view_.fillArea(brushes[StyleBrushList::Footer]);
  } else {
    view_.fillArea(brushes[StyleBrushList::FooterProgress]);
    if (ratio_ > 0) {
      // Cut to whole pixels so the bar ends on a sharp edge: 500 wide at 0.333 gives 166.
      const auto bar = static_cast<float>(static_cast<int32_t>(static_cast<float>(width) * ratio_));
      view_.fillRectangle(0, 0, bar, static_cast<float>(height), brushes[StyleBrushList::FooterProgressBar]);
    }
  }
  const int32_t margin = height / 3;
  Platform::Draw::TextFormat& format = *fonts_[kFooterFont].get();
  Platform::Draw::Brush& text = brushes[StyleBrushList::Text];
  // Where the right text begins; an empty one has no width and stands at right - m, so the left
  // text's clip edge is the same with or without it.
  int32_t rightTextX = width - margin;
  if (!rightText_.empty()) {
    auto layout = Resource::TextLayout::create(format, rightText_.c_str(), static_cast<uint32_t>(rightText_.size()));
    const Platform::Draw::TextMetrics m = layout->getMetrics();
    // Rounded up so that the text fits its own width. In a band 998 wide with a margin of 8, a
    // text of 120.3 takes 121 and starts at 869.
    rightTextX = width - static_cast<int32_t>(std::ceil(m.width)) - margin;
    layout->setMaxWidth(std::ceil(m.width));
    view_.drawTextLayout(static_cast<float>(rightTextX),
                         static_cast<float>((height - static_cast<int32_t>(std::ceil(m.height))) / 2), *layout, text);
  }
  const std::wstring& leftText = progressText_.empty() ? leftText_ : progressText_;
  if (!leftText.empty()) {
    auto layout = Resource::TextLayout::create(format, leftText.c_str(), static_cast<uint32_t>(leftText.size()));
    // Measured before the width is limited, so the vertical centring uses the text's natural
    // height.
    const Platform::Draw::TextMetrics m = layout->getMetrics();
    // The left text never covers the right one.
    const int32_t clip = std::min(width, rightTextX - margin);
    // Continuing that example, the left text must end by 861, and starting at 8 it may be 853
    // wide. In a narrow band the difference can fall below zero, hence the floor of 0.
    layout->setMaxWidth(static_cast<float>(std::max(0, clip - margin)));
    view_.drawTextLayout(static_cast<float>(margin),
                         static_cast<float>((height - static_cast<int32_t>(std::ceil(m.height))) / 2), *layout, text);
  }
}

}  // namespace Window
