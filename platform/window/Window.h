#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/window/WindowTypes.h"

namespace Platform::Draw {
class WindowSurface;
}

// Top-level windows over GTK 3 (X11 backend, device pixels). Each window has a client area with
// one back buffer that the program draws into, inside a paint or at any other time, and that is
// shown when a drawing ends; a menu bar may sit above the client area. Every event of a window
// reaches the procedure of its window class as a message record (WindowTypes.h). Functions that take
// a handle do nothing and fail (false, null or 0 with errno EINVAL) for a handle that is not a live
// window, so callers may hold a handle of a window that is gone.
// Threads: UI thread only, except postMessage.
namespace Platform {

// Registers the procedure of a window class. iconPng may be null (no icon). False with errno
// EEXIST when the name is taken.
bool registerWindowClass(const char* name, WindowProc proc, const uint8_t* iconPng, size_t iconSize);
bool unregisterWindowClass(const char* name);

enum WindowStyle : uint32_t {
  StyleOverlapped = 0x0,   // a framed top-level window
  StyleOwned = 0x1,        // a framed window that stays above its owner
  StylePopup = 0x2,        // no frame, not managed by the desktop (lists, tooltips)
  StyleTransparent = 0x4,  // with StylePopup: takes no input and no focus; the pointer acts on what lies below
};
// Sentinel position: let the desktop place the window.
constexpr int32_t kDefaultPosition = INT32_MIN;

// Makes a hidden window of the class; Create (lParam: CreateParams*) and GetMinMaxInfo reach the
// procedure before it returns (a popup, which the user never resizes, gets no GetMinMaxInfo). Null with errno: ENXIO
// without a display, ENOENT for an unknown class, ECANCELED when Create answered -1.
WindowHandle createWindow(const char* className, const std::wstring& title, uint32_t style, int32_t x, int32_t y,
                          int32_t width, int32_t height, WindowHandle owner);
// Destroy reaches the procedure, then the window goes; a window destroyed from inside one of its
// own messages is freed when that message returns.
bool destroyWindow(WindowHandle window);
bool isWindow(WindowHandle window);

intptr_t sendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Any thread. The message is delivered from the UI thread's loop in posting order; a window that
// is gone by then gets nothing.
bool postMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Ends the message loop (MainLoop::quit).
void postQuitMessage();
// What a window does with a message its procedure does not handle itself: Close destroys the
// window, Paint validates it, a right button release sends ContextMenu, and the keys of the
// desktop (Alt with a letter, F10) go to the menu bar.
intptr_t defWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

void setUserData(WindowHandle window, void* data);
void* getUserData(WindowHandle window);

enum class ShowCommand { Hide, Show, Maximize, Restore, Minimize };
bool showWindow(WindowHandle window, ShowCommand command);
bool isVisible(WindowHandle window);
bool isMaximized(WindowHandle window);
bool isMinimized(WindowHandle window);

// Paint reaches the procedure once the loop is idle after the window was invalidated (on showing,
// growing, or by invalidateWindow); updateWindow sends it at once when one is due.
bool invalidateWindow(WindowHandle window);
bool validateWindow(WindowHandle window);
bool updateWindow(WindowHandle window);

bool setWindowText(WindowHandle window, const std::wstring& text);
std::wstring getWindowText(WindowHandle window);

// Position and outer size on the screen, and the client area (0, 0, width, height).
Rect getWindowRect(WindowHandle window);
Rect getClientRect(WindowHandle window);
// Moves and sizes the window (outer size); a maximized window is restored first.
bool moveWindow(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height);
bool setWindowPosition(WindowHandle window, int32_t x, int32_t y);
Point clientToScreen(WindowHandle window, Point client);
Point screenToClient(WindowHandle window, Point screen);
// The union of every monitor.
Rect getVirtualScreen();

// The work area (the monitor without the desktop's panels) of the monitor nearest the point.
Rect getWorkArea(Point screen);

// Whether the user may resize the window from its frame.
bool setWindowResizable(WindowHandle window, bool resizable);
// Whether the desktop draws the window's frame and caption.
bool setWindowDecorated(WindowHandle window, bool decorated);
// From a left press: the desktop resizes the window from that edge while the button is held.
enum class ResizeEdge { TopLeft, Top, TopRight, Left, Right, BottomLeft, Bottom, BottomRight };
bool beginResizeDrag(WindowHandle window, ResizeEdge edge, Point screen);
// From a left press: the desktop moves the window with the pointer while the button is held.
bool beginMoveDrag(WindowHandle window, Point screen);

// The client area's back buffer: what a render target draws on.
Draw::WindowSurface* windowSurface(WindowHandle window);
// The toolkit's widget of the window (owner of message boxes).
void* toolkitWindow(WindowHandle window);
// Keeps the window above a toolkit window of other code (a GtkWindow*, such as the desktop's file
// chooser). False (errno) for no window or no toolkit window.
bool setToolkitOwner(WindowHandle window, void* toolkitOwner);
// A toolkit window of other code that a window of the program opens above: while it is disabled it
// takes no input and, when it was modal (the file chooser holds the pointer and keys of the whole
// program), gives up that hold, so the program's window and its popups take the input. enable
// gives back what disable took; disable answers whether the window was modal.
bool disableToolkitWindow(void* toolkitWindow);
void enableToolkitWindow(void* toolkitWindow, bool modal);
// The screen rectangle of a toolkit window (a GtkWindow*); empty for none.
Rect getToolkitWindowRect(void* toolkitWindow);

// A widget of other code (a GtkWidget*, such as a plug-in's window) shown over a rectangle of the
// window's client area, above what the program draws. The window holds a reference while it holds
// the widget and never destroys it; the widget starts hidden. Embedding it in another window moves
// it there. False (errno) for no window, no widget, or a widget another container holds.
bool embedWidget(WindowHandle window, void* widget);
// The rectangle in the client coordinates of the window that holds it.
bool placeEmbeddedWidget(void* widget, const Rect& rect);
bool showEmbeddedWidget(void* widget, bool show);
bool isEmbeddedWidgetShown(const void* widget);
// The window that holds the widget, or null.
WindowHandle embeddingWindow(const void* widget);
// Takes the widget out of its window and drops the window's reference.
bool releaseEmbeddedWidget(void* widget);

// A disabled window takes no mouse or key input (a modal dialog is open above it).
bool enableWindow(WindowHandle window, bool enabled);
bool isWindowEnabled(WindowHandle window);

bool setForegroundWindow(WindowHandle window);
WindowHandle getForegroundWindow();

// The window that gets every mouse message until releaseCapture. Releasing sends CaptureChanged
// (lParam 0) to the window that held it; so does losing it to the desktop.
WindowHandle setCapture(WindowHandle window);
bool releaseCapture();
WindowHandle getCapture();
// The capture with the keyboard too, for a popup that must see every press (a drop-down list):
// mouse messages anywhere on the screen reach the window, with points relative to its client
// area, and so do the key messages. False when the desktop refused the grab (the window is not
// shown, or another program holds one).
bool grabInput(WindowHandle window);

// The window that gets the key messages. Changing it sends KillFocus to the old one and SetFocus
// to the new one, and brings the new one to the front.
WindowHandle setFocus(WindowHandle window);
WindowHandle getFocus();

// MouseLeave and MouseHover, each sent once per request.
enum TrackFlags : uint32_t { TrackHover = 0x1, TrackLeave = 0x2, TrackCancel = 0x80000000u };
constexpr uint32_t kHoverDefault = 0xFFFFFFFFu;  // the desktop's hover time (400 ms)
bool trackMouseEvent(WindowHandle window, uint32_t flags, uint32_t hoverMs);

// Screen coordinates of the pointer; moving it sends the moves it causes.
Point getCursorPos();
bool setCursorPos(int32_t x, int32_t y);
// The colour of a screen pixel as red, green, blue bytes.
bool readScreenPixel(int32_t x, int32_t y, uint8_t rgb[3]);

// Whether the key of a virtual key code is down, as of the messages handled so far.
bool getKeyState(uint32_t virtualKey);
// Called while a KeyDown is handled: the characters that key would still send (Char, SysChar and
// what the input method commits with it) are dropped.
void discardPendingChars();
// Whether a KeyDown of the key waits in the window's input queue (the key repeats faster than it
// is handled).
bool isKeyDownQueued(WindowHandle window, uint32_t virtualKey);

// Asked with each key press (virtual key, KeyTranslation modifiers) before the input method sees
// it: true hands the key to the window as a plain key press. One hook for the process; UI thread.
using KeyBeforeInputMethod = std::function<bool(uint32_t virtualKey, uint32_t modifiers)>;
void setKeyBeforeInputMethod(KeyBeforeInputMethod hook);

// The input method. A window without one gets the typed characters only; with one, compositions
// arrive as ImeStartComposition, ImeComposition and ImeEndComposition.
bool setImeEnabled(WindowHandle window, bool enabled);
bool isImeEnabled(WindowHandle window);
// The text of the last ImeComposition with ImeResultString.
std::wstring getImeResultString(WindowHandle window);
// Where the candidate list opens (client coordinates).
bool setImeCursorArea(WindowHandle window, const Rect& area);

}  // namespace Platform
