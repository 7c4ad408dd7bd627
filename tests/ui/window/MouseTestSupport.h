/*
 * Lets tests drive the mouse service without a real desktop. One class stands for an on-screen
 * object and logs what the service delivers to it; the other answers the service's questions about
 * time, keys, focus and capture. A test sets the fake's fields, sends messages through the service
 * and then compares the log or the fake's recorded values. Capture changes and sent messages go
 * straight back into dispatchMessage, so the service is re-entered before such a call returns. Log
 * and service are held by reference and must outlive the objects using them.
 */
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ui/window/WindowMouseService.h"

namespace MouseTest {

using Log = std::vector<std::string>;

inline std::string point(int32_t x, int32_t y) { return std::to_string(x) + "," + std::to_string(y); }

// An on-screen object that writes each call it gets into the log ("A down 5,5"). By default a
// down press takes the press and a button release ends it.
class Probe : public Window::WindowMouse {
 public:
  // The base is constructed before rect_, so it gets a valid address whose rectangle has no value
  // yet; the base constructor must not read through it.
  Probe(std::string name, Log& log, Window::MouseRect rect, int32_t priority, Platform::WindowHandle window)
      : WindowMouse(window, &rect_, priority), name(std::move(name)), log(log), rect_(rect) {}

  void onMouseMove(int32_t x, int32_t y) override {
    write("move " + point(x, y));
    // Imitates an object that asks for its own cursor while the pointer moves over it; with null
    // the service's request is left alone.
    if (moveCursor) service->requestedCursor = moveCursor;
  }
  void onDragMove(int32_t x, int32_t y) override { write("drag " + point(x, y)); }
  void onLeftDown(int32_t x, int32_t y) override { down("down", x, y); }
  void onLeftUp(int32_t x, int32_t y) override { up("up", x, y); }
  void onRightDown(int32_t x, int32_t y) override { down("rdown", x, y); }
  void onRightUp(int32_t x, int32_t y) override { up("rup", x, y); }
  void onMiddleDown(int32_t x, int32_t y) override { down("mdown", x, y); }
  void onMiddleUp(int32_t x, int32_t y) override { up("mup", x, y); }
  void onMouseEnter() override { write("enter"); }
  void onMouseLeave() override { write("leave"); }
  void onPressCancelled() override { write("cancelled"); }
  void onDragInterrupted() override { write("drag interrupted"); }
  void onWheel(int32_t x, int32_t y, int32_t delta) override {
    write("wheel " + point(x, y) + " " + std::to_string(delta));
  }
  // Answers true whatever the key, after logging its number.
  bool onKeyDown(uint32_t key) override {
    write("key " + std::to_string(key));
    return true;
  }
  bool onChar(wchar_t c) override {
    write("char " + std::to_string(static_cast<uint32_t>(c)));
    return true;
  }
  // The cast assumes that the object gaining the focus is a Probe too, so don't mix in other
  // WindowMouse types where focus moves. Null logs no receiver.
  void onFocusLost(Window::WindowMouse* to) override {
    write(std::string("focus lost") + (to ? " to " + static_cast<Probe*>(to)->name : ""));
  }
  void onContextMenu(int32_t x, int32_t y) override { write("menu " + point(x, y)); }
  // Logs the number of files and not their names; acceptDrop decides the answer here and in
  // onDrop.
  bool onDragOver(int32_t x, int32_t y, Window::DropRequest& r) override {
    write("over " + point(x, y) + " " + std::to_string(r.files.size()));
    return acceptDrop;
  }
  bool onDrop(int32_t x, int32_t y, Window::DropRequest& r) override {
    write("drop " + point(x, y) + " " + std::to_string(r.files.size()));
    return acceptDrop;
  }
  void onDragLeave() override { write("drag leave"); }
  void onKeyHoldEnd() override { write("hold end"); }
  // A null colour means that the pick was cancelled.
  void onColorPicked(const uint8_t* rgb) override {
    write(rgb ? "picked " + std::to_string(rgb[0]) + "," + std::to_string(rgb[1]) + "," + std::to_string(rgb[2])
              : "pick cancelled");
  }
  void onHover() override { write("hover"); }

  std::string name;
  // Probes may share one log, which then shows the order of calls across objects.
  Log& log;
  // What a down press does besides taking the press; null takes the press only.
  std::function<void()> onDown;
  // When false, the object stays pressed after the button is released.
  bool endPressOnUp = true;
  bool acceptDrop = true;
  Window::WindowMouseService::MouseCursor* moveCursor = nullptr;

 private:
  void write(const std::string& what) { log.push_back(name + " " + what); }
  void down(const char* what, int32_t x, int32_t y) {
    write(std::string(what) + " " + point(x, y));
    // Set before onDown runs, so the callback sees the press as taken and may clear it again.
    pressed = true;
    if (onDown) onDown();
  }
  void up(const char* what, int32_t x, int32_t y) {
    write(std::string(what) + " " + point(x, y));
    if (endPressOnUp) pressed = false;
  }

  Window::MouseRect rect_;
};

// The desktop as the mouse service sees it: a controllable clock, pointer and keys, and capture
// that sends CaptureChanged when it is released, as the window layer does. The client area starts
// at screen point (100, 50).
class FakeMouseSystem final : public Window::MouseSystem {
 public:
  explicit FakeMouseSystem(Window::WindowMouseService& service) : service(service) {}

  uint64_t tickCount() override { return now; }
  Platform::WindowHandle getFocus() override { return focus; }
  void setFocus(Platform::WindowHandle window) override { focus = window; }
  // The new owner is stored before the old one is told, so a handler of CaptureChanged already
  // sees the new state. Setting the same window again sends nothing.
  void setCapture(Platform::WindowHandle window) override {
    Platform::WindowHandle old = capture;
    capture = window;
    if (old && old != window) service.dispatchMessage(old, Platform::Message::CaptureChanged, 0, 0);
  }
  // Capture is cleared before the message, so a nested release finds no owner and sends no second
  // one. "releases" counts each call, even when nothing was captured.
  void releaseCapture() override {
    Platform::WindowHandle old = capture;
    capture = nullptr;
    ++releases;
    if (old) service.dispatchMessage(old, Platform::Message::CaptureChanged, 0, 0);
  }
  void sendMessage(Platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) override {
    service.dispatchMessage(window, message, wParam, lParam);
  }
  void trackMouseEvent(Platform::WindowHandle, uint32_t flags) override { tracked.push_back(flags); }
  Platform::Point getCursorPos() override { return cursor; }
  void setCursorPos(Platform::Point screen) override {
    cursor = screen;
    warps.push_back(screen);
  }
  // Every point has the same colour, (10, 20, 30), and reading succeeds.
  bool readScreenPixel(Platform::Point, uint8_t rgb[3]) override {
    rgb[0] = 10;
    rgb[1] = 20;
    rgb[2] = 30;
    return true;
  }
  // Only the origin counts, whatever the window: screen (105, 55) becomes client (5, 5).
  Platform::Point screenToClient(Platform::WindowHandle, Platform::Point screen) override {
    return {screen.x - origin.x, screen.y - origin.y};
  }
  bool isKeyDown(uint32_t key) override { return keysDown.count(key) != 0; }
  bool isKeyDownQueued(Platform::WindowHandle, uint32_t key) override { return queued.count(key) != 0; }
  Platform::WindowHandle getForegroundWindow() override { return foreground; }
  void setForegroundWindow(Platform::WindowHandle window) override { foreground = window; }
  void setImeEnabled(Platform::WindowHandle window, bool enabled) override { ime.emplace_back(window, enabled); }
  std::wstring getImeResultString(Platform::WindowHandle) override { return imeText; }
  void setImeCursorArea(Platform::WindowHandle, const Platform::Rect& area) override { imeAreas.push_back(area); }
  // The id itself becomes the handle, so tests can tell from "cursors" which one was set. It
  // points to nothing and must not be dereferenced.
  Platform::CursorHandle loadCursor(int32_t id, bool) override {
    return reinterpret_cast<Platform::CursorHandle>(static_cast<uintptr_t>(id));
  }
  void setCursor(Platform::CursorHandle c) override { cursors.push_back(c); }

  Window::WindowMouseService& service;
  // Stands still until a test moves it.
  uint64_t now = 100000;
  Platform::WindowHandle focus = nullptr;
  Platform::WindowHandle capture = nullptr;
  Platform::WindowHandle foreground = nullptr;
  int releases = 0;
  Platform::Point cursor{500, 500};
  Platform::Point origin{100, 50};
  std::vector<Platform::Point> warps;
  std::vector<uint32_t> tracked;
  std::set<uint32_t> keysDown;
  // Kept apart from keysDown, so a test can let the two key queries disagree.
  std::set<uint32_t> queued;
  std::vector<std::pair<Platform::WindowHandle, bool>> ime;
  std::wstring imeText;
  std::vector<Platform::Rect> imeAreas;
  std::vector<Platform::CursorHandle> cursors;
};

}  // namespace MouseTest
