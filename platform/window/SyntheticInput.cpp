/*
 * Drives windows and reads the screen at two levels. The pointer, key, window and capture
 * functions talk to the X server through xDisplay() and give up when the display is not X11; those
 * that name windows or read pixels also hold an ErrorTrap. sendKey() and composeText() skip the
 * server and feed GTK directly, for a window of this process. The drag source is a real GTK window
 * whose DragSource record is the handle: its signal handlers keep track of the running drag, and
 * dragSourceAccepted() reads it.
 */
#include "platform/window/SyntheticInput.h"

#include <cairo.h>

#include <cstring>

#include "platform/system/Encoding.h"
#include "platform/window/KeyTranslation.h"
#include "platform/window/TopLevelWindow.h"

// After the layer's headers: Xlib's macros (Status, None, Bool) would rename their types.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace Platform::SyntheticInput {

namespace {

// Null without a display, and also when GDK runs on another backend such as Wayland, where the
// Xlib calls would have no connection.
Display* xDisplay() {
  GdkDisplay* d = display();
  return d && GDK_IS_X11_DISPLAY(d) ? gdk_x11_display_get_xdisplay(d) : nullptr;
}

// Other clients' windows may go at any moment: an error of a request about one is expected and
// must not end this program (the toolkit exits on an X error nobody traps).
class ErrorTrap {
 public:
  // Needs an X11 display, so the functions create a trap only after xDisplay() has returned one.
  ErrorTrap() : display_(display()) { gdk_x11_display_error_trap_push(display_); }
  ~ErrorTrap() { gdk_x11_display_error_trap_pop_ignored(display_); }
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

 private:
  GdkDisplay* display_;
};

// Prefers the UTF-8 title of _NET_WM_NAME and falls back to the older WM_NAME. A window with
// neither gives an empty string.
std::string windowTitle(Display* x, Window w) {
  const Atom netName = XInternAtom(x, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(x, "UTF8_STRING", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  // The length counts 32-bit units, so up to 4096 bytes of title are read; a longer one comes back
  // cut.
  if (XGetWindowProperty(x, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
      data && type == utf8) {
    title.assign(reinterpret_cast<char*>(data), count);
  }
  if (data) XFree(data);
  if (title.empty()) {
    char* name = nullptr;
    if (XFetchName(x, w, &name) && name) title = name;
    if (name) XFree(name);
  }
  return title;
}

int64_t windowPid(Display* x, Window w) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  int64_t pid = 0;
  if (XGetWindowProperty(x, w, XInternAtom(x, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type, &format, &count,
                         &after, &data) == Success &&
      data && count == 1 && format == 32) {
    // Xlib returns format 32 items as longs, which take 8 bytes each on 64-bit Linux, hence the
    // read through unsigned long.
    pid = static_cast<int64_t>(*reinterpret_cast<unsigned long*>(data));
  }
  if (data) XFree(data);
  return pid;
}

// Searches the root's children and, under a window manager, their frames' children.
Window findTitled(Display* x, Window parent, const std::string& title, int64_t pid, int depth) {
  Window root = 0, up = 0;
  Window* children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(x, parent, &root, &up, &children, &n)) return 0;
  Window found = 0;
  // XQueryTree lists children from bottom to top, so counting down finds the topmost match first.
  // With n = 3 the indexes are 2, 1, 0.
  for (unsigned int i = n; i-- > 0 && !found;) {
    XWindowAttributes a{};
    // A window that went away since the query fails here and is skipped. One that is not viewable
    // is skipped with its whole subtree.
    if (!XGetWindowAttributes(x, children[i], &a) || a.map_state != IsViewable) continue;
    if (windowTitle(x, children[i]) == title && (pid == 0 || windowPid(x, children[i]) == pid)) {
      found = children[i];
    } else if (depth > 0) {
      // Only a window that does not match is searched further, and depth bounds how far down.
      found = findTitled(x, children[i], title, pid, depth - 1);
    }
  }
  if (children) XFree(children);
  return found;
}

// Allocated by openDragSource() and freed by closeDragSource(); the box's signal handlers hold its
// bare address in between.
struct DragSource {
  GtkWidget* window;
  std::vector<std::string> uris;
  GdkDragContext* drag = nullptr;  // the running drag, between drag-begin and drag-end
};

void onDragBegin(GtkWidget*, GdkDragContext* context, gpointer data) {
  auto* source = static_cast<DragSource*>(data);
  // Drops the reference of an earlier drag still recorded, so that only one is held at a time.
  if (source->drag) g_object_unref(source->drag);
  source->drag = GDK_DRAG_CONTEXT(g_object_ref(context));
}

void onDragEnd(GtkWidget*, GdkDragContext*, gpointer data) {
  auto* source = static_cast<DragSource*>(data);
  if (source->drag) g_object_unref(source->drag);
  source->drag = nullptr;
}

void onDragDataGet(GtkWidget*, GdkDragContext*, GtkSelectionData* selection, guint, guint, gpointer data) {
  auto* source = static_cast<DragSource*>(data);
  // GTK wants a null-terminated array. The entries point into source->uris and the array dies on
  // return, which is fine because the selection stores its own encoded copy.
  std::vector<gchar*> list;
  for (std::string& u : source->uris) list.push_back(u.data());
  list.push_back(nullptr);
  gtk_selection_data_set_uris(selection, list.data());
}

}  // namespace

uintptr_t openDragSource(const std::string& title, const std::vector<std::string>& uris, const Rect& rect) {
  if (!display()) return 0;
  auto* source = new DragSource{gtk_window_new(GTK_WINDOW_TOPLEVEL), uris};
  gtk_window_set_title(GTK_WINDOW(source->window), title.c_str());
  gtk_window_move(GTK_WINDOW(source->window), rect.left, rect.top);
  gtk_window_set_default_size(GTK_WINDOW(source->window), rect.width(), rect.height());
  // The event box has a GDK window of its own to receive the button press that starts the drag.
  GtkWidget* box = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(source->window), box);
  static GtkTargetEntry targets[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};
  gtk_drag_source_set(box, GDK_BUTTON1_MASK, targets, 1, GDK_ACTION_COPY);
  g_signal_connect(box, "drag-data-get", G_CALLBACK(onDragDataGet), source);
  g_signal_connect(box, "drag-begin", G_CALLBACK(onDragBegin), source);
  g_signal_connect(box, "drag-end", G_CALLBACK(onDragEnd), source);
  gtk_widget_show_all(source->window);
  return reinterpret_cast<uintptr_t>(source);
}

void closeDragSource(uintptr_t handle) {
  auto* source = reinterpret_cast<DragSource*>(handle);
  if (!source) return;
  // The window goes first, because its box's handlers still use source. A drag that has ended left
  // drag null, so its reference is not released twice.
  gtk_widget_destroy(source->window);
  if (source->drag) g_object_unref(source->drag);
  delete source;
}

bool dragSourceAccepted(uintptr_t handle) {
  auto* source = reinterpret_cast<DragSource*>(handle);
  return source && source->drag && gdk_drag_context_get_selected_action(source->drag) != 0;
}

// The only check for the XTest extension: movePointer(), button() and key() test just for an X
// display.
bool available() {
  Display* x = xDisplay();
  int event = 0, error = 0, major = 0, minor = 0;
  return x && XTestQueryExtension(x, &event, &error, &major, &minor);
}

bool movePointer(int32_t screenX, int32_t screenY) {
  Display* x = xDisplay();
  if (!x) return false;
  // Screen -1 means the screen the pointer is on.
  XTestFakeMotionEvent(x, -1, screenX, screenY, CurrentTime);
  XSync(x, False);
  return true;
}

bool button(uint32_t number, bool down) {
  Display* x = xDisplay();
  if (!x) return false;
  XTestFakeButtonEvent(x, number, down ? True : False, CurrentTime);
  XSync(x, False);
  return true;
}

bool key(uint32_t keysym, bool down) {
  Display* x = xDisplay();
  if (!x) return false;
  // Finds the key that carries the symbol but not the modifiers to reach it. On a usual layout 'a'
  // and 'A' give the same key, so the caller must press Shift with a call of its own.
  const KeyCode code = XKeysymToKeycode(x, keysym);
  if (code == 0) return false;
  XTestFakeKeyEvent(x, code, down ? True : False, CurrentTime);
  XSync(x, False);
  return true;
}

// Fails before typing anything when no key code is free. It blocks for about 90 ms per character,
// so a text of 20 takes some 1.8 seconds.
bool typeText(const std::string& utf8) {
  Display* x = xDisplay();
  if (!x) return false;
  int minCode = 0, maxCode = 0, perCode = 0;
  XDisplayKeycodes(x, &minCode, &maxCode);
  KeySym* map = XGetKeyboardMapping(x, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
  if (!map) return false;
  // The highest key code without a symbol is free to carry one.
  int spare = 0;
  for (int code = maxCode; code >= minCode && spare == 0; --code) {
    bool empty = true;
    // The table has perCode symbols for each key code, starting at minCode: with minCode 8 and
    // perCode 7, code 10 starts at entry 14.
    for (int i = 0; i < perCode && empty; ++i) empty = map[(code - minCode) * perCode + i] == NoSymbol;
    if (empty) spare = code;
  }
  XFree(map);
  if (spare == 0) return false;
  for (const wchar_t c : Encoding::utf8ToWide(utf8)) {
    const auto point = static_cast<KeySym>(c);
    KeySym syms[2];
    // Latin-1 characters are their own keysyms, others are the code point plus 0x01000000: U+00E9
    // stays 0xE9, U+20AC becomes 0x010020AC. Both shift levels get the same symbol, so a held
    // Shift does not change the character.
    syms[0] = syms[1] = point < 0x100 ? point : (0x01000000 | point);
    XChangeKeyboardMapping(x, spare, 2, syms, 1);
    XSync(x, False);
    // The receiving program reads the new mapping before the key, and handles the key before the
    // mapping changes again.
    g_usleep(30000);
    XTestFakeKeyEvent(x, static_cast<unsigned>(spare), True, CurrentTime);
    XTestFakeKeyEvent(x, static_cast<unsigned>(spare), False, CurrentTime);
    XSync(x, False);
    g_usleep(60000);
  }
  // The key code had no symbol before, so clearing it restores the mapping.
  KeySym none[2] = {NoSymbol, NoSymbol};
  XChangeKeyboardMapping(x, spare, 2, none, 1);
  XSync(x, False);
  return true;
}

bool composeText(WindowHandle window, const std::string& result) {
  TopLevelWindow* w = liveWindow(window);
  if (!w || !w->im) return false;
  GtkIMContext* im = w->im;
  // A handler may destroy the window during these signals; the reference keeps the context alive
  // to the last one, and w is not used after this.
  g_object_ref(im);
  g_signal_emit_by_name(im, "preedit-start");
  g_signal_emit_by_name(im, "preedit-changed");
  g_signal_emit_by_name(im, "commit", result.c_str());
  g_signal_emit_by_name(im, "preedit-end");
  g_object_unref(im);
  return true;
}

bool sendKey(WindowHandle window, uint32_t keysym, bool down, uint32_t modifiers) {
  TopLevelWindow* w = liveWindow(window);
  GdkWindow* top = w ? gtk_widget_get_window(w->window) : nullptr;
  if (!top) return false;
  GdkEvent* e = gdk_event_new(down ? GDK_KEY_PRESS : GDK_KEY_RELEASE);
  // gdk_event_free() releases the event's window, so the event needs a reference of its own.
  e->key.window = GDK_WINDOW(g_object_ref(top));
  e->key.send_event = TRUE;
  e->key.time = GDK_CURRENT_TIME;
  e->key.keyval = keysym;
  guint state = 0;
  if (modifiers & KeyTranslation::ModShift) state |= GDK_SHIFT_MASK;
  if (modifiers & KeyTranslation::ModControl) state |= GDK_CONTROL_MASK;
  if (modifiers & KeyTranslation::ModAlt) state |= GDK_MOD1_MASK;
  e->key.state = state;
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  // A real key event carries a hardware key code, so the first key that yields the symbol supplies
  // it. Without such a key both fields stay 0 and the event is still sent.
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_window_get_display(top)), keysym, &keys,
                                        &count) &&
      count > 0) {
    e->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
    e->key.group = static_cast<guint8>(keys[0].group);
  }
  g_free(keys);
  gdk_event_set_device(e, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_window_get_display(top))));
  // Handlers run before this returns and may destroy the window, so w is not touched afterwards.
  // The result true says the event was dispatched, not that it was used.
  gtk_main_do_event(e);
  gdk_event_free(e);
  return true;
}

uint64_t findWindow(const std::string& title, int64_t pid, Rect* rect) {
  Display* x = xDisplay();
  if (!x) return 0;
  ErrorTrap trap;
  const Window root = DefaultRootWindow(x);
  // Depth 2 covers the root's children and two levels below them.
  const Window w = findTitled(x, root, title, pid, 2);
  if (w && rect) {
    XWindowAttributes a{};
    XGetWindowAttributes(x, w, &a);
    int rx = 0, ry = 0;
    Window child = 0;
    // The attributes give a position relative to the parent, which may be a window manager's
    // frame, so the origin is translated to the root. A 300 by 200 window at (100, 50) gives {100,
    // 50, 400, 250}.
    XTranslateCoordinates(x, w, root, 0, 0, &rx, &ry, &child);
    *rect = {rx, ry, rx + a.width, ry + a.height};
  }
  return w;
}

// True means the request was sent: an error for a window that is gone is ignored, and a window
// manager may choose another place or size.
bool moveResizeWindow(uint64_t window, const Rect& rect) {
  Display* x = xDisplay();
  if (!x || !window) return false;
  ErrorTrap trap;
  XMoveResizeWindow(x, window, rect.left, rect.top, static_cast<unsigned>(rect.width()),
                    static_cast<unsigned>(rect.height()));
  XSync(x, False);
  return true;
}

bool raiseWindow(uint64_t window) {
  Display* x = xDisplay();
  if (!x || !window) return false;
  ErrorTrap trap;
  XRaiseWindow(x, window);
  XSync(x, False);
  return true;
}

bool requestClose(uint64_t window) {
  Display* x = xDisplay();
  if (!x || !window) return false;
  ErrorTrap trap;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  // With no event mask the message goes to the client that created the window, which decides
  // itself whether to close.
  XSendEvent(x, window, False, NoEventMask, &e);
  XSync(x, False);
  return true;
}

bool captureScreen(const Rect& area, std::vector<uint8_t>& rgb) {
  Display* x = xDisplay();
  if (!x || area.width() <= 0 || area.height() <= 0) return false;
  ErrorTrap trap;
  // The area must lie wholly on the screen. Otherwise the server refuses, the trap absorbs the
  // error and the null image gives false, with rgb unchanged.
  XImage* image = XGetImage(x, DefaultRootWindow(x), area.left, area.top, static_cast<unsigned>(area.width()),
                            static_cast<unsigned>(area.height()), AllPlanes, ZPixmap);
  if (!image) return false;
  rgb.resize(static_cast<size_t>(area.width()) * area.height() * 3);
  for (int32_t y = 0; y < area.height(); ++y) {
    for (int32_t xx = 0; xx < area.width(); ++xx) {
      const unsigned long p = XGetPixel(image, xx, y);
      uint8_t* out = &rgb[(static_cast<size_t>(y) * area.width() + xx) * 3];
      // The shifts fit pixels with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7:
      // 0x336699 gives 0x33, 0x66, 0x99.
      out[0] = static_cast<uint8_t>((p & image->red_mask) >> 16);
      out[1] = static_cast<uint8_t>((p & image->green_mask) >> 8);
      out[2] = static_cast<uint8_t>(p & image->blue_mask);
    }
  }
  XDestroyImage(image);
  return true;
}

bool saveScreenPng(const Rect& area, const std::string& path) {
  std::vector<uint8_t> rgb;
  if (!captureScreen(area, rgb)) return false;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, area.width(), area.height());
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int32_t y = 0; y < area.height(); ++y) {
    for (int32_t x = 0; x < area.width(); ++x) {
      const uint8_t* in = &rgb[(static_cast<size_t>(y) * area.width() + x) * 3];
      // Cairo's RGB24 is a 32-bit value in native byte order with the top byte unused, so 0x33,
      // 0x66, 0x99 becomes 0xFF336699.
      uint32_t pixel = (0xFFu << 24) | (in[0] << 16) | (in[1] << 8) | in[2];
      // Rows are stride bytes apart, which cairo chooses and which may exceed width * 4.
      std::memcpy(data + static_cast<size_t>(y) * stride + x * 4, &pixel, 4);
    }
  }
  // Cairo must be told of pixels written behind its back before it uses the surface again.
  cairo_surface_mark_dirty(s);
  const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}

}  // namespace Platform::SyntheticInput
