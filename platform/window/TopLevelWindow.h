#pragma once

// Inside the window layer only: the record behind a window handle. Includes GTK.

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/draw/Canvas.h"
#include "platform/window/DragDrop.h"
#include "platform/window/WindowTypes.h"

namespace Platform {

class Menu;

struct WindowClassRecord {
  std::string name;
  WindowProc proc = nullptr;
  GdkPixbuf* icon = nullptr;
};

// A drag passing over a window, from its first motion to its leave or drop.
struct DragState {
  GdkDragContext* context = nullptr;
  bool requested = false;  // the data was asked for
  bool haveFiles = false;  // it came with local files
  bool noFiles = false;    // it holds no file list
  bool dropping = false;   // dropped before the data came
  Point position;
  std::vector<std::wstring> files;
  guint leaveSource = 0;
};

// One top-level window: a GtkWindow holding an optional menu bar above a drawing area (the client
// area), and the back buffer of that area.
class TopLevelWindow final : public Draw::WindowSurface {
 public:
  TopLevelWindow(const WindowClassRecord* windowClass, uint32_t style, int32_t width, int32_t height);
  ~TopLevelWindow() override;
  TopLevelWindow(const TopLevelWindow&) = delete;
  TopLevelWindow& operator=(const TopLevelWindow&) = delete;

  // The back buffer keeps its size while a drawing is open; otherwise it follows the client area.
  Draw::Surface& backBuffer() override;
  void present() override;
  // Copies the areas of the back buffer to the screen (empty: all of it).
  void presentAreas(const std::vector<Draw::PixelArea>& areas) override;
  void drawingBegins() override { ++drawings; }
  void drawingEnded() override { --drawings; }

  // Copies the back buffer onto the screen (cr: the area's cairo context while GTK paints).
  void blit(cairo_t* cr);
  GdkWindow* areaWindow() const { return gtk_widget_get_realized(area) ? gtk_widget_get_window(area) : nullptr; }

  const WindowClassRecord* windowClass;
  uint32_t style;
  GtkWidget* window;
  GtkWidget* box;
  GtkWidget* area;
  GtkWidget* overlay = nullptr;  // holds the area once a foreign widget is shown over it
  Menu* menu = nullptr;
  void* userData = nullptr;
  std::wstring title;

  // While a message or a toolkit callback of this window runs; a destroyed window is freed when
  // the last one returns.
  int32_t holds = 0;
  bool destroyed = false;

  int32_t clientWidth;
  int32_t clientHeight;
  bool allocated = false;
  std::unique_ptr<Draw::Surface> buffer;
  int32_t drawings = 0;
  bool painting = false;  // GTK is drawing the area
  bool invalid = false;
  guint paintSource = 0;

  Rect placed;
  bool maximized = false;
  bool minimized = false;
  bool emulatedMaximize = false;
  Rect restored;

  bool pointerInside = false;
  Point pointer;
  uint32_t tracking = 0;
  uint32_t hoverMs = 400;
  guint hoverSource = 0;
  Point hoverOrigin;

  GtkIMContext* im = nullptr;
  bool imeEnabled = true;
  bool preedit = false;
  bool collectingCommits = false;
  std::vector<std::string> commits;
  std::wstring imeResult;
  bool sysDefaultReached = false;
  std::unordered_set<uint32_t> keysDown;  // hardware key codes

  DropHandler* dropHandler = nullptr;
  DragState drag;
  // Files dragged out of this window (beginFileDrag): the offered list, and what runs at the end.
  std::string dragSourceUris;
  std::function<void()> dragSourceEnded;
  bool dragSourceConnected = false;
};

// Keeps the record alive (see holds) for a scope.
class WindowHold {
 public:
  explicit WindowHold(TopLevelWindow& window) : window_(window) { ++window_.holds; }
  ~WindowHold();
  WindowHold(const WindowHold&) = delete;
  WindowHold& operator=(const WindowHold&) = delete;

 private:
  TopLevelWindow& window_;
};

// The record of a live window, or null.
TopLevelWindow* liveWindow(WindowHandle handle);
const std::unordered_set<TopLevelWindow*>& liveWindows();
// Runs the window's procedure (holding the window meanwhile).
intptr_t deliver(TopLevelWindow& window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// deliver() at a toolkit callback: an exception is stored for the loop, and false comes back
// when the window went away meanwhile.
bool deliverGuarded(TopLevelWindow& window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                    intptr_t* result = nullptr);
void invalidate(TopLevelWindow& window);

// EmbeddedWidget.cpp: gives back the foreign widgets a window holds, before it goes.
void releaseWindowWidgets(TopLevelWindow& window);
// Takes the rectangles of the window's shown foreign widgets out of a region of its client area:
// drawn into directly, the back buffer would cover them, since they share the window's surface.
void excludeEmbeddedWidgets(const TopLevelWindow& window, cairo_region_t* region);
// Whether the window's keyboard focus is inside one of its shown foreign widgets: their keys are
// theirs, as they would be for a child window holding the focus.
bool embeddedWidgetHasFocus(const TopLevelWindow& window);

// WindowEvents.cpp: the toolkit's signals of a new window.
void connectWindowEvents(TopLevelWindow& window);
// WindowInput.cpp: state kept across windows.
void noteModifiers(guint state);
void noteKey(uint32_t virtualKey, bool down);
void releaseAllKeys();
void noteButtons(uintptr_t down);
uintptr_t buttonsDown();
void noteFocusIn(TopLevelWindow& window);
void noteFocusOut(TopLevelWindow& window);
void noteGrabBroken(TopLevelWindow& window);
void notePointerMoved(TopLevelWindow& window, Point client);
void notePointerLeft(TopLevelWindow& window);
void forgetWindow(TopLevelWindow& window);
// Cursor.cpp: the class cursor on a newly realised client area.
void applyCursor(TopLevelWindow& window);
// DragDrop.cpp and Menu.cpp: what goes with a window.
void endDrag(TopLevelWindow& window);
void detachMenu(TopLevelWindow& window);
// Menu.cpp: whether a free menu of trackPopupMenu is open. Its keyboard grab takes the focus from
// the window below only in the toolkit's eyes: the window keeps it, so that its focused control
// keeps its caret and selection for the command the menu runs.
bool popupMenuTracking();
// The desktop's display, or null.
GdkDisplay* display();

}  // namespace Platform
