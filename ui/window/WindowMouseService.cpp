#include "ui/window/WindowMouseService.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "foundation/Exception.h"
#include "foundation/SettingService.h"
#include "platform/window/Window.h"
#include "ui/window/DropTarget.h"

namespace Window {

namespace Msg = Platform::Message;
using Platform::pointX;
using Platform::pointY;

WindowMouseService::MouseCursor WindowMouseService::CursorHidden{0, true};
WindowMouseService::MouseCursor WindowMouseService::CursorArrow{32512, true};
WindowMouseService::MouseCursor WindowMouseService::CursorSizeWE{32644, true};
WindowMouseService::MouseCursor WindowMouseService::CursorSizeNS{32645, true};
WindowMouseService::MouseCursor WindowMouseService::CursorSizeAll{32646, true};
WindowMouseService::MouseCursor WindowMouseService::CursorHand{32649, true};
WindowMouseService::MouseCursor WindowMouseService::CursorIBeam{32513, true};
WindowMouseService::MouseCursor WindowMouseService::CursorNo{32648, true};
WindowMouseService::MouseCursor WindowMouseService::CursorWait{32514, true};
WindowMouseService::MouseCursor WindowMouseService::CursorAppStarting{32650, true};
WindowMouseService::MouseCursor WindowMouseService::CursorSplitHorizontal{129, false};
WindowMouseService::MouseCursor WindowMouseService::CursorSplitVertical{143, false};
WindowMouseService::MouseCursor WindowMouseService::CursorColorPick{130, false};
WindowMouseService::MouseCursor WindowMouseService::CursorSystem32652{32652, true};
WindowMouseService::MouseCursor WindowMouseService::CursorSystem32653{32653, true};
WindowMouseService::MouseCursor WindowMouseService::CursorSystem32657{32657, true};
WindowMouseService::MouseCursor WindowMouseService::CursorSystem32658{32658, true};

bool WindowMouseService::mouseDispatchBusy = false;

namespace {

class DesktopMouseSystem final : public MouseSystem {
 public:
  uint64_t tickCount() override {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
  }
  Platform::WindowHandle getFocus() override { return Platform::getFocus(); }
  void setFocus(Platform::WindowHandle window) override { Platform::setFocus(window); }
  void setCapture(Platform::WindowHandle window) override { Platform::setCapture(window); }
  void releaseCapture() override { Platform::releaseCapture(); }
  void sendMessage(Platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) override {
    Platform::sendMessage(window, message, wParam, lParam);
  }
  void trackMouseEvent(Platform::WindowHandle window, uint32_t flags) override {
    Platform::trackMouseEvent(window, flags, Platform::kHoverDefault);
  }
  Platform::Point getCursorPos() override { return Platform::getCursorPos(); }
  void setCursorPos(Platform::Point screen) override { Platform::setCursorPos(screen.x, screen.y); }
  bool readScreenPixel(Platform::Point screen, uint8_t rgb[3]) override {
    return Platform::readScreenPixel(screen.x, screen.y, rgb);
  }
  Platform::Point screenToClient(Platform::WindowHandle window, Platform::Point screen) override {
    return Platform::screenToClient(window, screen);
  }
  bool isKeyDown(uint32_t virtualKey) override { return Platform::getKeyState(virtualKey); }
  bool isKeyDownQueued(Platform::WindowHandle window, uint32_t virtualKey) override {
    return Platform::isKeyDownQueued(window, virtualKey);
  }
  Platform::WindowHandle getForegroundWindow() override { return Platform::getForegroundWindow(); }
  void setForegroundWindow(Platform::WindowHandle window) override { Platform::setForegroundWindow(window); }
  void setImeEnabled(Platform::WindowHandle window, bool enabled) override { Platform::setImeEnabled(window, enabled); }
  std::wstring getImeResultString(Platform::WindowHandle window) override {
    return Platform::getImeResultString(window);
  }
  void setImeCursorArea(Platform::WindowHandle window, const Platform::Rect& area) override {
    static_cast<void>(Platform::setImeCursorArea(window, area));
  }
  Platform::CursorHandle loadCursor(int32_t id, bool system) override {
    if (system) return Platform::loadSystemCursor(id);
    const std::vector<uint8_t> pixels = WindowMouseService::drawProgramCursor(id);
    return pixels.empty() ? nullptr : Platform::createCursor(pixels.data(), 32, 32, 16, 9);
  }
  void setCursor(Platform::CursorHandle cursor) override { Platform::setCursor(cursor); }
};

WindowMouseService::MouseCursor* const kSharedCursors[] = {
    &WindowMouseService::CursorHidden,
    &WindowMouseService::CursorArrow,
    &WindowMouseService::CursorSizeWE,
    &WindowMouseService::CursorSizeNS,
    &WindowMouseService::CursorSizeAll,
    &WindowMouseService::CursorHand,
    &WindowMouseService::CursorIBeam,
    &WindowMouseService::CursorNo,
    &WindowMouseService::CursorWait,
    &WindowMouseService::CursorAppStarting,
    &WindowMouseService::CursorSplitHorizontal,
    &WindowMouseService::CursorSplitVertical,
    &WindowMouseService::CursorColorPick,
    &WindowMouseService::CursorSystem32652,
    &WindowMouseService::CursorSystem32653,
    &WindowMouseService::CursorSystem32657,
    &WindowMouseService::CursorSystem32658,
};

bool contains(const MouseRect& r, int32_t x, int32_t y) {
  return r.left <= x && x < r.left + r.width && r.top <= y && y < r.top + r.height;
}

int32_t centreDistance(const MouseRect& r, int32_t x, int32_t y) {
  return std::abs(x - (r.left + r.width / 2)) + std::abs(y - (r.top + r.height / 2));
}

// Ends the dispatch's hold on the busy flag when the dispatch that set it ends, also by an exception.
class BusyScope {
 public:
  BusyScope() : owner_(!WindowMouseService::mouseDispatchBusy) {}
  ~BusyScope() {
    if (owner_) WindowMouseService::mouseDispatchBusy = false;
  }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  bool owner_;
};

const WindowMouseService::ExtraTest kRightButton = [](WindowMouse& m) { return m.wantsRightButton; };
const WindowMouseService::ExtraTest kMiddleButton = [](WindowMouse& m) { return m.wantsMiddleButton; };
const WindowMouseService::ExtraTest kContextMenu = [](WindowMouse& m) { return m.wantsContextMenu; };
const WindowMouseService::ExtraTest kDrop = [](WindowMouse& m) { return m.wantsDrop; };

}  // namespace

WindowMouseService::WindowMouseService() : system_(std::make_unique<DesktopMouseSystem>()) {
  Platform::setKeyBeforeInputMethod([this](uint32_t virtualKey, uint32_t modifiers) {
    return focusTarget && focusTarget->takesKeyBeforeInputMethod(virtualKey, modifiers);
  });
}

WindowMouseService::~WindowMouseService() {
  Platform::setKeyBeforeInputMethod(nullptr);
  for (WindowMouse* object : objects) object->service = nullptr;
}

void WindowMouseService::setSystem(std::unique_ptr<MouseSystem> system) {
  system_ = system ? std::move(system) : std::make_unique<DesktopMouseSystem>();
  for (MouseCursor* cursor : kSharedCursors) {
    cursor->handle = nullptr;
    cursor->loaded = false;
  }
  currentCursor = nullptr;
}

int32_t WindowMouseService::doubleClickTime() const {
  const Setting::SettingService* settings = Setting::SettingService::instance();
  return settings ? settings->doubleClickTime : 500;
}

void WindowMouseService::addMouse(WindowMouse* object) { objects.push_back(object); }

void WindowMouseService::removeMouse(WindowMouse* object) {
  auto it = std::find(objects.begin(), objects.end(), object);
  if (it != objects.end()) {
    *it = objects.back();
    objects.pop_back();
  }
  for (WindowMouse** role : {&focusTarget, &pressTarget, &hoverTarget, &dragOverTarget, &keyHoldTarget,
                             &colorPickTarget, &lastWheelTarget}) {
    if (*role == object) *role = nullptr;
  }
}

// ---- hit tests ----

WindowMouse* WindowMouseService::grant(WindowMouse* target) {
  if (!target || mouseDispatchBusy) return nullptr;
  mouseDispatchBusy = true;
  return target;
}

WindowMouse* WindowMouseService::hitTest(Platform::WindowHandle window, int32_t x, int32_t y) {
  return hitTestWith(window, x, y, nullptr);
}

WindowMouse* WindowMouseService::hitTestWith(Platform::WindowHandle window, int32_t x, int32_t y,
                                             const ExtraTest& extraTest) {
  if (pressTarget) return grant(pressTarget);
  WindowMouse* best = nullptr;
  for (WindowMouse* m : objects) {
    if (m->window != window || !m->visible || !m->area || !contains(*m->area, x, y)) continue;
    if (extraTest && !extraTest(*m)) continue;
    if (!best || m->priority > best->priority ||
        (m->priority == best->priority && centreDistance(*m->area, x, y) < centreDistance(*best->area, x, y))) {
      best = m;
    }
  }
  // A disabled object hides what lies under it.
  return best && best->enabled ? grant(best) : nullptr;
}

// ---- roles ----

void WindowMouseService::cancelPick() {
  if (!colorPickTarget) return;
  WindowMouse* picker = colorPickTarget;
  colorPickTarget = nullptr;
  requestedCursor = defaultCursor;
  picker->onColorPicked(nullptr);
}

void WindowMouseService::switchPress(WindowMouse* target) {
  if (target == pressTarget) return;
  WindowMouse* old = pressTarget;
  pressTarget = target;
  dragging = false;
  if (old && old->pressed) {
    old->pressed = false;
    old->onPressCancelled();
  }
}

void WindowMouseService::cancelPress() {
  if (!pressTarget) return;
  switchPress(nullptr);
  requestedCursor = defaultCursor;
  updateWindowCursor();
  system_->releaseCapture();
}

void WindowMouseService::takePress(WindowMouse* target) {
  releaseFocus(target);
  switchPress(target);
}

void WindowMouseService::endKeyHold() {
  WindowMouse* holder = keyHoldTarget;
  keyHoldTarget = nullptr;
  if (holder) holder->onKeyHoldEnd();
}

bool WindowMouseService::releaseFocus(WindowMouse* newTarget) {
  if (!focusTarget || focusTarget == newTarget) return false;
  WindowMouse* old = focusTarget;
  focusTarget = nullptr;
  if (old->focused) {
    old->focused = false;
    old->onFocusLost(newTarget);
  }
  if (imeState.associated) {
    imeState.associated = false;
    system_->setImeEnabled(imeState.window, false);
  }
  if (keyHoldTarget && keyHoldKey == kHoldWhileFocused) endKeyHold();
  requestedCursor = defaultCursor;
  updateWindowCursor();
  return true;
}

void WindowMouseService::setFocusTarget(WindowMouse* control, bool withIme) {
  releaseFocus(nullptr);
  focusTarget = control;
  control->focused = true;
  system_->setFocus(control->window);
  if (withIme) {
    if (!imeState.associated) {
      system_->setImeEnabled(control->window, true);
      imeState.associated = true;
      imeState.window = control->window;
    }
  } else if (imeState.associated) {
    imeState.associated = false;
    system_->setImeEnabled(imeState.window, false);
  }
}

void WindowMouseService::beginDrag(int32_t dx, int32_t dy, MouseCursor* cursor, bool bothAxes) {
  if (hooks.hideHoverTooltip) hooks.hideHoverTooltip(nullptr);
  if (pressTarget) {
    pressTarget->pressed = true;
    dragging = true;
    dragStarted = false;
    dragOffsetX = (pressTarget->area ? pressTarget->area->left : 0) + dx;
    dragOffsetY = (pressTarget->area ? pressTarget->area->top : 0) + dy;
  } else if (!dragging) {
    return;
  }
  requestedCursor = cursor;
  endlessBothAxes = bothAxes;
  if (cursor == &CursorHidden) savedCursorPos = system_->getCursorPos();
}

void WindowMouseService::beginColorPick(WindowMouse* picker) {
  if (colorPickTarget == picker) return;
  cancelPick();
  switchPress(nullptr);
  dragging = false;
  leaveHover();
  colorPickTarget = picker;
  requestedCursor = &CursorColorPick;
}

bool WindowMouseService::pickScreenColor() {
  if (!colorPickTarget) return false;
  WindowMouse* picker = colorPickTarget;
  colorPickTarget = nullptr;
  requestedCursor = defaultCursor;
  const int32_t x = pointX(lastMoveLParam), y = pointY(lastMoveLParam);
  uint8_t rgb[3] = {0, 0, 0};
  if (picker->area && !contains(*picker->area, x, y) && system_->readScreenPixel(system_->getCursorPos(), rgb)) {
    picker->onColorPicked(rgb);
  } else {
    picker->onColorPicked(nullptr);
  }
  return true;
}

void WindowMouseService::checkKeyHold() {
  if (!keyHoldTarget) return;
  const bool ended = keyHoldKey == kHoldWhileFocused ? focusTarget == nullptr : !system_->isKeyDown(keyHoldKey);
  if (ended) endKeyHold();
}

void WindowMouseService::leaveHover() {
  WindowMouse* hovered = hoverTarget;
  hoverTarget = nullptr;
  hoverReported = false;
  if (hovered && hooks.hideHoverTooltip) hooks.hideHoverTooltip(hovered);
  if (!hovered || !hovered->hovered) return;
  hovered->hovered = false;
  hovered->onMouseLeave();
  system_->trackMouseEvent(hovered->window, Platform::TrackCancel | Platform::TrackHover | Platform::TrackLeave);
}

void WindowMouseService::endDragOver() {
  if (!dragOverTarget) return;
  if (hooks.hideTooltip) hooks.hideTooltip();
  WindowMouse* target = dragOverTarget;
  dragOverTarget = nullptr;
  target->onDragLeave();
}

void WindowMouseService::notePress(Platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (hooks.hideTooltipWithNegativeTimeout) hooks.hideTooltipWithNegativeTimeout();
  if (hooks.hideHoverTooltip) hooks.hideHoverTooltip(nullptr);
  if (system_->getFocus() != window) system_->setFocus(window);
  const uint64_t now = system_->tickCount();
  if (message == lastButtonMessage && now - lastButtonTime < static_cast<uint64_t>(doubleClickTime()) &&
      lParam == lastButtonLParam) {
    doubleClick = true;
    return;
  }
  lastButtonMessage = message;
  lastButtonTime = now;
  lastButtonLParam = lParam;
  doubleClick = false;
  // The press lands where the pointer is now, also when no move reported it yet.
  if (lParam != lastMoveLParam) system_->sendMessage(window, Msg::MouseMove, wParam, lParam);
}

void WindowMouseService::updateWindowCursor() {
  if (requestedCursor == currentCursor) return;
  MouseCursor* cursor = requestedCursor;
  if (cursor && cursor->id != 0 && !cursor->loaded) {
    cursor->handle = system_->loadCursor(cursor->id, cursor->system);
    if (!cursor->handle) {
      throw System::makeLastErrorException("LoadCursor", "Window::WindowMouseService::MouseCursor::updateWindowCursor");
    }
    cursor->loaded = true;
  }
  currentCursor = cursor;
  system_->setCursor(cursor ? cursor->handle : nullptr);
}

// ---- messages ----

bool WindowMouseService::buttonUp(Platform::WindowHandle window, intptr_t lParam, const ExtraTest* test,
                                  void (WindowMouse::*handler)(int32_t, int32_t)) {
  const int32_t x = pointX(lParam), y = pointY(lParam);
  WindowMouse* t = test ? hitTestWith(window, x, y, *test) : hitTest(window, x, y);
  // Measured before the handler ends the press: a drag's release is handled here.
  const bool handled = t && t->pressed && dragStarted;
  if (t && t->pressed) (t->*handler)(x - t->area->left, y - t->area->top);
  system_->releaseCapture();
  return handled;
}

bool WindowMouseService::rightPress(Platform::WindowHandle window, intptr_t lParam) {
  const int32_t x = pointX(lParam), y = pointY(lParam);
  WindowMouse* t = hitTestWith(window, x, y, kRightButton);
  rightPressTookFocus = releaseFocus(t);
  switchPress(t);
  if (t && !t->pressed) t->onRightDown(x - t->area->left, y - t->area->top);
  return t && t->pressed;
}

bool WindowMouseService::mouseMove(Platform::WindowHandle window, uintptr_t, intptr_t lParam) {
  if (lParam != lastMoveLParam && hooks.hideTooltipWithNegativeTimeout) hooks.hideTooltipWithNegativeTimeout();
  const int32_t x = pointX(lParam), y = pointY(lParam);
  if (dragging && requestedCursor == &CursorHidden) {
    // Endless drag: the pointer is put back after every move, and only the horizontal motion
    // counts unless the drag asked for both axes.
    if (dragStarted) {
      const Platform::Point now = system_->getCursorPos();
      if (now.x != savedCursorPos.x || now.y != savedCursorPos.y) {
        dragOffsetX += savedCursorPos.x - now.x;
        if (endlessBothAxes) dragOffsetY += savedCursorPos.y - now.y;
        system_->setCursorPos(savedCursorPos);
        return true;
      }
    }
  } else {
    if (lParam == lastMoveLParam) return true;
    lastMoveLParam = lParam;
  }
  if (colorPickTarget) return true;
  if (dragging) {
    if (!dragStarted) {
      const int32_t dx = std::abs(x - pointX(lastButtonLParam));
      const int32_t dy = std::abs(y - pointY(lastButtonLParam));
      if (dx == 0 && dy == 0) return true;
      const Setting::SettingService* settings = Setting::SettingService::instance();
      const int32_t dragWidth = settings ? std::max(1, settings->dragWidth) : 4;
      const int32_t dragHeight = settings ? std::max(1, settings->dragHeight) : 4;
      if (dx < dragWidth && dy < dragHeight &&
          system_->tickCount() - lastButtonTime < static_cast<uint64_t>(doubleClickTime())) {
        return true;
      }
      dragStarted = true;
    }
    WindowMouse* t = hitTest(window, x, y);
    if (t && t->pressed) t->onDragMove(x - dragOffsetX, y - dragOffsetY);
    updateWindowCursor();
    return true;
  }
  requestedCursor = defaultCursor;
  WindowMouse* t = hitTest(window, x, y);
  if (t != hoverTarget) {
    leaveHover();
    if (t) {
      hoverTarget = t;
      t->hovered = true;
      t->onMouseEnter();
      system_->trackMouseEvent(t->window, Platform::TrackHover | Platform::TrackLeave);
    }
  } else if (t && hoverReported) {
    // A rest is reported once per request: moving on asks for the next rest on the same control.
    hoverReported = false;
    system_->trackMouseEvent(t->window, Platform::TrackHover | Platform::TrackLeave);
  }
  if (t) t->onMouseMove(x - t->area->left, y - t->area->top);
  updateWindowCursor();
  return true;
}

bool WindowMouseService::dropMessage(Platform::WindowHandle window, uint32_t message, DropRequest* request) {
  if (!request || request->files.empty()) return true;
  const Platform::Point p = system_->screenToClient(window, request->point);
  WindowMouse* t = hitTestWith(window, p.x, p.y, kDrop);
  if (message == DropTarget::Drop && hooks.hideTooltip) hooks.hideTooltip();
  if (t != dragOverTarget) {
    endDragOver();
    dragOverTarget = t;
  }
  if (!t) return true;
  const int32_t x = p.x - t->area->left, y = p.y - t->area->top;
  if (message == DropTarget::DragOver) {
    if (t->onDragOver(x, y, *request)) {
      request->accepted = true;
      if (system_->getForegroundWindow() != window) system_->setForegroundWindow(window);
    }
  } else if (t->onDrop(x, y, *request)) {
    request->accepted = true;
  }
  return true;
}

bool WindowMouseService::dispatchMessage(Platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                                         intptr_t lParam) {
  BusyScope busy;
  bool handled = false;
  const int32_t x = pointX(lParam), y = pointY(lParam);
  switch (message) {
    case Msg::Activate:
      if (Platform::loWord(wParam) == 0) {
        pickScreenColor();
      } else {
        checkKeyHold();
      }
      break;
    case Msg::KillFocus:
      releaseFocus(nullptr);
      handled = true;
      break;
    case Msg::ContextMenu: {
      cancelPick();
      const Platform::Point p = system_->screenToClient(window, {x, y});
      if (WindowMouse* t = hitTestWith(window, p.x, p.y, kContextMenu)) {
        t->onContextMenu(p.x - t->area->left, p.y - t->area->top);
      }
      handled = true;
      break;
    }
    case Msg::NcMouseMove:
    case Msg::MouseLeave:
      leaveHover();
      handled = true;
      break;
    case Msg::MouseMove: handled = mouseMove(window, wParam, lParam); break;
    case Msg::MouseHover:
      if (hoverTarget && !hoverTarget->pressed) {
        WindowMouse* resting = hoverTarget;
        hoverReported = true;
        if (hooks.restingOn) hooks.restingOn(resting);
        resting->onHover();
        if (hooks.restingOn) hooks.restingOn(nullptr);
      }
      handled = true;
      break;
    case Msg::LButtonDown: {
      if (pickScreenColor()) break;
      notePress(window, message, wParam, lParam);
      system_->setCapture(window);
      if (hooks.altLeftClickToRightClick && hooks.altLeftClickToRightClick() &&
          system_->isKeyDown(Platform::VirtualKey::Menu)) {
        handled = rightPress(window, lParam);
        break;
      }
      WindowMouse* t = hitTest(window, x, y);
      takePress(t);
      if (t && !t->pressed) t->onLeftDown(x - t->area->left, y - t->area->top);
      handled = t && t->pressed;
      break;
    }
    case Msg::LButtonUp: handled = buttonUp(window, lParam, nullptr, &WindowMouse::onLeftUp); break;
    case Msg::RButtonDown:
      cancelPick();
      notePress(window, message, wParam, lParam);
      system_->setCapture(window);
      handled = rightPress(window, lParam);
      break;
    case Msg::RButtonUp: {
      const bool tookFocus = rightPressTookFocus;
      const bool up = buttonUp(window, lParam, &kRightButton, &WindowMouse::onRightUp);
      handled = tookFocus || up;
      break;
    }
    case Msg::MButtonDown: {
      cancelPick();
      notePress(window, message, wParam, lParam);
      system_->setCapture(window);
      WindowMouse* t = hitTestWith(window, x, y, kMiddleButton);
      takePress(t);
      if (t && !t->pressed) t->onMiddleDown(x - t->area->left, y - t->area->top);
      handled = t && t->pressed;
      break;
    }
    case Msg::MButtonUp: handled = buttonUp(window, lParam, &kMiddleButton, &WindowMouse::onMiddleUp); break;
    case Msg::MouseWheel: {
      swallowSystemKeys = true;
      const uint64_t now = system_->tickCount();
      const Platform::Point p = system_->screenToClient(window, {x, y});
      const ExtraTest wheel = [this, now](WindowMouse& m) {
        return m.wantsWheel && m.acceptsWheel() &&
               (&m == lastWheelTarget || now - lastWheelTime > static_cast<uint64_t>(doubleClickTime()));
      };
      WindowMouse* t = hitTestWith(window, p.x, p.y, wheel);
      releaseFocus(t);
      if (t) {
        lastWheelTarget = t;
        lastWheelTime = now;
        t->onWheel(p.x - t->area->left, p.y - t->area->top, Platform::wheelDelta(wParam));
      }
      handled = true;
      break;
    }
    case Msg::CaptureChanged:
      requestedCursor = defaultCursor;
      switchPress(nullptr);
      dragging = false;
      handled = true;
      break;
    case Msg::KeyDown: {
      const auto key = static_cast<uint32_t>(wParam);
      // A key that repeats faster than it is handled: only the last of the queued presses counts.
      if (system_->isKeyDownQueued(window, key)) break;
      cancelPick();
      if (dragging && pressTarget) {
        if (key >= Platform::VirtualKey::Left && key <= Platform::VirtualKey::Down) dragStarted = true;
        if (pressTarget->onDragKey(key)) {
          dragStarted = true;
          handled = true;
          break;
        }
      }
      if (focusTarget) {
        handled = focusTarget->onKeyDown(key);
      } else {
        handled = hooks.dispatchKey && hooks.dispatchKey(key);
      }
      break;
    }
    case Msg::KeyUp:
      if (keyHoldTarget && static_cast<uint32_t>(wParam) == keyHoldKey) endKeyHold();
      break;
    case Msg::Char: handled = focusTarget && focusTarget->onChar(static_cast<wchar_t>(wParam)); break;
    case Msg::SysKeyDown: {
      const auto key = static_cast<uint32_t>(wParam);
      if (lParam & (intptr_t{1} << 30)) {
        handled = swallowSystemKeys;
        break;
      }
      if (system_->isKeyDownQueued(window, key)) break;
      cancelPick();
      if (focusTarget && focusTarget->onSysKeyDown(key)) {
        swallowSystemKeys = true;
        handled = true;
        break;
      }
      swallowSystemKeys = hooks.dispatchKey && hooks.dispatchKey(key);
      handled = swallowSystemKeys;
      break;
    }
    case Msg::SysKeyUp:
    case Msg::SysChar: handled = swallowSystemKeys; break;
    case Msg::ImeStartComposition:
      if ((!focusTarget || !focusTarget->onImeStart(imeState)) && imeState.associated) {
        imeState.associated = false;
        system_->setImeEnabled(imeState.window, false);
      }
      break;
    case Msg::ImeComposition:
      if ((lParam & Platform::ImeResultString) && focusTarget && imeState.associated) {
        const std::wstring text = system_->getImeResultString(focusTarget->window);
        if (!text.empty()) focusTarget->onImeText(text);
      }
      break;
    case Msg::ImeChar: handled = true; break;
    case DropTarget::DragOver:
    case DropTarget::Drop: handled = dropMessage(window, message, reinterpret_cast<DropRequest*>(lParam)); break;
    case DropTarget::DragLeave:
      endDragOver();
      handled = true;
      break;
    default: return false;
  }
  updateWindowCursor();
  return handled;
}

}  // namespace Window
