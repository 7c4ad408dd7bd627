/*
 * Shows the log service's stored lines in a window that can scroll, copy and clear them. While the
 * view is live, a timer calls refresh(), which compares the logger's change counter and passes a
 * new line count to the window; the window then adjusts its scroll state, updates the bars and
 * repaints. The scroll state lives in the window and the view reads it while painting. Entry 0 of
 * the logger's ring is drawn at the bottom, whereas `first` counts from the other end of the ring.
 * The ring is read and cleared under the logger's mutex, which is released before a repaint
 * because painting locks it again.
 */
#include "ui/tools/LogComponent.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <regex>

#include "foundation/Clipboard.h"
#include "foundation/StyleValues.h"
#include "foundation/Text.h"
#include "graphics/ResourceText.h"
#include "render/RenderService.h"
#include "ui/dialog/SettingPages.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/WindowMouseService.h"

namespace Component {

namespace {

constexpr wchar_t kTitle[] = L"ログ表示";
constexpr size_t kLogFont = 9;  // the "Log" entry of the interface's text formats
constexpr int32_t kWheelLines = 3;
// How far the horizontal bar reaches beyond the window's width.
constexpr int32_t kHorizontalReach = 4096;

System::Log::Logger* logger() { return System::Singleton<System::Log::Logger>::instance(); }

// Without a render service nothing counts as playing, so the view keeps following the log.
bool playerPlaying() {
  const Render::RenderService* render = Render::RenderService::instance();
  return render && render->player.isPlaying();
}

}  // namespace

// ---- the view ----

LogViewControl::LogViewControl(Window::WindowControlList& list, LogComponent& owner, int32_t x, int32_t y, int32_t w,
                               int32_t h)
    : WindowControlRenderTarget(list, x, y, w, h), owner_(owner) {
  // The window takes the view's mouse: its drag, wheel and menu.
  Control::removeFromMouse(*this);
}

void LogViewControl::resize() {
  // The extra line covers the partly visible one at the top: 200 pixels at 16 per line give 12 + 1
  // = 13. The division relies on lineHeight being at least 1.
  owner_.visibleLines = controlRect.height / owner_.lineHeight + 1;
  updateLive();
}

void LogViewControl::updateLive() {
  const bool live = !owner_.hidden() && controlRect.width > 0 && controlRect.height > 0;
  // Acts on a change of state alone, so repeated resizes leave a running timer as it is.
  if (live == timer_.armed()) return;
  if (live) {
    timer_.set(kRefreshMilliseconds, [this] { refresh(); });
  } else {
    timer_.clear();
  }
}

void LogViewControl::refresh() {
  System::Log::Logger* log = logger();
  // Playback returns before the counter is recorded, so lines logged meanwhile still count as a
  // change at the first tick after it stops.
  if (!log || playerPlaying()) return;
  const int32_t counter = log->viewCounter();
  if (counter == seenCounter_) return;
  seenCounter_ = counter;
  int32_t n = 0;
  {
    // The lock covers just the size: followNewest() below paints, and paint() locks the same
    // mutex.
    std::lock_guard lock(log->mutex());
    n = static_cast<int32_t>(log->viewLines().size());
  }
  owner_.followNewest(n);
}

void LogViewControl::paint() {
  if (!Control::canPaint(*this)) return;
  Control::PaintScope scope(*this);
  fillArea(brushes[Window::StyleBrushList::Background]);
  System::Log::Logger* log = logger();
  if (!log) return;
  const int32_t v = owner_.visibleLines;
  size_t shown = 0;
  {
    // The visible lines are copied under the lock; text layout and drawing follow after its
    // release, so they don't hold up logging.
    std::lock_guard lock(log->mutex());
    const auto& ring = log->viewLines();
    const int32_t n = static_cast<int32_t>(ring.size());
    owner_.lineCount = n;
    // With n = 100 and v = 20, first = 80 gives entries 0 to 19 (the newest) and first = 50 gives
    // 30 to 49. When 5 lines face 20 visible ones, first is -15, so start is 0 and end is cut to
    // 5.
    const int32_t start = std::max(n - owner_.first - v, 0);
    const int32_t end = std::min(start + std::max(v, 0), n);
    // The buffer grows but never shrinks, so entries past `shown` may be left from an earlier
    // paint and must not be drawn.
    if (lines_.size() < static_cast<size_t>(std::max(end - start, 0))) lines_.resize(static_cast<size_t>(end - start));
    for (int32_t i = start; i < end; ++i, ++shown) {
      lines_[shown].first = ring[static_cast<size_t>(i)].type;
      lines_[shown].second.assign(ring[static_cast<size_t>(i)].text);
    }
  }
  Platform::Draw::TextFormat& format = *fontEntry(kLogFont).get();
  for (size_t k = 0; k < shown; ++k) {
    const std::wstring text = LogComponent::shortenLambdaName(lines_[k].second);
    const auto layout = Resource::TextLayout::create(format, text.c_str(), static_cast<uint32_t>(text.size()));
    // The colour is packed as 0xRRGGBB: 0xff8000 becomes 1.0, 0.502, 0.0. A line without a type is
    // drawn white.
    const uint32_t rgb = lines_[k].first ? lines_[k].first->color : 0xffffffu;
    lineBrush_.setColor({static_cast<float>((rgb >> 16) & 0xff) / 255.0f,
                         static_cast<float>((rgb >> 8) & 0xff) / 255.0f, static_cast<float>(rgb & 0xff) / 255.0f,
                         1.0f});
    // Lines stack upwards from the bottom edge: at height 200 with 16-pixel lines, k = 0 lands at
    // y = 184 and k = 1 at 168.
    const float y = static_cast<float>(controlRect.height) -
                    static_cast<float>(k) * static_cast<float>(owner_.lineHeight) - layout->getMetrics().height;
    drawTextLayout(static_cast<float>(-owner_.scrollX), y, *layout, lineBrush_);
  }
}

// ---- the window ----

LogComponent::LogComponent()
    : WindowClientRenderTarget(kTitle, "Window.log", {0.0f, 0.7f, 1.0f, 1.0f, 4, false},
                               Window::WindowKind::Detachable),
      controls(*this),
      title(controls, L"ログ"),
      verticalBar(controls, -Setting::Style::ScrollBarSize, title.height(), Setting::Style::ScrollBarSize, 0),
      horizontalBar(controls, 0, -(Setting::Style::ScrollBarSize / 2 + 1), -Setting::Style::ScrollBarSize,
                    Setting::Style::ScrollBarSize / 2 + 1),
      view(controls, *this, 0, title.height(), -Setting::Style::ScrollBarSize,
           -(Setting::Style::ScrollBarSize / 2 + 1)) {
  // Rounded up to whole pixels so that lines don't overlap, and kept at 1 or more because resize()
  // and onDragMove() divide by it.
  lineHeight = std::max(static_cast<int32_t>(std::ceil(fontEntry(kLogFont).getLineHeight())), 1);
  verticalBar.step = kWheelLines;
  verticalBar.onScroll = [this](Control::ScrollBarControl&, int32_t start) {
    first = start;
    updateScrollBars();
    paint();
  };
  horizontalBar.onScroll = [this](Control::ScrollBarControl&, int32_t start) {
    scrollX = std::max(start, 0);
    updateScrollBars();
    paint();
  };
}

LogComponent::~LogComponent() = default;

// The lazy match ends at the first ">::operator ()", so "<lambda_12>::operator ()" becomes
// "<lambda>" and the text around it stays. The pattern is static, which compiles it once.
std::wstring LogComponent::shortenLambdaName(const std::string& text) {
  static const std::regex lambda("<lambda.+?>::operator \\(\\)", std::regex::ECMAScript);
  std::wstring wide;
  // The plain search spares ordinary lines the much slower regex.
  if (text.find("<lambda") == std::string::npos) {
    System::ansiToWide(text.c_str(), wide);
  } else {
    System::ansiToWide(std::regex_replace(text, lambda, "<lambda>").c_str(), wide);
  }
  return wide;
}

std::wstring LogComponent::copyText() {
  std::wstring all;
  System::Log::Logger* log = logger();
  if (!log) return all;
  // Held for the whole walk, so the ring can't change between two lines. Without a logger the
  // result is empty.
  std::lock_guard lock(log->mutex());
  for (const System::Log::Logger::ViewLine& line : log->viewLines()) {
    all += shortenLambdaName(line.text);
    all += L"\r\n";
  }
  return all;
}

void LogComponent::updateScrollBars() {
  // The largest position is the one that shows the newest line: 100 lines with 20 visible give 80.
  // It goes negative when the lines don't fill the view, which paint() allows for.
  first = std::min(first, lineCount - visibleLines);
  // An empty log gives the range -1 to 0; 100 lines give 0 to 99.
  verticalBar.minimum = std::min(lineCount - 1, 0);
  verticalBar.maximum = std::max(lineCount - 1, 0);
  verticalBar.setViewRange(first, first + visibleLines - 1);
  const int32_t w = rect().width;
  horizontalBar.minimum = 0;
  // The view range is w wide, so this maximum leaves kHorizontalReach pixels to scroll through.
  horizontalBar.maximum = w + kHorizontalReach;
  horizontalBar.setViewRange(scrollX, scrollX + w);
}

void LogComponent::followNewest(int32_t lines) {
  lineCount = lines;
  // Deliberately too large: updateScrollBars() brings it down to lines - visibleLines, the newest
  // position.
  first = lines;
  updateScrollBars();
  paint();
}

void LogComponent::clearLog() {
  if (System::Log::Logger* log = logger()) {
    // The scope ends before paint(), which locks this mutex again.
    std::lock_guard lock(log->mutex());
    log->clearViewLines();
    lineCount = 0;
  }
  updateScrollBars();
  paint();
}

void LogComponent::paint() {
  if (hidden() || !getTarget()) return;
  const Window::MouseRect& r = rect();
  DrawScope scope(*this, r.left, r.top, r.left + r.width, r.top + r.height, true);
  Window::WindowControl::paintChildren(controls);
}

void LogComponent::resize() {
  // Layout goes first, since the view's resize() sets the visibleLines that updateScrollBars()
  // works with.
  Window::WindowControl::layoutChildren(controls);
  updateScrollBars();
}

void LogComponent::setVisible(bool visible) {
  // The base class goes first, because updateLive() decides by hidden().
  WindowClientRenderTarget::setVisible(visible);
  view.updateLive();
}

void LogComponent::recreateClient() {
  // The instance being replaced is this one, so the next call goes through the static get() and
  // touches no member.
  System::Singleton<LogComponent>::recreateInstance();
  get().setVisible(true);
}

void LogComponent::onRightDown(int32_t x, int32_t y) {
  if (service) service->beginDrag(x, y, &Window::WindowMouseService::CursorSizeAll);
  // The drag moves are applied to these starting values, not to the position of the previous move.
  dragFirst_ = first;
  dragX_ = scrollX;
}

void LogComponent::onDragMove(int32_t dx, int32_t dy) {
  // Dragging down brings in older lines from the top: dy = 48 at 16 pixels per line lowers first
  // by 3. The division drops fractions, so moves shorter than a line don't scroll vertically.
  first = dragFirst_ - dy / lineHeight;
  scrollX = std::clamp(dragX_ - dx, 0, std::max(horizontalBar.maximum, 0));
  updateScrollBars();
  paint();
}

void LogComponent::onWheel(int32_t x, int32_t y, int32_t delta) {
  // The wheel scrolls the vertical bar wherever the pointer is in the window; the position is
  // converted from the window's coordinates to the bar's.
  verticalBar.onWheel(x + rect().left - verticalBar.controlRect.left, y + rect().top - verticalBar.controlRect.top,
                      delta);
}

void LogComponent::onContextMenu(int32_t, int32_t) {
  Window::PopupMenu menu;
  menu.insertItem(L"ログをコピー", [] { (void)System::Clipboard::setText(copyText()); });
  menu.insertItem(L"ログをクリア", [this] { clearLog(); });
  menu.insertSeparator();
  {
    Window::BaseMenu options(menu, L"オプション");
    options.insertItem(L"ログの設定", [] { Dialog::LogSettingDialog().show(); });
  }
  appendWindowMenu(menu);
  menu.show();
}

}  // namespace Component
