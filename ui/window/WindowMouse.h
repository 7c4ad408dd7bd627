#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/WindowTypes.h"

namespace Window {

class WindowMouseService;

// A rectangle in the client coordinates of a window.
struct MouseRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// Files dragged over a window: plain local paths, the pointer in screen coordinates, and whether
// the object under the pointer accepts them.
struct DropRequest {
  std::vector<std::wstring> files;
  Platform::Point point;
  bool accepted = false;
};

// The composition font the focused text control gives the input method.
struct ImeFont {
  int32_t height = 0;
  std::wstring faceName;
};

// The input method as the focused control set it up.
struct ImeState {
  bool associated = false;
  Platform::WindowHandle window = nullptr;
  ImeFont compositionFont;
};

// Everything on screen that takes the mouse or the keyboard: a window client or a control drawn
// in one. The mouse service finds the object under the pointer and calls these operations with
// the point in the object's own coordinates (the client point minus the area's corner). Objects
// register themselves with the mouse service when built and leave it when destroyed.
// UI thread only.
class WindowMouse {
 public:
  // area: owned by the derived object and kept current by it. priority: larger wins the hit test.
  WindowMouse(Platform::WindowHandle window, const MouseRect* area, int32_t priority);
  virtual ~WindowMouse();
  WindowMouse(const WindowMouse&) = delete;
  WindowMouse& operator=(const WindowMouse&) = delete;

  virtual void onMouseMove(int32_t /*x*/, int32_t /*y*/) {}
  // The point here is the client point minus the drag offset (see WindowMouseService::beginDrag).
  virtual void onDragMove(int32_t /*x*/, int32_t /*y*/) {}
  virtual void onDragInterrupted() {}
  virtual bool onDragKey(uint32_t /*virtualKey*/) { return false; }
  virtual void onKeyHoldEnd() {}
  virtual void onLeftDown(int32_t /*x*/, int32_t /*y*/) {}
  virtual void onLeftUp(int32_t /*x*/, int32_t /*y*/) {}
  virtual void onRightDown(int32_t /*x*/, int32_t /*y*/) {}
  virtual void onRightUp(int32_t /*x*/, int32_t /*y*/) {}
  virtual void onMiddleDown(int32_t /*x*/, int32_t /*y*/) {}
  virtual void onMiddleUp(int32_t /*x*/, int32_t /*y*/) {}
  virtual void onMouseEnter() {}
  virtual void onMouseLeave() {}
  virtual void onPressCancelled() {}
  // delta: 120 a notch.
  virtual void onWheel(int32_t /*x*/, int32_t /*y*/, int32_t /*delta*/) {}
  virtual bool acceptsWheel() { return true; }
  virtual bool onKeyDown(uint32_t /*virtualKey*/) { return false; }
  // A key pressed with Alt held (offered to the focused object before the shortcuts).
  virtual bool onSysKeyDown(uint32_t /*virtualKey*/) { return false; }
  virtual bool onChar(wchar_t /*character*/) { return false; }
  // Asked while this object holds the keyboard focus: true makes the key chord (Platform
  // KeyTranslation modifiers) skip the input method, so that it arrives as a key press.
  virtual bool takesKeyBeforeInputMethod(uint32_t /*virtualKey*/, uint32_t /*modifiers*/) { return false; }
  // The input method's result; by default one onChar per character.
  virtual void onImeText(const std::wstring& text);
  virtual void onFocusLost(WindowMouse* /*newTarget*/) {}
  virtual void onContextMenu(int32_t /*x*/, int32_t /*y*/) {}
  virtual bool onImeStart(ImeState& /*state*/) { return false; }
  virtual bool onDragOver(int32_t /*x*/, int32_t /*y*/, DropRequest& /*request*/) { return false; }
  virtual bool onDrop(int32_t /*x*/, int32_t /*y*/, DropRequest& /*request*/) { return false; }
  virtual void onDragLeave() {}
  // rgb: red, green, blue; null when the pick was cancelled.
  virtual void onColorPicked(const uint8_t* /*rgb*/) {}
  virtual void onHover() {}

  // Starts picking a screen colour for this object: the next left press (or leaving the
  // program) picks the pixel under the pointer.
  void beginColorPick();

  WindowMouseService* service;
  bool pressed = false;
  bool hovered = false;
  bool focused = false;
  bool enabled = true;
  bool visible = true;
  bool wantsContextMenu = false;
  bool wantsRightButton = false;
  bool wantsMiddleButton = false;
  bool wantsWheel = false;
  bool wantsDrop = false;
  const MouseRect* area;
  int32_t priority;
  Platform::WindowHandle window;
};

}  // namespace Window
