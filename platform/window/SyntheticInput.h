#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/WindowTypes.h"

// Input and screen access through the X server, as another program sees it: synthetic pointer and
// key events (XTest), and the top-level windows of every client. For tests and automation.
// Threads: UI thread only; needs the display opened by MainLoop::initializeToolkit.
namespace Platform::SyntheticInput {

bool available();
// Each call reaches the server before it returns.
bool movePointer(int32_t screenX, int32_t screenY);
// Button 1 left, 2 middle, 3 right, 4 and 5 the wheel up and down.
bool button(uint32_t number, bool down);
bool key(uint32_t keysym, bool down);
// Types the text key by key, each character on a spare key of the keyboard mapped to it for its
// press (so any character can be typed, whatever the layout holds); the mapping is restored.
bool typeText(const std::string& utf8);
// A key event handed straight to one window of this process, as if it had the keyboard focus.
// modifiers: KeyTranslation::Modifier flags held during the event.
bool sendKey(WindowHandle window, uint32_t keysym, bool down, uint32_t modifiers);
// A composition on one window's input context, as an input method makes one (the X server here
// may have none): "preedit-start", "preedit-changed", "commit" with the UTF-8 result, "preedit-end".
bool composeText(WindowHandle window, const std::string& result);

// A shown top-level window of any client, by its exact title and, when pid is not 0, the process
// that made it: its X id (0 when none) and its outer rectangle on the screen.
uint64_t findWindow(const std::string& title, int64_t pid, Rect* rect);
bool moveResizeWindow(uint64_t window, const Rect& rect);
bool raiseWindow(uint64_t window);
// Asks the window to close, as the desktop's close button does.
bool requestClose(uint64_t window);

// A window of this process that offers files (a "text/uri-list") as a drag: pressing in it and
// moving away starts the drag. Shown at rect; 0 when it cannot be made.
uintptr_t openDragSource(const std::string& title, const std::vector<std::string>& uris, const Rect& rect);
void closeDragSource(uintptr_t source);
// True once the window under the running drag told the source that it takes the drop. A button
// released before that answer arrives cancels the drag, so a gesture waits for it first.
bool dragSourceAccepted(uintptr_t source);

// The screen's pixels in a rectangle as top-down rows of red, green, blue bytes.
bool captureScreen(const Rect& area, std::vector<uint8_t>& rgb);
// The same rectangle written as a PNG file.
bool saveScreenPng(const Rect& area, const std::string& path);

}  // namespace Platform::SyntheticInput
