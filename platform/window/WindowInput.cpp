// Input state shared by the windows: capture, keyboard focus, key states, mouse tracking, the
// pointer and the input method.

#include <array>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/window/KeyTranslation.h"
#include "platform/window/TopLevelWindow.h"
#include "platform/window/Window.h"

// After the layer's headers: Xlib's macros (Status, None, Bool) would rename their types.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>

namespace Platform {

namespace {

// Keeps one process-wide record of pressed keys and buttons, pointer capture and keyboard focus,
// while hover and leave tracking live in the window concerned. Event handlers feed it through the
// note functions, and the program reads or changes it through the handle-based calls. Changes of
// capture or focus are stored before the messages about them go out, as a procedure may call back
// in; where more work follows, the code first checks that its change still stands. The stored
// window pointers own nothing, so forgetWindow must run before a window is freed.
struct InputState {
  std::array<bool, 256> keys{};
  uintptr_t buttons = 0;
  TopLevelWindow* capture = nullptr;
  // True only for a grab taken here with gdk_seat_grab, so endGrab leaves the toolkit's automatic
  // grab during a button press alone.
  bool explicitGrab = false;
  TopLevelWindow* focus = nullptr;
};

InputState& input() {
  // Never deleted, so it remains usable while static objects are destroyed at exit.
  static InputState* s = new InputState();
  return *s;
}

// The desktop's hover rectangle: moves within it do not restart the hover time.
constexpr int32_t kHoverSlop = 2;
constexpr uint32_t kHoverDefaultMs = 400;

GdkDevice* pointerDevice() {
  GdkDisplay* d = display();
  GdkSeat* seat = d ? gdk_display_get_default_seat(d) : nullptr;
  return seat ? gdk_seat_get_pointer(seat) : nullptr;
}

void endGrab() {
  InputState& s = input();
  if (!s.explicitGrab) return;
  s.explicitGrab = false;
  if (GdkDisplay* d = display()) gdk_seat_ungrab(gdk_display_get_default_seat(d));
}

gboolean hoverElapsed(gpointer data) {
  auto& w = *static_cast<TopLevelWindow*>(data);
  // Returning G_SOURCE_REMOVE destroys this source, so its id is forgotten first; a startHover
  // from within the message would otherwise remove it by that id. Hover is one-shot: its flag is
  // cleared before delivery, and the procedure may ask for it again.
  w.hoverSource = 0;
  if (w.destroyed || !(w.tracking & TrackHover) || !w.pointerInside) return G_SOURCE_REMOVE;
  w.tracking &= ~TrackHover;
  deliverGuarded(w, Message::MouseHover, input().buttons, makeLParam(w.pointer.x, w.pointer.y));
  return G_SOURCE_REMOVE;
}

void startHover(TopLevelWindow& w) {
  if (w.hoverSource) g_source_remove(w.hoverSource);
  w.hoverOrigin = w.pointer;
  w.hoverSource = g_timeout_add(w.hoverMs, hoverElapsed, &w);
}

void stopHover(TopLevelWindow& w) {
  if (w.hoverSource) g_source_remove(w.hoverSource);
  w.hoverSource = 0;
}

struct QueuedKeys {
  Window window;
  std::vector<unsigned int> codes;
};

// Looks at every queued event without taking any.
Bool collectKeyPress(Display*, XEvent* event, XPointer arg) {
  auto* q = reinterpret_cast<QueuedKeys*>(arg);
  if (event->type == KeyPress && event->xkey.window == q->window) q->codes.push_back(event->xkey.keycode);
  return False;
}

uint32_t virtualKeyOfCode(GdkDisplay* d, guint code) {
  guint keyval = 0;
  if (!gdk_keymap_translate_keyboard_state(gdk_keymap_get_for_display(d), code, static_cast<GdkModifierType>(0), 0,
                                           &keyval, nullptr, nullptr, nullptr)) {
    return 0;
  }
  return KeyTranslation::virtualKeyFromKeysym(keyval);
}

}  // namespace

// ---- what the events note ----

void noteModifiers(guint state) {
  // Overwrites the three modifiers from the event, so one released while another program had the
  // keyboard is corrected by the next event.
  InputState& s = input();
  s.keys[VirtualKey::Shift] = (state & GDK_SHIFT_MASK) != 0;
  s.keys[VirtualKey::Control] = (state & GDK_CONTROL_MASK) != 0;
  s.keys[VirtualKey::Menu] = (state & GDK_MOD1_MASK) != 0;
}

// The mask keeps the index within the 256 entries: 0x141 lands on 0x41.
void noteKey(uint32_t virtualKey, bool down) { input().keys[virtualKey & 0xFF] = down; }

void releaseAllKeys() { input().keys.fill(false); }

void noteButtons(uintptr_t down) { input().buttons = down; }

uintptr_t buttonsDown() { return input().buttons; }

void noteFocusIn(TopLevelWindow& w) {
  InputState& s = input();
  // setFocus may have recorded w already and sent the messages; the toolkit's focus event that
  // follows must not repeat them.
  if (s.focus == &w) return;
  TopLevelWindow* old = s.focus;
  s.focus = &w;
  if (old) deliverGuarded(*old, Message::KillFocus, reinterpret_cast<uintptr_t>(&w), 0);
  // The KillFocus procedure may have moved the focus on, in which case w must not be told that it
  // has it.
  if (s.focus == &w) deliverGuarded(w, Message::SetFocus, reinterpret_cast<uintptr_t>(old), 0);
}

void noteFocusOut(TopLevelWindow& w) {
  InputState& s = input();
  // If the focus went to another window of the program first, that change already sent KillFocus
  // here.
  if (s.focus != &w) return;
  s.focus = nullptr;
  deliverGuarded(w, Message::KillFocus, 0, 0);
}

void noteGrabBroken(TopLevelWindow& w) {
  InputState& s = input();
  if (s.capture != &w) return;
  s.capture = nullptr;
  // The grab is already gone, so the flag is cleared without an ungrab.
  s.explicitGrab = false;
  deliverGuarded(w, Message::CaptureChanged, 0, 0);
}

void notePointerMoved(TopLevelWindow& w, Point client) {
  w.pointer = client;
  // With the origin at (100, 50), a move to (102, 48) lets the timer run on, and one to (103, 50)
  // starts it afresh from there.
  if ((w.tracking & TrackHover) &&
      (std::abs(client.x - w.hoverOrigin.x) > kHoverSlop || std::abs(client.y - w.hoverOrigin.y) > kHoverSlop)) {
    startHover(w);
  }
}

void notePointerLeft(TopLevelWindow& w) {
  stopHover(w);
  // Read before the flags are cleared, and they are cleared before delivery, so the procedure can
  // ask for tracking again from within MouseLeave.
  const bool wanted = (w.tracking & TrackLeave) != 0;
  w.tracking = 0;
  if (wanted) deliverGuarded(w, Message::MouseLeave, 0, 0);
}

void forgetWindow(TopLevelWindow& w) {
  InputState& s = input();
  if (s.capture == &w) {
    s.capture = nullptr;
    endGrab();
  }
  if (s.focus == &w) s.focus = nullptr;
}

// ---- capture and focus ----

WindowHandle setCapture(WindowHandle handle) {
  TopLevelWindow* w = liveWindow(handle);
  InputState& s = input();
  if (!w) {
    errno = EINVAL;
    return nullptr;
  }
  TopLevelWindow* old = s.capture;
  if (old == w) return old;
  endGrab();
  s.capture = w;
  if (old) deliverGuarded(*old, Message::CaptureChanged, 0, reinterpret_cast<intptr_t>(w));
  // While a button is held the toolkit's own grab of the pressed window already holds the pointer.
  GdkWindow* area = w->areaWindow();
  // The CaptureChanged procedure may have passed the capture on, so it is checked again. Without a
  // realized area the capture is recorded with no grab.
  if (s.capture == w && s.buttons == 0 && area) {
    s.explicitGrab =
        gdk_seat_grab(gdk_display_get_default_seat(gdk_window_get_display(area)), area,
                      GDK_SEAT_CAPABILITY_ALL_POINTING, FALSE, nullptr, nullptr, nullptr, nullptr) == GDK_GRAB_SUCCESS;
  }
  return old;
}

bool grabInput(WindowHandle handle) {
  TopLevelWindow* w = liveWindow(handle);
  if (!w) {
    errno = EINVAL;
    return false;
  }
  // Moves the capture with its messages and may take a grab of the pointer alone; that one is
  // dropped below for one that includes the keyboard.
  setCapture(w);
  InputState& s = input();
  GdkWindow* area = w->areaWindow();
  if (s.capture != w || !area) {
    errno = EAGAIN;
    return false;
  }
  endGrab();
  // Without owner events: every event is the grab window's, wherever the pointer is.
  s.explicitGrab =
      gdk_seat_grab(gdk_display_get_default_seat(gdk_window_get_display(area)), area, GDK_SEAT_CAPABILITY_ALL, FALSE,
                    nullptr, nullptr, nullptr, nullptr) == GDK_GRAB_SUCCESS;
  if (!s.explicitGrab) errno = EAGAIN;
  return s.explicitGrab;
}

bool releaseCapture() {
  InputState& s = input();
  TopLevelWindow* old = s.capture;
  if (!old) return true;
  s.capture = nullptr;
  endGrab();
  deliverGuarded(*old, Message::CaptureChanged, 0, 0);
  return true;
}

WindowHandle getCapture() { return input().capture; }

WindowHandle setFocus(WindowHandle handle) {
  // A null handle clears the focus, while a handle of no live window is an error.
  InputState& s = input();
  TopLevelWindow* w = handle ? liveWindow(handle) : nullptr;
  if (handle && !w) {
    errno = EINVAL;
    return nullptr;
  }
  TopLevelWindow* old = s.focus;
  if (old == w) return old;
  s.focus = w;
  if (old) deliverGuarded(*old, Message::KillFocus, reinterpret_cast<uintptr_t>(w), 0);
  if (w && s.focus == w) {
    if (!gtk_window_is_active(GTK_WINDOW(w->window)) && gtk_widget_get_visible(w->window)) {
      gtk_window_present(GTK_WINDOW(w->window));
    }
    deliverGuarded(*w, Message::SetFocus, reinterpret_cast<uintptr_t>(old), 0);
  }
  return old;
}

WindowHandle getFocus() { return input().focus; }

// ---- tracking, pointer and screen ----

bool trackMouseEvent(WindowHandle handle, uint32_t flags, uint32_t hoverMs) {
  TopLevelWindow* w = liveWindow(handle);
  if (!w) {
    errno = EINVAL;
    return false;
  }
  const uint32_t which = flags & (TrackHover | TrackLeave);
  // Cancelling touches just the kinds named in flags: TrackCancel | TrackHover stops the timer but
  // keeps a pending leave request.
  if (flags & TrackCancel) {
    w->tracking &= ~which;
    if (which & TrackHover) stopHover(*w);
    return true;
  }
  w->tracking |= which;
  if (which & TrackHover) {
    w->hoverMs = hoverMs == kHoverDefault ? kHoverDefaultMs : hoverMs;
    startHover(*w);
  }
  // Asked for after the pointer had left: the leave comes at once.
  if ((which & TrackLeave) && !w->pointerInside) postMessage(w, Message::MouseLeave, 0, 0);
  return true;
}

Point getCursorPos() {
  GdkDevice* pointer = pointerDevice();
  if (!pointer) return {};
  gint x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  return {x, y};
}

bool setCursorPos(int32_t x, int32_t y) {
  GdkDevice* pointer = pointerDevice();
  if (!pointer) {
    errno = ENXIO;
    return false;
  }
  gdk_device_warp(pointer, gdk_display_get_default_screen(display()), x, y);
  gdk_display_flush(display());
  return true;
}

bool readScreenPixel(int32_t x, int32_t y, uint8_t rgb[3]) {
  GdkDisplay* d = display();
  if (!d || !GDK_IS_X11_DISPLAY(d)) {
    errno = ENXIO;
    return false;
  }
  Display* x11 = gdk_x11_display_get_xdisplay(d);
  const Window root = DefaultRootWindow(x11);
  XWindowAttributes attributes{};
  XGetWindowAttributes(x11, root, &attributes);
  // A rectangle outside the root makes XGetImage raise an X error, so the range is checked first.
  // The trap below catches other X errors, which by default end the program.
  if (x < 0 || y < 0 || x >= attributes.width || y >= attributes.height) {
    errno = EINVAL;
    return false;
  }
  gdk_x11_display_error_trap_push(d);
  XImage* image = XGetImage(x11, root, x, y, 1, 1, AllPlanes, ZPixmap);
  gdk_x11_display_error_trap_pop_ignored(d);
  if (!image) {
    errno = EIO;
    return false;
  }
  const unsigned long pixel = XGetPixel(image, 0, 0);
  auto channel = [pixel](unsigned long mask) -> uint8_t {
    // With no bit set, the search below for the lowest one would find nothing to stop at.
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const unsigned long max = mask >> shift;
    // Stretches the channel to 0..255: a green mask of 0x07E0 gives shift 5 and max 63, so a raw
    // value of 32 becomes 32 * 255 / 63 = 129.
    return static_cast<uint8_t>(((pixel & mask) >> shift) * 255 / max);
  };
  rgb[0] = channel(image->red_mask);
  rgb[1] = channel(image->green_mask);
  rgb[2] = channel(image->blue_mask);
  XDestroyImage(image);
  return true;
}

// ---- keys ----

bool getKeyState(uint32_t virtualKey) { return input().keys[virtualKey & 0xFF]; }

bool isKeyDownQueued(WindowHandle handle, uint32_t virtualKey) {
  TopLevelWindow* w = liveWindow(handle);
  GdkDisplay* d = display();
  if (!w || !d) return false;
  GdkWindow* top = gtk_widget_get_window(w->window);
  if (!top) return false;
  // What the toolkit has already read from the server waits in its own queue.
  if (GdkEvent* next = gdk_display_peek_event(d)) {
    const bool same = next->type == GDK_KEY_PRESS && next->key.window == top &&
                      virtualKeyOfCode(d, next->key.hardware_keycode) == virtualKey;
    gdk_event_free(next);
    if (same) return true;
  }
  if (!GDK_IS_X11_DISPLAY(d)) return false;
  QueuedKeys queued{GDK_WINDOW_XID(top), {}};
  XEvent unused;
  // The predicate refuses each event, so the queue is scanned to its end and unused stays
  // unfilled. Keycodes are translated only afterwards, because a predicate must not call Xlib
  // itself.
  XCheckIfEvent(gdk_x11_display_get_xdisplay(d), &unused, collectKeyPress, reinterpret_cast<XPointer>(&queued));
  for (unsigned int code : queued.codes) {
    if (virtualKeyOfCode(d, code) == virtualKey) return true;
  }
  return false;
}

// ---- the input method ----

bool setImeEnabled(WindowHandle handle, bool enabled) {
  TopLevelWindow* w = liveWindow(handle);
  if (!w) {
    errno = EINVAL;
    return false;
  }
  if (w->imeEnabled == enabled) return true;
  w->imeEnabled = enabled;
  if (enabled) {
    // Without the focus this is left to onFocusIn.
    if (gtk_window_has_toplevel_focus(GTK_WINDOW(w->window))) gtk_im_context_focus_in(w->im);
  } else {
    // The reset drops a half-typed composition, which could otherwise linger in the context.
    gtk_im_context_reset(w->im);
    gtk_im_context_focus_out(w->im);
  }
  return true;
}

bool isImeEnabled(WindowHandle handle) {
  TopLevelWindow* w = liveWindow(handle);
  return w && w->imeEnabled;
}

std::wstring getImeResultString(WindowHandle handle) {
  TopLevelWindow* w = liveWindow(handle);
  return w ? w->imeResult : std::wstring();
}

bool setImeCursorArea(WindowHandle handle, const Rect& area) {
  TopLevelWindow* w = liveWindow(handle);
  if (!w) {
    errno = EINVAL;
    return false;
  }
  // GTK takes this relative to the GdkWindow set in onRealize, so client coordinates fit
  // unchanged.
  GdkRectangle r{area.left, area.top, area.width(), area.height()};
  gtk_im_context_set_cursor_location(w->im, &r);
  return true;
}

}  // namespace Platform
