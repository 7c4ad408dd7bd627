#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Singleton.h"
#include "platform/window/Cursor.h"
#include "platform/window/WindowTypes.h"
#include "ui/window/WindowMouse.h"

namespace Window {

// What the mouse service asks of the desktop. The service uses the real desktop unless a test
// gives it a stand-in.
class MouseSystem {
 public:
  virtual ~MouseSystem() = default;
  virtual uint64_t tickCount() = 0;  // milliseconds, steady
  virtual Platform::WindowHandle getFocus() = 0;
  virtual void setFocus(Platform::WindowHandle window) = 0;
  virtual void setCapture(Platform::WindowHandle window) = 0;
  virtual void releaseCapture() = 0;
  // Dispatches a message to a window's procedure.
  virtual void sendMessage(Platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
  virtual void trackMouseEvent(Platform::WindowHandle window, uint32_t flags) = 0;
  virtual Platform::Point getCursorPos() = 0;
  virtual void setCursorPos(Platform::Point screen) = 0;
  virtual bool readScreenPixel(Platform::Point screen, uint8_t rgb[3]) = 0;
  virtual Platform::Point screenToClient(Platform::WindowHandle window, Platform::Point screen) = 0;
  virtual bool isKeyDown(uint32_t virtualKey) = 0;
  virtual bool isKeyDownQueued(Platform::WindowHandle window, uint32_t virtualKey) = 0;
  virtual Platform::WindowHandle getForegroundWindow() = 0;
  virtual void setForegroundWindow(Platform::WindowHandle window) = 0;
  virtual void setImeEnabled(Platform::WindowHandle window, bool enabled) = 0;
  virtual std::wstring getImeResultString(Platform::WindowHandle window) = 0;
  // Where the input method shows its composition: the caret's rectangle in client coordinates.
  virtual void setImeCursorArea(Platform::WindowHandle window, const Platform::Rect& area) = 0;
  // A desktop cursor by number, or one of the program's own (system false); null when it cannot be
  // loaded.
  virtual Platform::CursorHandle loadCursor(int32_t id, bool system) = 0;
  // Null shows no cursor.
  virtual void setCursor(Platform::CursorHandle cursor) = 0;
};

// Turns the messages of every window into the operations of the WindowMouse objects: the object
// under the pointer, the press (capture), drags with their threshold and the endless drag, double
// clicks, hover, the wheel, the keyboard focus and key holds, files dragged from other programs,
// picking a screen colour, and the mouse cursor.
// Built at start-up before the window service and destroyed after it. UI thread only.
class WindowMouseService {
 public:
  // A shared cursor: a desktop cursor by number or one of the program's own pictures, loaded on
  // first use. The hidden cursor (id 0) shows none.
  struct MouseCursor {
    int32_t id;
    bool system;
    Platform::CursorHandle handle = nullptr;
    bool loaded = false;
  };

  static MouseCursor CursorHidden, CursorArrow, CursorSizeWE, CursorSizeNS, CursorSizeAll, CursorHand, CursorIBeam,
      CursorNo, CursorWait, CursorAppStarting, CursorSplitHorizontal, CursorSplitVertical, CursorColorPick,
      CursorSystem32652, CursorSystem32653, CursorSystem32657, CursorSystem32658;

  // The program's own cursor pictures (129, 130, 143): 32 x 32 premultiplied B8G8R8A8 pixels.
  static std::vector<uint8_t> drawProgramCursor(int32_t id);

  // What other subsystems fill in while they exist.
  struct Hooks {
    // The shortcut manager: runs the shortcut of a key; true when one ran.
    std::function<bool(uint32_t virtualKey)> dispatchKey;
    // The tooltip: hides it when it was shown with a negative timeout, or whenever it is shown.
    std::function<void()> hideTooltipWithNegativeTimeout;
    std::function<void()> hideTooltip;
    // The hint shown on a rest: the control reporting the rest while it does (null after), and
    // hiding the hint of a control (null: whichever control showed it).
    std::function<void(const WindowMouse*)> restingOn;
    std::function<void(const WindowMouse*)> hideHoverTooltip;
    // The edit service's "AltLeftClickToRightClick" is not 0.
    std::function<bool()> altLeftClickToRightClick;
  };

  WindowMouseService();
  ~WindowMouseService();
  WindowMouseService(const WindowMouseService&) = delete;
  WindowMouseService& operator=(const WindowMouseService&) = delete;

  static WindowMouseService* instance() { return System::Singleton<WindowMouseService>::instance(); }
  // Throws when the service does not exist.
  static WindowMouseService& get() { return System::Singleton<WindowMouseService>::get(); }

  // A stand-in desktop (tests); null restores the real one. The shared cursors are loaded again
  // from the new one.
  void setSystem(std::unique_ptr<MouseSystem> system);
  MouseSystem& system() { return *system_; }

  // Handles one message of a window; true means handled (the window procedure answers 0).
  bool dispatchMessage(Platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

  using ExtraTest = std::function<bool(WindowMouse&)>;
  WindowMouse* hitTest(Platform::WindowHandle window, int32_t x, int32_t y);
  WindowMouse* hitTestWith(Platform::WindowHandle window, int32_t x, int32_t y, const ExtraTest& extraTest);

  void addMouse(WindowMouse* object);
  void removeMouse(WindowMouse* object);

  // From a down handler: the press becomes a drag; moves report the client point minus
  // (area corner + dx, dy). With CursorHidden the pointer stays where it is (endless drag), and
  // only its horizontal motion counts unless bothAxes is set.
  void beginDrag(int32_t dx, int32_t dy, MouseCursor* cursor, bool bothAxes = false);
  void beginColorPick(WindowMouse* picker);
  bool pickScreenColor();
  // Ends the press in progress, as a lost capture does: after a modal window the press that was
  // held when it opened has had its release taken by that window or dropped by the disabled ones.
  void cancelPress();
  // Takes the keyboard focus from its holder; false when there is none or it is newTarget.
  bool releaseFocus(WindowMouse* newTarget);
  // Gives a control the keyboard focus (withIme: it takes typed text through the input method).
  void setFocusTarget(WindowMouse* control, bool withIme);
  void checkKeyHold();
  void leaveHover();
  void endDragOver();
  void notePress(Platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
  // Shows the requested cursor when it is not the one shown.
  void updateWindowCursor();

  Hooks hooks;

  Platform::WindowHandle mainWindow = nullptr;
  MouseCursor* defaultCursor = &CursorArrow;
  MouseCursor* requestedCursor = &CursorArrow;
  MouseCursor* currentCursor = nullptr;
  std::vector<WindowMouse*> objects;
  ImeState imeState;

  WindowMouse* focusTarget = nullptr;
  WindowMouse* pressTarget = nullptr;
  WindowMouse* hoverTarget = nullptr;
  // The hover target's rest was reported: the next move asks for the next one.
  bool hoverReported = false;
  WindowMouse* dragOverTarget = nullptr;
  WindowMouse* keyHoldTarget = nullptr;
  WindowMouse* colorPickTarget = nullptr;
  // A virtual key, or kHoldWhileFocused: the hold lasts while the focus stays.
  uint32_t keyHoldKey = 0;
  static constexpr uint32_t kHoldWhileFocused = 0x10000;

  bool dragging = false;
  int32_t dragOffsetX = 0;
  int32_t dragOffsetY = 0;
  bool dragStarted = false;
  Platform::Point savedCursorPos;
  bool endlessBothAxes = false;

  uint32_t lastButtonMessage = 0;
  uint64_t lastButtonTime = 0;
  intptr_t lastButtonLParam = 0;
  intptr_t lastMoveLParam = 0;
  uint64_t lastWheelTime = 0;
  WindowMouse* lastWheelTarget = nullptr;
  bool doubleClick = false;
  bool rightPressTookFocus = false;
  bool swallowSystemKeys = false;

  // Set while one message's dispatch has handed out a target; every hit test then finds nothing,
  // so a handler that runs a nested loop (a menu, a dialog) gets no nested mouse calls.
  static bool mouseDispatchBusy;

 private:
  WindowMouse* grant(WindowMouse* target);
  void cancelPick();
  // Hands the press to target (or none); a former holder still pressed hears that its press ended.
  void switchPress(WindowMouse* target);
  void takePress(WindowMouse* target);
  void endKeyHold();
  bool rightPress(Platform::WindowHandle window, intptr_t lParam);
  bool buttonUp(Platform::WindowHandle window, intptr_t lParam, const ExtraTest* test,
                void (WindowMouse::*handler)(int32_t, int32_t));
  bool mouseMove(Platform::WindowHandle window, uintptr_t wParam, intptr_t lParam);
  bool dropMessage(Platform::WindowHandle window, uint32_t message, DropRequest* request);
  int32_t doubleClickTime() const;

  std::unique_ptr<MouseSystem> system_;
};

}  // namespace Window
