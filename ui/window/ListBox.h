#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/window/WindowTypes.h"

namespace Window {

class WindowControl;

// The one drop-down list of the program's own controls (the choices of a selection item, the
// media explorer's bookmarks): filled by the control that opens it, each entry with the command
// that applies it. While open it takes the pointer and the keyboard: hovering picks an entry, a
// click applies it and closes the list (Ctrl+click applies and keeps it open), the wheel scrolls
// two rows, Esc, a press outside or a lost grab closes it. Made on first use and kept until the
// window service goes.
// UI thread only.
class ListBox {
 public:
  static constexpr int32_t kMinimumHeight = 256;
  // The border and the room inside it, both sides together.
  static constexpr int32_t kFrame = 4;
  static constexpr int32_t kScrollBarWidth = 14;
  static constexpr int32_t kWheelRows = 2;

  // Makes the list on first use; then closes it and leaves it empty with no selected index.
  static void initialize();
  // Appends an entry (the text as given: callers translate) and answers its index.
  static int32_t addString(const std::wstring& text);
  // What choosing the entry runs; an index keeps the first command given for it.
  static void setCommand(int32_t index, std::function<void()> command);
  // The entry shown as current when the list opens.
  static void setSelectedIndex(int32_t index);
  static int32_t selectedIndex();

  // Opens the list below (x, y + anchorHeight) of the window's client area, or above (x, y) when
  // it would pass the screen's bottom; nothing when it is open already.
  static void show(Platform::WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t anchorHeight,
                   WindowControl* owner);
  static void close();
  // Runs the command of the current entry while the list is open.
  static void invokeSelection();
  // Moves the current entry by delta (to the first one when there is none), then runs it.
  static void moveSelection(int32_t delta);
  // Gives the keyboard focus back to the window that opened the list when the list has it.
  static void restoreFocus();
  // Destroys the window (the main window that owns it is going).
  static void release();

  static bool isOpen();
  // The control that opened the list last.
  static WindowControl* owner();
  static int32_t count();
  // The entry under the pointer or chosen by the keys; -1 when none.
  static int32_t currentIndex();
  static int32_t topIndex();
  static int32_t itemHeight();
  // Null before the first use.
  static Platform::WindowHandle window();

  // The outer height: the entries up to a quarter of the main window's height (at least 256
  // pixels), then the frame.
  static int32_t listHeight(int32_t mainWindowHeight, int32_t count, int32_t itemHeight);
  // Below the anchor, or above the point when below would pass the screen's bottom.
  static int32_t listTop(int32_t screenY, int32_t anchorHeight, int32_t height, int32_t screenBottom);
};

}  // namespace Window
