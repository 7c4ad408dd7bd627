/*
 * Implements top-level windows with Win32-like messages on top of GTK 3. A registry holds the
 * window classes and the set of live windows; a handle is looked up in that set before it is used,
 * so functions can refuse one whose window is gone. Messages, sent, posted or raised by idle
 * painting, run through deliver to the class procedure, which can pass them on to defWindowProc.
 * Drawing goes to a back buffer that is copied to the client area. Destruction takes a window out
 * of the set at once, but its memory stays until the last WindowHold on it ends.
 */
#include "platform/window/Window.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <exception>
#include <map>

#include "platform/system/Encoding.h"
#include "platform/window/MainLoop.h"
#include "platform/window/TopLevelWindow.h"

// After the layer's headers: Xlib's macros (Status, None, Bool) would rename their types.
#include <gdk/gdkx.h>

namespace Platform {

namespace {

// UI-thread state of the layer. Never destroyed: windows may outlive static destruction.
struct Registry {
  // Windows keep a pointer to their class record, so the container must not move its elements on
  // insertion. std::map guarantees that.
  std::map<std::string, WindowClassRecord> classes;
  std::unordered_set<TopLevelWindow*> live;
};

Registry& registry() {
  static Registry* r = new Registry();
  return *r;
}

std::string utf8(const std::wstring& text) { return Encoding::wideToDisplayUtf8(text); }

// Lets a failing function set errno and return false in one statement.
bool fail(int error) {
  errno = error;
  return false;
}

gboolean paintWhenIdle(gpointer data) {
  auto& w = *static_cast<TopLevelWindow*>(data);
  // The source ends with this call, so its id is cleared first. Otherwise destroyWindow or
  // updateWindow, called from the Paint handler, would remove a source that is already running
  // out.
  w.paintSource = 0;
  // A hidden window keeps its invalid flag; showWindow queues a new paint when the window becomes
  // visible.
  if (!w.invalid || w.destroyed || !gtk_widget_get_visible(w.window)) return G_SOURCE_REMOVE;
  // The handler may destroy the window, and the flag is still written afterwards, so the record
  // has to outlive the delivery.
  WindowHold hold(w);
  deliverGuarded(w, Message::Paint, 0, 0);
  // A handler that neither drew nor validated is not asked again until something new is invalid.
  w.invalid = false;
  return G_SOURCE_REMOVE;
}

struct Posted {
  WindowHandle window;
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
};

gboolean deliverPosted(gpointer data) {
  // Takes ownership of the record allocated by postMessage, so it is freed even when the window is
  // gone and nothing is delivered.
  std::unique_ptr<Posted> p(static_cast<Posted*>(data));
  if (TopLevelWindow* w = liveWindow(p->window)) deliverGuarded(*w, p->message, p->wParam, p->lParam);
  return G_SOURCE_REMOVE;
}

// Without a window manager nothing maximizes a window, so the layer does it itself.
bool desktopMaximizes(TopLevelWindow& w) {
  GdkScreen* screen = gtk_widget_get_screen(w.window);
  return GDK_IS_X11_SCREEN(screen) &&
         gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_WM_STATE_MAXIMIZED_VERT"));
}

Rect monitorArea(TopLevelWindow& w) {
  GdkDisplay* d = gtk_widget_get_display(w.window);
  const Rect r = getWindowRect(&w);
  // The window belongs to the monitor under its centre: one spanning x 100 to 900 is looked up at
  // x 500. If no monitor is found there the primary one is used, then the whole virtual screen.
  GdkMonitor* monitor = gdk_display_get_monitor_at_point(d, r.left + r.width() / 2, r.top + r.height() / 2);
  if (!monitor) monitor = gdk_display_get_primary_monitor(d);
  if (!monitor) return getVirtualScreen();
  GdkRectangle a{};
  gdk_monitor_get_workarea(monitor, &a);
  return {a.x, a.y, a.x + a.width, a.y + a.height};
}

// Tells the procedure that the placement state changed. The position is a local, so the handler
// may use the pointer only during the call; NoMove and NoSize mark the rectangle as the recorded
// one, not a new one.
void notifyPlacement(TopLevelWindow& w) {
  WindowPos pos{w.placed.left, w.placed.top, w.placed.width(), w.placed.height(),
                WindowPos::NoMove | WindowPos::NoSize};
  deliverGuarded(w, Message::WindowPosChanged, 0, reinterpret_cast<intptr_t>(&pos));
}

void maximize(TopLevelWindow& w) {
  if (desktopMaximizes(w)) {
    // Only a request to the window manager. The maximized flag is left alone here, and so are the
    // fields of the emulation.
    gtk_window_maximize(GTK_WINDOW(w.window));
    return;
  }
  if (w.maximized) return;
  // The rectangle must be read before the move below, because restore goes back to it. The early
  // return above protects it too: a second maximize would otherwise store the maximized rectangle.
  w.restored = getWindowRect(&w);
  w.maximized = true;
  w.emulatedMaximize = true;
  const Rect area = monitorArea(w);
  gtk_window_move(GTK_WINDOW(w.window), area.left, area.top);
  gtk_window_resize(GTK_WINDOW(w.window), area.width(), area.height());
  notifyPlacement(w);
}

// Undoes minimizing and maximizing independently, so a window that was maximized and then
// minimized loses both states. The emulated case puts back the rectangle saved by maximize: (100,
// 100, 900, 700) gives position 100, 100 and size 800 by 600.
void restore(TopLevelWindow& w) {
  if (w.minimized) gtk_window_deiconify(GTK_WINDOW(w.window));
  if (!w.maximized) return;
  if (!w.emulatedMaximize) {
    gtk_window_unmaximize(GTK_WINDOW(w.window));
    return;
  }
  // The flags are cleared before the notification, so a handler that asks isMaximized gets the new
  // state.
  w.maximized = false;
  w.emulatedMaximize = false;
  gtk_window_move(GTK_WINDOW(w.window), w.restored.left, w.restored.top);
  gtk_window_resize(GTK_WINDOW(w.window), std::max(1, w.restored.width()), std::max(1, w.restored.height()));
  notifyPlacement(w);
}

}  // namespace

// Null until the toolkit is ready, which createWindow reports as ENXIO and the screen queries as
// an empty rectangle.
GdkDisplay* display() { return MainLoop::toolkitReady() ? gdk_display_get_default() : nullptr; }

// ---- the window record ----

TopLevelWindow::TopLevelWindow(const WindowClassRecord* windowClass, uint32_t style, int32_t width, int32_t height)
    : windowClass(windowClass),
      style(style),
      window(gtk_window_new((style & StylePopup) ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL)),
      box(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)),
      area(gtk_drawing_area_new()),
      clientWidth(std::max(0, width)),
      clientHeight(std::max(0, height)) {
  // The record's own reference. It keeps the widget object valid after gtk_widget_destroy, for
  // code still running under a WindowHold, until the destructor drops it.
  g_object_ref_sink(window);
  gtk_widget_set_hexpand(area, TRUE);
  gtk_widget_set_vexpand(area, TRUE);
  // Packed from the end, so a widget packed from the start of the box, such as a menu bar, comes
  // to lie above the drawing area.
  gtk_box_pack_end(GTK_BOX(box), area, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), box);
  // A drawing area does not ask for pointer events by itself. Keys, focus and structure changes
  // are requested on the top-level window instead.
  gtk_widget_add_events(area, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                  GDK_SCROLL_MASK | GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
  gtk_widget_add_events(window, GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK | GDK_STRUCTURE_MASK);
  im = gtk_im_multicontext_new();
}

TopLevelWindow::~TopLevelWindow() {
  if (im) g_object_unref(im);
  g_object_unref(window);
}

// Creates the buffer on first use and replaces it when the client size has changed, but never
// while a drawing is open, since that drawing still refers to the old surface. A replaced buffer
// starts without the old contents, and references to the earlier one are no longer valid.
Draw::Surface& TopLevelWindow::backBuffer() {
  if (!buffer || (drawings == 0 && (buffer->width() != clientWidth || buffer->height() != clientHeight))) {
    buffer = std::make_unique<Draw::Surface>(clientWidth, clientHeight);
  }
  return *buffer;
}

void TopLevelWindow::blit(cairo_t* cr) {
  cairo_save(cr);
  // Source replaces the target pixels, alpha included, instead of blending the buffer over what
  // was there.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  if (buffer && buffer->status() == Draw::kOk) {
    cairo_surface_flush(buffer->handle());
    cairo_set_source_surface(cr, buffer->handle(), 0, 0);
  } else {
    // Without a usable buffer the area is filled with black rather than left undefined.
    cairo_set_source_rgb(cr, 0, 0, 0);
  }
  cairo_paint(cr);
  cairo_restore(cr);
}

void TopLevelWindow::present() { presentAreas({}); }

// Copies the given parts of the back buffer to the screen, or the whole client area when the list
// is empty. Areas are in client pixels with exclusive right and bottom edges, so left 10 and right
// 30 give a width of 20.
void TopLevelWindow::presentAreas(const std::vector<Draw::PixelArea>& areas) {
  // Drawn at once, not at the next frame, so that progress drawn while the program is busy shows.
  // While GTK paints, the paint itself copies the buffer.
  GdkWindow* target = areaWindow();
  if (destroyed || painting || !target || !gtk_widget_get_mapped(area)) return;
  const cairo_rectangle_int_t whole{0, 0, gdk_window_get_width(target), gdk_window_get_height(target)};
  cairo_region_t* region = nullptr;
  if (areas.empty()) {
    region = cairo_region_create_rectangle(&whole);
  } else {
    region = cairo_region_create();
    for (const Draw::PixelArea& a : areas) {
      const cairo_rectangle_int_t r{a.left, a.top, a.right - a.left, a.bottom - a.top};
      cairo_region_union_rectangle(region, &r);
    }
    // Areas may reach beyond the client area; only the part inside it is drawn.
    cairo_region_intersect_rectangle(region, &whole);
  }
  // Embedded widgets lie above the program's drawing, so their rectangles are taken out before the
  // copy.
  excludeEmbeddedWidgets(*this, region);
  GdkDrawingContext* context = gdk_window_begin_draw_frame(target, region);
  if (context) {
    cairo_t* cr = gdk_drawing_context_get_cairo_context(context);
    // The drawing context of a child window is not clipped to the region.
    gdk_cairo_region(cr, region);
    cairo_clip(cr);
    blit(cr);
    gdk_window_end_draw_frame(target, context);
  }
  cairo_region_destroy(region);
  // Sends the buffered requests to the display now. A busy program may not return to the main loop
  // for a while, and the frame would wait until then.
  gdk_display_flush(gdk_window_get_display(target));
}

WindowHold::~WindowHold() {
  // The last hold frees a destroyed window, so nested deliveries can each hold it and only the
  // outermost one deletes it. Code must not touch the window after its own hold has ended.
  if (--window_.holds == 0 && window_.destroyed) delete &window_;
}

// Compares the handle with the set and does not dereference it first, so a pointer to a freed
// window is acceptable input. The result is null for it.
TopLevelWindow* liveWindow(WindowHandle handle) {
  if (!handle) return nullptr;
  const auto& live = registry().live;
  return live.count(handle) ? handle : nullptr;
}

const std::unordered_set<TopLevelWindow*>& liveWindows() { return registry().live; }

// Calls the class procedure directly and lets its exceptions reach the caller. The hold covers the
// call, as the procedure may destroy its own window.
intptr_t deliver(TopLevelWindow& window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  WindowHold hold(window);
  if (window.windowClass && window.windowClass->proc) return window.windowClass->proc(&window, message, wParam, lParam);
  return defWindowProc(&window, message, wParam, lParam);
}

// Runs the delivery under MainLoop::guard, for callers inside toolkit callbacks. The return value
// tells whether the window still exists. The result is written only when the procedure returns
// normally, so a caller should initialise it.
bool deliverGuarded(TopLevelWindow& window, uint32_t message, uintptr_t wParam, intptr_t lParam, intptr_t* result) {
  WindowHold hold(window);
  MainLoop::guard([&] {
    const intptr_t r = deliver(window, message, wParam, lParam);
    if (result) *result = r;
  });
  // Evaluated before the hold above is released, so the record can still be read.
  return !window.destroyed;
}

void invalidate(TopLevelWindow& w) {
  w.invalid = true;
  // One queued source serves any number of invalidations. Its idle priority lets posted messages,
  // which use the higher default priority, go first. It carries a bare pointer to the window,
  // which is why destroyWindow must remove it.
  if (!w.paintSource) w.paintSource = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, paintWhenIdle, &w, nullptr);
}

// ---- classes and lifetime ----

bool registerWindowClass(const char* name, WindowProc proc, const uint8_t* iconPng, size_t iconSize) {
  if (!name || !proc) return fail(EINVAL);
  Registry& r = registry();
  if (r.classes.count(name)) return fail(EEXIST);
  WindowClassRecord record{name, proc, nullptr};
  // The icon is optional: if the data does not decode, the class is registered without one and the
  // call still succeeds.
  if (iconPng && iconSize > 0) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (loader && gdk_pixbuf_loader_write(loader, iconPng, iconSize, nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
      // The loader owns the pixbuf, so the record takes its own reference before the loader is
      // released. unregisterWindowClass gives it back.
      if (GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader)) record.icon = GDK_PIXBUF(g_object_ref(icon));
    }
    if (loader) g_object_unref(loader);
  }
  r.classes.emplace(name, std::move(record));
  return true;
}

bool unregisterWindowClass(const char* name) {
  Registry& r = registry();
  auto it = name ? r.classes.find(name) : r.classes.end();
  if (it == r.classes.end()) return fail(ENOENT);
  for (TopLevelWindow* w : r.live) {
    // Live windows point into the record, so erasing it now would leave them with a dangling
    // class.
    if (w->windowClass == &it->second) return fail(EBUSY);
  }
  if (it->second.icon) g_object_unref(it->second.icon);
  r.classes.erase(it);
  return true;
}

// Builds the widgets, then lets the procedure accept or refuse the window. The window is
// registered as live before Create is sent, so the handler can already use its handle with the
// other functions. It is returned hidden.
WindowHandle createWindow(const char* className, const std::wstring& title, uint32_t style, int32_t x, int32_t y,
                          int32_t width, int32_t height, WindowHandle owner) {
  if (!display()) {
    errno = ENXIO;
    return nullptr;
  }
  Registry& r = registry();
  auto it = className ? r.classes.find(className) : r.classes.end();
  if (it == r.classes.end()) {
    errno = ENOENT;
    return nullptr;
  }
  auto* w = new TopLevelWindow(&it->second, style, width, height);
  r.live.insert(w);
  // Create may destroy the window. The hold lets the checks of the destroyed flag below still read
  // it.
  WindowHold hold(*w);
  w->title = title;
  gtk_window_set_title(GTK_WINDOW(w->window), utf8(title).c_str());
  if (it->second.icon) gtk_window_set_icon(GTK_WINDOW(w->window), it->second.icon);
  // GTK needs a size of at least one pixel, while callers may pass 0.
  gtk_window_set_default_size(GTK_WINDOW(w->window), std::max(1, width), std::max(1, height));
  // The window is moved only when both coordinates are given; a single default leaves the
  // placement to the desktop.
  if (x != kDefaultPosition && y != kDefaultPosition) gtk_window_move(GTK_WINDOW(w->window), x, y);
  // A first record of the placement, with 0 in place of a default coordinate: x 100 and width 800
  // give left 100 and right 900.
  w->placed = {x == kDefaultPosition ? 0 : x, y == kDefaultPosition ? 0 : y, 0, 0};
  w->placed.right = w->placed.left + width;
  w->placed.bottom = w->placed.top + height;
  if (TopLevelWindow* o = liveWindow(owner)) gtk_window_set_transient_for(GTK_WINDOW(w->window), GTK_WINDOW(o->window));
  if (style & StyleOwned) {
    // A tool window of its owner: no task bar entry, and no minimise box (a dialog's frame).
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(w->window), TRUE);
    gtk_window_set_type_hint(GTK_WINDOW(w->window), GDK_WINDOW_TYPE_HINT_DIALOG);
  }
  if (style & StyleTransparent) {
    // An empty input shape hands every pointer event to the window below; the toolkit resets the
    // shape when it maps the window, so it is set after every map.
    g_signal_connect_after(w->window, "map", G_CALLBACK(+[](GtkWidget* widget, gpointer) {
                             cairo_region_t* none = cairo_region_create();
                             gdk_window_input_shape_combine_region(gtk_widget_get_window(widget), none, 0, 0);
                             cairo_region_destroy(none);
                           }),
                           nullptr);
    gtk_window_set_accept_focus(GTK_WINDOW(w->window), FALSE);
  }
  // Connected after the setup above and before Create, so events caused by the handler already
  // reach the window.
  connectWindowEvents(*w);

  // Create sees the caller's values unchanged, including kDefaultPosition. The structure lives on
  // this stack frame, so the handler must copy what it wants to keep.
  CreateParams params{it->second.name.c_str(), x, y, width, height, owner};
  intptr_t created = 0;
  try {
    created = deliver(*w, Message::Create, 0, reinterpret_cast<intptr_t>(&params));
  } catch (...) {
    // The first error is the one reported; what the window's end raises on the way is not.
    try {
      if (!w->destroyed) destroyWindow(w);
    } catch (...) {
    }
    throw;
  }
  if (created == -1) {
    if (!w->destroyed) destroyWindow(w);
    errno = ECANCELED;
    return nullptr;
  }
  // The handler may have destroyed the window itself and still answered something other than -1.
  // The caller must not receive that handle.
  if (w->destroyed) {
    errno = ECANCELED;
    return nullptr;
  }
  if (style & StylePopup) return w;
  MinMaxInfo limits{};
  deliver(*w, Message::GetMinMaxInfo, 0, reinterpret_cast<intptr_t>(&limits));
  // The limits start at zero, so a handler that leaves them alone sets no minimum size.
  if (limits.minTrackSize.x > 0 || limits.minTrackSize.y > 0) {
    GdkGeometry geometry{};
    geometry.min_width = limits.minTrackSize.x;
    geometry.min_height = limits.minTrackSize.y;
    gtk_window_set_geometry_hints(GTK_WINDOW(w->window), nullptr, &geometry, GDK_HINT_MIN_SIZE);
  }
  return w;
}

// Sends Destroy while the window is still live, then dismantles it. The order matters: the handle
// is made invalid first, then sources and signals are cut, and only then is the widget destroyed.
bool destroyWindow(WindowHandle handle) {
  TopLevelWindow* w = liveWindow(handle);
  if (!w || w->destroyed) return fail(EINVAL);
  // The steps below still use the record after the window is marked destroyed, and an inner hold
  // would otherwise free it.
  WindowHold hold(*w);
  // The window goes also when its procedure fails on the way; the failure is raised afterwards.
  std::exception_ptr failure;
  try {
    deliver(*w, Message::Destroy, 0, 0);
  } catch (...) {
    failure = std::current_exception();
  }
  // From here on liveWindow no longer finds the window, so code called during the teardown cannot
  // reach it through its handle.
  w->destroyed = true;
  registry().live.erase(w);
  forgetWindow(*w);
  endDrag(*w);
  detachMenu(*w);
  // Both sources carry a pointer to this window and would otherwise fire after it is freed.
  if (w->paintSource) g_source_remove(w->paintSource);
  if (w->hoverSource) g_source_remove(w->hoverSource);
  w->paintSource = w->hoverSource = 0;
  // Handlers are matched by their data pointer. They must go before gtk_widget_destroy, which
  // emits signals of its own that would reach a dismantled window.
  g_signal_handlers_disconnect_by_data(w->window, w);
  g_signal_handlers_disconnect_by_data(w->area, w);
  g_signal_handlers_disconnect_by_data(w->im, w);
  // Foreign widgets are given back, not destroyed with the window.
  releaseWindowWidgets(*w);
  gtk_widget_destroy(w->window);
  if (failure) std::rethrow_exception(failure);
  return true;
}

bool isWindow(WindowHandle window) { return liveWindow(window) != nullptr; }

// ---- messages ----

intptr_t sendMessage(WindowHandle handle, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  TopLevelWindow* w = liveWindow(handle);
  if (!w) {
    errno = EINVAL;
    return 0;
  }
  // Synchronous and unguarded: an exception from the procedure passes through to the sender.
  return deliver(*w, message, wParam, lParam);
}

bool postMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // GLib allows adding an idle source from any thread, so the window is not looked up here but on
  // delivery in the UI thread. Sources of equal priority run in the order they were added, which
  // keeps the posting order. True therefore means queued, not delivered.
  g_idle_add_full(G_PRIORITY_DEFAULT, deliverPosted, new Posted{window, message, wParam, lParam}, nullptr);
  return true;
}

void postQuitMessage() { MainLoop::quit(); }

// Gives the default reaction to a message. Several cases send a follow-up message back to the
// procedure, so a program can handle ContextMenu or Char without knowing which input caused it.
// The chain ends because an unhandled ContextMenu or Char falls to the default case and returns 0.
intptr_t defWindowProc(WindowHandle handle, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  TopLevelWindow* w = liveWindow(handle);
  if (!w) return 0;
  switch (message) {
    case Message::Close: destroyWindow(w); return 0;
    case Message::Paint: w->invalid = false; return 0;
    case Message::RButtonUp: {
      // Mouse messages carry client coordinates, but ContextMenu carries screen coordinates.
      const Point screen = clientToScreen(w, {pointX(lParam), pointY(lParam)});
      return sendMessage(w, Message::ContextMenu, reinterpret_cast<uintptr_t>(w), makeLParam(screen.x, screen.y));
    }
    case Message::KeyUp:
      // An lParam of -1 marks a menu opened from the keyboard, which has no pointer position.
      // Shift+F10 below uses the same value.
      if (wParam == VirtualKey::Apps) return sendMessage(w, Message::ContextMenu, reinterpret_cast<uintptr_t>(w), -1);
      return 0;
    case Message::SysKeyDown:
      if (wParam == VirtualKey::F10 && getKeyState(VirtualKey::Shift)) {
        return sendMessage(w, Message::ContextMenu, reinterpret_cast<uintptr_t>(w), -1);
      }
      // Records that the procedure left the key to the default handling instead of consuming it.
      w->sysDefaultReached = true;
      return 0;
    case Message::SysChar:
    case Message::SysKeyUp: w->sysDefaultReached = true; return 0;
    case Message::ImeComposition:
      if (lParam & ImeResultString) {
        // Loops over a copy, since a handler may change the stored result or destroy the window.
        // The text "ab" sends ImeChar for a and then b, and each becomes a Char unless the
        // procedure handles it.
        for (wchar_t c : std::wstring(w->imeResult)) sendMessage(w, Message::ImeChar, static_cast<uintptr_t>(c), 1);
      }
      return 0;
    case Message::ImeChar: return sendMessage(w, Message::Char, wParam, lParam);
    default: return 0;
  }
}

void setUserData(WindowHandle handle, void* data) {
  if (TopLevelWindow* w = liveWindow(handle)) w->userData = data;
}

void* getUserData(WindowHandle handle) {
  TopLevelWindow* w = liveWindow(handle);
  return w ? w->userData : nullptr;
}

// ---- showing and placement ----

bool showWindow(WindowHandle handle, ShowCommand command) {
  TopLevelWindow* w = liveWindow(handle);
  if (!w) return fail(EINVAL);
  // Showing and hiding emit signals whose handlers may destroy the window, and it is used again
  // after the switch.
  WindowHold hold(*w);
  const bool wasVisible = gtk_widget_get_visible(w->window);
  switch (command) {
    case ShowCommand::Hide: gtk_widget_hide(w->window); break;
    case ShowCommand::Show: gtk_widget_show_all(w->window); break;
    case ShowCommand::Maximize:
      // Maximizing comes before showing, so a hidden window does not first appear at its old size.
      maximize(*w);
      gtk_widget_show_all(w->window);
      break;
    case ShowCommand::Restore:
      restore(*w);
      gtk_widget_show_all(w->window);
      break;
    case ShowCommand::Minimize:
      gtk_widget_show_all(w->window);
      gtk_window_iconify(GTK_WINDOW(w->window));
      break;
  }
  // Only the change from hidden to visible asks for a paint; showing a visible window again does
  // not.
  if (!wasVisible && gtk_widget_get_visible(w->window)) invalidate(*w);
  return true;
}

bool isVisible(WindowHandle handle) {
  TopLevelWindow* w = liveWindow(handle);
  return w && gtk_widget_get_visible(w->window);
}

bool isMaximized(WindowHandle handle) {
  TopLevelWindow* w = liveWindow(handle);
  return w && w->maximized;
}

bool isMinimized(WindowHandle handle) {
  TopLevelWindow* w = liveWindow(handle);
  return w && w->minimized;
}

bool invalidateWindow(WindowHandle handle) {
  TopLevelWindow* w = liveWindow(handle);
  if (!w) return fail(EINVAL);
  invalidate(*w);
  return true;
}

bool validateWindow(WindowHandle handle) {
  TopLevelWindow* w = liveWindow(handle);
  if (!w) return fail(EINVAL);
  w->invalid = false;
  return true;
}

// Paints now if a paint is due. It does nothing and succeeds for a valid or hidden window.
bool updateWindow(WindowHandle handle) {
  TopLevelWindow* w = liveWindow(handle);
  if (!w) return fail(EINVAL);
  if (!w->invalid || !gtk_widget_get_visible(w->window)) return true;
  // The queued paint is replaced by the one sent here, so it is removed to avoid a second run.
  if (w->paintSource) g_source_remove(w->paintSource);
  w->paintSource = 0;
  WindowHold hold(*w);
  deliver(*w, Message::Paint, 0, 0);
  w->invalid = false;
  return true;
}

bool setWindowText(WindowHandle handle, const std::wstring& text) {
  TopLevelWindow* w = liveWindow(handle);
  if (!w) return fail(EINVAL);
  w->title = text;
  gtk_window_set_title(GTK_WINDOW(w->window), utf8(text).c_str());
  return true;
}

std::wstring getWindowText(WindowHandle handle) {
  TopLevelWindow* w = liveWindow(handle);
  return w ? w->title : std::wstring();
}

Rect getWindowRect(WindowHandle handle) {
  TopLevelWindow* w = liveWindow(handle);
  if (!w) return {};
  gint x = 0, y = 0, width = 0, height = 0;
  gtk_window_get_position(GTK_WINDOW(w->window), &x, &y);
  gtk_window_get_size(GTK_WINDOW(w->window), &width, &height);
  return {x, y, x + width, y + height};
}

Rect getClientRect(WindowHandle handle) {
  TopLevelWindow* w = liveWindow(handle);
  return w ? Rect{0, 0, w->clientWidth, w->clientHeight} : Rect{};
}

bool moveWindow(WindowHandle handle, int32_t x, int32_t y, int32_t width, int32_t height) {
  TopLevelWindow* w = liveWindow(handle);
  if (!w) return fail(EINVAL);
  WindowHold hold(*w);
  // Restoring comes first because it may move the window back to its saved rectangle, which would
  // override the new one.
  if (w->maximized) restore(*w);
  gtk_window_move(GTK_WINDOW(w->window), x, y);
  // The toolkit keeps a window of fixed size at least 200 pixels high unless it asks for a size.
  if (!gtk_window_get_resizable(GTK_WINDOW(w->window))) {
    gtk_widget_set_size_request(w->window, std::max(1, width), std::max(1, height));
  }
  gtk_window_resize(GTK_WINDOW(w->window), std::max(1, width), std::max(1, height));
  return true;
}

// Only moves: unlike moveWindow it does not restore a maximized window.
bool setWindowPosition(WindowHandle handle, int32_t x, int32_t y) {
  TopLevelWindow* w = liveWindow(handle);
  if (!w) return fail(EINVAL);
  gtk_window_move(GTK_WINDOW(w->window), x, y);
  return true;
}

// A handle that is not live gives the point back unchanged.
Point clientToScreen(WindowHandle handle, Point client) {
  TopLevelWindow* w = liveWindow(handle);
  if (!w) return client;
  // The drawing area has a GDK window only once it is realized. Its own origin accounts for a menu
  // bar above it; before that the window's position is used.
  if (GdkWindow* a = w->areaWindow()) {
    gint x = 0, y = 0;
    gdk_window_get_root_coords(a, client.x, client.y, &x, &y);
    return {x, y};
  }
  const Rect r = getWindowRect(w);
  return {r.left + client.x, r.top + client.y};
}

// Subtracts the screen position of the client origin: with the origin at (100, 130), the screen
// point (150, 200) becomes (50, 70).
Point screenToClient(WindowHandle handle, Point screen) {
  const Point origin = clientToScreen(handle, {0, 0});
  return {screen.x - origin.x, screen.y - origin.y};
}

Rect getWorkArea(Point screen) {
  GdkDisplay* d = display();
  if (!d) return {};
  GdkMonitor* monitor = gdk_display_get_monitor_at_point(d, screen.x, screen.y);
  if (!monitor) monitor = gdk_display_get_primary_monitor(d);
  if (!monitor) return getVirtualScreen();
  GdkRectangle a{};
  gdk_monitor_get_workarea(monitor, &a);
  return {a.x, a.y, a.x + a.width, a.y + a.height};
}

Rect getVirtualScreen() {
  GdkDisplay* d = display();
  if (!d) return {};
  // Starts inside out, so the first monitor sets all four edges. Two monitors of 1920 by 1080 side
  // by side give (0, 0, 3840, 1080); with none, the empty rectangle is returned instead of these
  // limits.
  Rect all{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  const int n = gdk_display_get_n_monitors(d);
  for (int i = 0; i < n; ++i) {
    GdkRectangle g{};
    gdk_monitor_get_geometry(gdk_display_get_monitor(d, i), &g);
    all.left = std::min(all.left, g.x);
    all.top = std::min(all.top, g.y);
    all.right = std::max(all.right, g.x + g.width);
    all.bottom = std::max(all.bottom, g.y + g.height);
  }
  return n > 0 ? all : Rect{};
}

// The window record is itself the surface, so the pointer is valid only as long as the window.
Draw::WindowSurface* windowSurface(WindowHandle handle) { return liveWindow(handle); }

void* toolkitWindow(WindowHandle handle) {
  TopLevelWindow* w = liveWindow(handle);
  return w ? w->window : nullptr;
}

bool setToolkitOwner(WindowHandle handle, void* toolkitOwner) {
  TopLevelWindow* w = liveWindow(handle);
  if (!w || !toolkitOwner || !GTK_IS_WINDOW(toolkitOwner)) return fail(EINVAL);
  gtk_window_set_transient_for(GTK_WINDOW(w->window), GTK_WINDOW(toolkitOwner));
  return true;
}

// The answer must be kept and passed to enableToolkitWindow, which cannot find out by itself
// whether the window was modal. False also stands for a null pointer or something that is not a
// GTK window.
bool disableToolkitWindow(void* toolkitWindow) {
  if (!toolkitWindow || !GTK_IS_WINDOW(toolkitWindow)) return false;
  const bool modal = gtk_window_get_modal(GTK_WINDOW(toolkitWindow)) != FALSE;
  // Dropping the modal flag of a shown window releases its grab.
  if (modal) gtk_window_set_modal(GTK_WINDOW(toolkitWindow), FALSE);
  gtk_widget_set_sensitive(GTK_WIDGET(toolkitWindow), FALSE);
  return modal;
}

void enableToolkitWindow(void* toolkitWindow, bool modal) {
  if (!toolkitWindow || !GTK_IS_WINDOW(toolkitWindow)) return;
  gtk_widget_set_sensitive(GTK_WIDGET(toolkitWindow), TRUE);
  // Modality returns after sensitivity, so the window can take input by the time it holds the grab
  // again.
  if (modal) gtk_window_set_modal(GTK_WINDOW(toolkitWindow), TRUE);
}

Rect getToolkitWindowRect(void* toolkitWindow) {
  if (!toolkitWindow || !GTK_IS_WINDOW(toolkitWindow)) return {};
  gint x = 0, y = 0, width = 0, height = 0;
  gtk_window_get_position(GTK_WINDOW(toolkitWindow), &x, &y);
  gtk_window_get_size(GTK_WINDOW(toolkitWindow), &width, &height);
  return {x, y, x + width, y + height};
}

bool enableWindow(WindowHandle handle, bool enabled) {
  TopLevelWindow* w = liveWindow(handle);
  if (!w) return fail(EINVAL);
  gtk_widget_set_sensitive(w->window, enabled ? TRUE : FALSE);
  return true;
}

bool isWindowEnabled(WindowHandle handle) {
  TopLevelWindow* w = liveWindow(handle);
  // False has two meanings here; errno is set to EINVAL only for a handle that is not live.
  if (!w) return fail(EINVAL);
  return gtk_widget_get_sensitive(w->window) != FALSE;
}

bool setForegroundWindow(WindowHandle handle) {
  TopLevelWindow* w = liveWindow(handle);
  if (!w) return fail(EINVAL);
  gtk_window_present(GTK_WINDOW(w->window));
  return true;
}

// Null when none of this program's windows is active, for example while another program has the
// focus.
WindowHandle getForegroundWindow() {
  for (TopLevelWindow* w : liveWindows()) {
    if (gtk_window_is_active(GTK_WINDOW(w->window))) return w;
  }
  return nullptr;
}

}  // namespace Platform

namespace Platform {

bool setWindowDecorated(WindowHandle window, bool decorated) {
  TopLevelWindow* w = liveWindow(window);
  if (!w) return fail(EINVAL);
  gtk_window_set_decorated(GTK_WINDOW(w->window), decorated ? TRUE : FALSE);
  return true;
}

// Should come before moveWindow for a fixed-size window, because moveWindow sets a size request
// only when the window is already not resizable.
bool setWindowResizable(WindowHandle window, bool resizable) {
  TopLevelWindow* w = liveWindow(window);
  if (!w) return fail(EINVAL);
  gtk_window_set_resizable(GTK_WINDOW(w->window), resizable ? TRUE : FALSE);
  // A window the user cannot resize is exactly as large as moveWindow makes it: a least size
  // would keep it taller than its contents.
  if (!resizable)
    gtk_window_set_geometry_hints(GTK_WINDOW(w->window), nullptr, nullptr, static_cast<GdkWindowHints>(0));
  return true;
}

bool beginResizeDrag(WindowHandle window, ResizeEdge edge, Point screen) {
  TopLevelWindow* w = liveWindow(window);
  if (!w) return fail(EINVAL);
  // Indexed by ResizeEdge, so both lists must keep the same order: Left is 3 and picks the west
  // edge.
  static constexpr GdkWindowEdge kEdges[] = {
      GDK_WINDOW_EDGE_NORTH_WEST, GDK_WINDOW_EDGE_NORTH,      GDK_WINDOW_EDGE_NORTH_EAST, GDK_WINDOW_EDGE_WEST,
      GDK_WINDOW_EDGE_EAST,       GDK_WINDOW_EDGE_SOUTH_WEST, GDK_WINDOW_EDGE_SOUTH,      GDK_WINDOW_EDGE_SOUTH_EAST};
  // Without a window manager GDK moves the window itself while the button is held.
  gtk_window_begin_resize_drag(GTK_WINDOW(w->window), kEdges[static_cast<int>(edge)], 1, screen.x, screen.y,
                               gtk_get_current_event_time());
  return true;
}

bool beginMoveDrag(WindowHandle window, Point screen) {
  TopLevelWindow* w = liveWindow(window);
  if (!w) return fail(EINVAL);
  // Without a window manager GDK moves the window itself while the button is held.
  gtk_window_begin_move_drag(GTK_WINDOW(w->window), 1, screen.x, screen.y, gtk_get_current_event_time());
  return true;
}

}  // namespace Platform
