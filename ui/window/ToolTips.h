#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/window/WindowTypes.h"
#include "ui/window/OneShotTimer.h"

namespace Window {

class WindowMouse;

// The one hint window of the program: a short text at a point of the screen, shown by many
// controls and windows, made on first use and kept until the window service goes. It takes no
// input. A timeout hides it after a while (positive), at the next pointer move or press anywhere
// in the program (negative), or never (0: until it is replaced or hidden).
// UI thread only.
class ToolTips {
 public:
  // The text keeps at most this many characters.
  static constexpr size_t kTextLimit = 1023;
  static constexpr int32_t kBelowWindowTimeout = 3000;

  // The text goes through the "Message" table while a language is loaded. Shown again with the
  // same text it only moves. It moves left as far as it passes the screen's right edge.
  static void show(Platform::Point screen, const std::wstring& text, int32_t timeoutMs);
  // Below the pointer by the height of the cursor.
  static void showAtCursor(const std::wstring& text, int32_t timeoutMs);
  // The translated label, a blank and the text, one pixel below the window's bottom-left corner,
  // for three seconds.
  static void showBelowWindow(Platform::WindowHandle window, const std::wstring& label, const std::wstring& text);
  static void hide();
  // The hint a control showed on a rest of the pointer belongs to that control: it goes when the
  // pointer leaves the control or the item under the pointer changes, and at a press, a drag or
  // the start of playback. The mouse service names the control while it reports the rest (null
  // after it).
  static void setResting(const WindowMouse* owner);
  // The control whose rest showed the hint now shown; null for any other hint.
  static const WindowMouse* hoverOwner();
  static void hideHoverOf(const WindowMouse* owner);
  static void hideHover() { hideHoverOf(hoverOwner()); }
  // A hover hint of the owner takes the new text where it stands; an empty text hides it.
  static void refreshHoverOf(const WindowMouse* owner, const std::wstring& text);
  // Hides a hint shown with a negative timeout: the mouse service calls it on every move and press.
  static void hideOnMove();
  // Destroys the window (the main window that owns it is going).
  static void release();

  static bool isShown();
  // The text last set (translated and cut), also while hidden.
  static const std::wstring& text();
  // The timeout in force: the last one given, 0 when none.
  static int32_t storedTimeout();
  // Null before the first hint.
  static Platform::WindowHandle window();
  // How often the text changed; a hint shown again with its text does not count.
  static uint64_t textUpdates();
  // What hides it after a positive timeout; null puts the program's own timer back.
  static void setTimer(std::unique_ptr<OneShotTimer> timer);
};

}  // namespace Window
