/*
 * Shows one shared hint window for the whole program and decides when it goes away. All state
 * lives in a single object: requests to show or hide change it, and the window is created on first
 * use and replaced when its main window has changed. A hint remembers the control that was
 * reporting a rest when it was shown, so that control can later refresh or withdraw it without
 * touching another's hint. The timeout has three meanings: positive hides after that time,
 * negative hides when hideOnMove is called, and 0 sets no limit.
 */
#include "ui/window/ToolTips.h"

#include <algorithm>
#include <cmath>

#include "foundation/EventService.h"
#include "foundation/TranslateService.h"
#include "graphics/ResourceText.h"
#include "platform/window/Cursor.h"
#include "platform/window/Window.h"
#include "ui/window/PopupWindow.h"
#include "ui/window/WindowService.h"

namespace Window {

namespace {

// Room between the border and the text.
constexpr int32_t kPaddingX = 4, kPaddingY = 2;

std::wstring translated(const std::wstring& text) { return Translate::translateMessageText(text.c_str()); }

class ToolTipWindow final : public PopupWindow, public Event::EventInstance {
 public:
  ToolTipWindow() : PopupWindow(Platform::StylePopup | Platform::StyleTransparent, "Window::ToolTips::initialize") {
    if (eventService) eventService->applicationEndListeners.add(this, [] { ToolTips::hide(); });
  }

  // Lays the text out and sizes the window to it; lines break only at the text's line breaks.
  void setText(const std::wstring& text) {
    layout_ = Resource::TextLayout::create(font(), text.c_str(), static_cast<uint32_t>(text.size()));
    const Platform::Draw::TextMetrics m = layout_->getMetrics();
    // Rounded up so that the last fraction of a pixel is not cut off: a text of 100.3 by 15.2
    // becomes 101 by 16, and the window 101 + 10 = 111 by 16 + 6 = 22.
    textWidth_ = static_cast<int32_t>(std::ceil(m.width));
    textHeight_ = static_cast<int32_t>(std::ceil(m.height));
    layout_->setMaxWidth(static_cast<float>(textWidth_));
    Platform::invalidateWindow(window());
  }
  // One pixel of border plus the padding on both sides, matching the offset at which paint draws
  // the text.
  int32_t outerWidth() const { return textWidth_ + 2 * (1 + kPaddingX); }
  int32_t outerHeight() const { return textHeight_ + 2 * (1 + kPaddingY); }

 protected:
  void paint() override {
    fillArea(brushes[StyleBrushList::Background]);
    drawRectangle(0, 0, width(), height(), brushes[StyleBrushList::Border], 1.0f);
    if (layout_) drawTextLayout(1 + kPaddingX, 1 + kPaddingY, *layout_, brushes[StyleBrushList::Text]);
  }

 private:
  std::shared_ptr<Platform::Draw::TextLayout> layout_;
  int32_t textWidth_ = 0, textHeight_ = 0;
};

struct ToolTipState {
  std::unique_ptr<ToolTipWindow> window;
  std::wstring text;
  bool shown = false;
  int32_t timeout = 0;
  uint64_t updates = 0;
  // Null when no control was resting at the time of the request.
  const WindowMouse* hoverOwner = nullptr;  // of the hint shown
  const WindowMouse* resting = nullptr;     // the control reporting a rest, while it does
  Platform::Point point{};                  // where the hint was asked for
  std::unique_ptr<OneShotTimer> timer;

  OneShotTimer& hideTimer() {
    if (!timer) timer = OneShotTimer::create();
    return *timer;
  }
};

// Never destroyed: the window goes with release(), and nothing is left for the end of the process.
ToolTipState& state() {
  static auto* s = new ToolTipState();
  return *s;
}

ToolTipWindow& initialize() {
  ToolTipState& s = state();
  // The handle is checked too, because the system destroys the popup along with its owner.
  const WindowService* service = WindowService::instance();
  // A window made for a main window that has gone is replaced.
  if (s.window && (!Platform::isWindow(s.window->window()) || !service || s.window->owner() != service->mainWindow())) {
    s.window.reset();
    s.shown = false;
  }
  if (!s.window) {
    s.window = std::make_unique<ToolTipWindow>();
    // Forgetting the text makes the next comparison in show differ, so the new window gets its
    // layout.
    s.text.clear();
  }
  return *s.window;
}

}  // namespace

void ToolTips::show(Platform::Point screen, const std::wstring& text, int32_t timeoutMs) {
  ToolTipWindow& tip = initialize();
  ToolTipState& s = state();
  if (timeoutMs != 0) {
    s.timeout = timeoutMs;
    if (timeoutMs > 0) {
      s.hideTimer().set(static_cast<uint32_t>(timeoutMs), [] {
        // Looks at the current timeout, not the one it was set with: a hint that has since been
        // given no limit stays.
        if (state().timeout != 0) hide();
      });
    }
  } else {
    s.timeout = 0;
    s.hideTimer().clear();
  }
  s.hoverOwner = s.resting;
  // Kept before the shift to the left below, so that a refresh with a shorter or longer text
  // starts from the requested place again.
  s.point = screen;
  std::wstring wanted = translated(text);
  // Cut before the comparison; otherwise an overlong text would differ from the stored one on each
  // call and be laid out anew.
  if (wanted.size() > kTextLimit) wanted.resize(kTextLimit);
  if (wanted != s.text) {
    s.text = std::move(wanted);
    ++s.updates;
    tip.setText(s.text);
  }
  // Only the right edge is kept on the screen.
  const Platform::Rect desktop = Platform::getVirtualScreen();
  // With the right edge at 1920, a hint 111 wide asked for at 1850 exceeds it by 41 and moves to
  // 1809.
  const int32_t excess = screen.x + tip.outerWidth() - desktop.right;
  if (excess > 0) screen.x -= excess;
  Platform::moveWindow(tip.window(), screen.x, screen.y, tip.outerWidth(), tip.outerHeight());
  if (!s.shown) {
    s.shown = true;
    Platform::showWindow(tip.window(), Platform::ShowCommand::Show);
  }
}

void ToolTips::showAtCursor(const std::wstring& text, int32_t timeoutMs) {
  const Platform::Point cursor = Platform::getCursorPos();
  show({cursor.x, cursor.y + Platform::cursorHeight()}, text, timeoutMs);
}

void ToolTips::showBelowWindow(Platform::WindowHandle window, const std::wstring& label, const std::wstring& text) {
  const Platform::Rect r = Platform::getWindowRect(window);
  show({r.left, r.bottom + 1}, translated(label) + L" " + text, kBelowWindowTimeout);
}

void ToolTips::hide() {
  ToolTipState& s = state();
  // Cleared even when no hint is visible, so no owner is left over from an earlier request.
  s.hoverOwner = nullptr;
  if (!s.shown) return;
  s.shown = false;
  s.timeout = 0;
  s.hideTimer().clear();
  if (s.window) Platform::showWindow(s.window->window(), Platform::ShowCommand::Hide);
}

void ToolTips::setResting(const WindowMouse* owner) { state().resting = owner; }

const WindowMouse* ToolTips::hoverOwner() {
  const ToolTipState& s = state();
  return s.shown ? s.hoverOwner : nullptr;
}

void ToolTips::hideHoverOf(const WindowMouse* owner) {
  // The null test matters: hoverOwner() is null for a hint without an owner, and a null argument
  // would otherwise match it.
  if (owner && hoverOwner() == owner) hide();
}

void ToolTips::refreshHoverOf(const WindowMouse* owner, const std::wstring& text) {
  if (!owner || hoverOwner() != owner) return;
  if (text.empty()) {
    hide();
    return;
  }
  ToolTipState& s = state();
  const WindowMouse* resting = s.resting;
  // show takes the owner from resting, so the owner is put there for the call and the real value
  // restored after it. Without this the refreshed hint could lose its owner and no longer be
  // withdrawn by it.
  s.resting = owner;
  show(s.point, text, 0);
  s.resting = resting;
}

void ToolTips::hideOnMove() {
  // Only a negative timeout asks for this; timed hints and those without a limit survive the
  // movement.
  if (state().timeout < 0) hide();
}

void ToolTips::release() {
  // Hides first, which stops the timer of a visible hint while its window still exists. The state
  // object stays, so a later show can build a new window.
  hide();
  ToolTipState& s = state();
  s.window.reset();
  s.text.clear();
}

bool ToolTips::isShown() { return state().shown; }
const std::wstring& ToolTips::text() { return state().text; }
int32_t ToolTips::storedTimeout() { return state().timeout; }
Platform::WindowHandle ToolTips::window() { return state().window ? state().window->window() : nullptr; }
uint64_t ToolTips::textUpdates() { return state().updates; }

void ToolTips::setTimer(std::unique_ptr<OneShotTimer> timer) {
  ToolTipState& s = state();
  // The old timer is stopped before it is replaced, so its callback cannot hide a later hint.
  // After a null timer, the next use creates the program's own.
  if (s.timer) s.timer->clear();
  s.timer = std::move(timer);
}

}  // namespace Window
