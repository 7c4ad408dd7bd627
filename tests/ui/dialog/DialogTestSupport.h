#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/Timer.h"
#include "platform/window/SyntheticInput.h"
#include "platform/window/Window.h"
#include "ui/dialog/DialogItems.h"
#include "ui/dialog/DialogTemplate.h"
#include "ui/window/ListBox.h"
#include "ui/window/ToolTips.h"
#include "ui/window/WindowControl.h"

// Driving the program's dialogs by XTest from inside their own loop.
namespace DialogTest {

namespace Input = Platform::SyntheticInput;

constexpr uint32_t kShift = 0xffe1, kEnd = 0xff57, kHome = 0xff50, kBack = 0xff08, kReturn = 0xff0d, kEscape = 0xff1b;

inline void tap(uint32_t keysym) {
  Input::key(keysym, true);
  Input::key(keysym, false);
}

// Digits, lower-case letters, the point, the comma and the minus sign on the layout the X server
// starts with (their keysyms are their ASCII codes).
inline void type(const std::string& text) {
  for (char c : text) tap(static_cast<unsigned char>(c));
}

inline void click(const Window::WindowControl& c) {
  const Window::MouseRect& r = c.controlRect;
  const Platform::Point p = Platform::clientToScreen(c.window, {r.left + r.width / 2, r.top + r.height / 2});
  Input::movePointer(p.x, p.y);
  Input::button(1, true);
  Input::button(1, false);
}

// The field's whole text replaced by typing (an empty text clears it).
inline void replace(const Window::WindowControl& field, const std::string& text) {
  click(field);
  tap(kEnd);
  Input::key(kShift, true);
  tap(kHome);
  Input::key(kShift, false);
  if (text.empty()) {
    tap(kBack);
  } else {
    type(text);
  }
}

inline Dialog::DialogTemplate& current() { return *Dialog::DialogTemplate::current(); }
template <class T>
T& item(size_t index) {
  return dynamic_cast<T&>(*current().items.at(index));
}

// Runs what opens a dialog while the steps drive it, one step a 40-ms tick once the previous one
// answered true. False when they did not all run within twenty seconds (the dialog is then
// cancelled, after onTimeout).
inline bool drive(const std::function<void()>& open, std::vector<std::function<bool()>> steps,
                  const std::function<void()>& onTimeout = {}, size_t* reached = nullptr) {
  size_t next = 0;
  int ticks = 0;
  bool timedOut = false;
  System::Timer tick;
  tick.set(40, [&] {
    if (!Dialog::DialogTemplate::current()) return;
    if (next < steps.size() && steps[next]()) ++next;
    if (++ticks > 500) {
      if (onTimeout) onTimeout();
      timedOut = true;
      current().end(false);
    }
  });
  open();
  tick.clear();
  if (reached) *reached = next;
  return next == steps.size() && !timedOut;
}

// A step that waits a few ticks for the window to show and settle.
inline std::function<bool()> settle() {
  return [n = 0]() mutable { return ++n > 8; };
}
// A step that acts once.
inline std::function<bool()> act(std::function<void()> action) {
  return [action = std::move(action)] {
    action();
    return true;
  };
}

// A step that clicks entry index of the open list of the list item at item.
inline std::function<bool()> pickFromList(size_t item, int32_t index) {
  return [item, index, opened = false]() mutable {
    if (!opened) {
      click(*DialogTest::item<Dialog::DialogItemListBox>(item).hwnd);
      opened = true;
      return false;
    }
    if (!Window::ListBox::isOpen()) return false;
    const Platform::Rect r = Platform::getWindowRect(Window::ListBox::window());
    const int32_t h = Window::ListBox::itemHeight();
    Input::movePointer(r.left + 20, r.top + 2 + index * h + h / 2);
    Input::button(1, true);
    Input::button(1, false);
    return true;
  };
}
// A step that waits for the list item at item to show its entry index.
inline std::function<bool()> shows(size_t item, int32_t index) {
  return [item, index] { return DialogTest::item<Dialog::DialogItemListBox>(item).shown == index; };
}
// OK, or Enter on a page of one field, which has no OK button.
inline std::function<bool()> pressOk() {
  return act([] {
    if (current().okButton()) {
      click(*current().okButton());
    } else {
      tap(kReturn);
    }
  });
}
// A step that waits for the tooltip to show the text (a drive that never sees it fails).
inline std::function<bool()> tooltipSays(std::wstring text) {
  return [text = std::move(text)] { return Window::ToolTips::isShown() && Window::ToolTips::text() == text; };
}

}  // namespace DialogTest
