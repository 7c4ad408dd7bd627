#pragma once

#include <cstdint>

// The records that the windows of this layer hand to their window procedures: a message number
// with two parameters, packed the way the desktop message protocol of old packed them, so that the
// program's handlers can read points, key codes and flags from one place whatever the toolkit.
namespace Platform {

class TopLevelWindow;
// A window of the layer. The layer owns it; a handle stays valid until destroyWindow.
using WindowHandle = TopLevelWindow*;

// Receives every message of the windows of one window class. The result goes back to the sender.
using WindowProc = intptr_t (*)(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

namespace Message {
enum : uint32_t {
  Create = 0x0001,  // lParam: the CreateParams
  Destroy = 0x0002,
  Size = 0x0005,      // wParam: SizeRestored/SizeMinimized/SizeMaximized; lParam: client width, height
  Activate = 0x0006,  // wParam low word: 1 activated, 0 deactivated
  SetFocus = 0x0007,
  KillFocus = 0x0008,
  Paint = 0x000F,
  Close = 0x0010,
  Quit = 0x0012,
  GetMinMaxInfo = 0x0024,     // lParam: MinMaxInfo*
  WindowPosChanged = 0x0047,  // lParam: WindowPos*
  ContextMenu = 0x007B,       // lParam: screen point, or (-1, -1) from the keyboard
  NcMouseMove = 0x00A0,
  KeyDown = 0x0100,  // wParam: virtual key; lParam: repeat count 1, scan code, bit 29 Alt, bit 30 was down
  KeyUp = 0x0101,
  Char = 0x0102,  // wParam: one wide character
  DeadChar = 0x0103,
  SysKeyDown = 0x0104,
  SysKeyUp = 0x0105,
  SysChar = 0x0106,
  SysDeadChar = 0x0107,
  ImeStartComposition = 0x010D,
  ImeEndComposition = 0x010E,
  ImeComposition = 0x010F,  // lParam: ImeResultString and/or ImeCompositionString
  Command = 0x0111,         // wParam low word: menu command id; lParam 0 from a menu
  SysCommand = 0x0112,
  InitMenuPopup = 0x0117,  // wParam: the menu opening (Menu*)
  MouseMove = 0x0200,      // wParam: MouseKey flags; lParam: client point
  LButtonDown = 0x0201,
  LButtonUp = 0x0202,
  RButtonDown = 0x0204,
  RButtonUp = 0x0205,
  MButtonDown = 0x0207,
  MButtonUp = 0x0208,
  MouseWheel = 0x020A,  // wParam high word: signed delta, 120 a notch; lParam: screen point
  MouseHWheel = 0x020E,
  CaptureChanged = 0x0215,  // lParam: the window taking the capture, or 0
  ImeChar = 0x0286,
  MouseHover = 0x02A1,  // lParam: client point
  MouseLeave = 0x02A3,
  User = 0x0400,
};
}  // namespace Message

enum SizeType : uintptr_t { SizeRestored = 0, SizeMinimized = 1, SizeMaximized = 2 };

// Buttons and modifier keys held during a mouse message (its wParam).
namespace MouseKey {
enum : uintptr_t { Left = 0x0001, Right = 0x0002, Shift = 0x0004, Control = 0x0008, Middle = 0x0010 };
}

// What ImeComposition carries in lParam.
constexpr intptr_t ImeCompositionString = 0x0008;
constexpr intptr_t ImeResultString = 0x0800;

// Virtual key codes of the key messages.
namespace VirtualKey {
enum : uint32_t {
  Back = 0x08,
  Tab = 0x09,
  Clear = 0x0C,
  Return = 0x0D,
  Shift = 0x10,
  Control = 0x11,
  Menu = 0x12,
  Pause = 0x13,
  Capital = 0x14,
  Kana = 0x15,
  Kanji = 0x19,
  Escape = 0x1B,
  Convert = 0x1C,
  NonConvert = 0x1D,
  Space = 0x20,
  Prior = 0x21,
  Next = 0x22,
  End = 0x23,
  Home = 0x24,
  Left = 0x25,
  Up = 0x26,
  Right = 0x27,
  Down = 0x28,
  Select = 0x29,
  Print = 0x2A,
  Snapshot = 0x2C,
  Insert = 0x2D,
  Delete = 0x2E,
  Help = 0x2F,
  Digit0 = 0x30,
  LetterA = 0x41,
  LeftWin = 0x5B,
  RightWin = 0x5C,
  Apps = 0x5D,
  Numpad0 = 0x60,
  Multiply = 0x6A,
  Add = 0x6B,
  Separator = 0x6C,
  Subtract = 0x6D,
  Decimal = 0x6E,
  Divide = 0x6F,
  F1 = 0x70,
  F10 = 0x79,
  F24 = 0x87,
  NumLock = 0x90,
  Scroll = 0x91,
  Oem1 = 0xBA,
  OemPlus = 0xBB,
  OemComma = 0xBC,
  OemMinus = 0xBD,
  OemPeriod = 0xBE,
  Oem2 = 0xBF,
  Oem3 = 0xC0,
  Oem4 = 0xDB,
  Oem5 = 0xDC,
  Oem6 = 0xDD,
  Oem7 = 0xDE,
  Oem102 = 0xE2,
  ProcessKey = 0xE5,
};
}

struct Point {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const Point&) const = default;
};

struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
  bool operator==(const Rect&) const = default;
};

struct CreateParams {
  const char* className;
  int32_t x, y, width, height;
  WindowHandle owner;
};

// Filled in by the handler of GetMinMaxInfo; the layer keeps the window at least this large.
struct MinMaxInfo {
  Point minTrackSize;
};

// What WindowPosChanged reports: the window's position and outer size on the screen.
struct WindowPos {
  enum Flags : uint32_t { NoSize = 0x0001, NoMove = 0x0002 };
  int32_t x = 0, y = 0, width = 0, height = 0;
  uint32_t flags = 0;
};

constexpr intptr_t makeLParam(int32_t low, int32_t high) {
  return static_cast<intptr_t>(
      static_cast<uint32_t>((static_cast<uint32_t>(low) & 0xFFFFu) | ((static_cast<uint32_t>(high) & 0xFFFFu) << 16)));
}
constexpr uint32_t loWord(uintptr_t v) { return static_cast<uint32_t>(v & 0xFFFFu); }
constexpr uint32_t hiWord(uintptr_t v) { return static_cast<uint32_t>((v >> 16) & 0xFFFFu); }
// The signed coordinates of a point parameter.
constexpr int32_t pointX(intptr_t lParam) { return static_cast<int16_t>(loWord(static_cast<uintptr_t>(lParam))); }
constexpr int32_t pointY(intptr_t lParam) { return static_cast<int16_t>(hiWord(static_cast<uintptr_t>(lParam))); }
// The signed wheel amount of a wheel message's wParam.
constexpr int32_t wheelDelta(uintptr_t wParam) { return static_cast<int16_t>(hiWord(wParam)); }

}  // namespace Platform
