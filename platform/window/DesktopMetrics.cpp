#include "platform/window/DesktopMetrics.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <locale.h>

#include <cstdlib>

#include "platform/window/MainLoop.h"

namespace Platform::DesktopMetrics {

namespace {

// Opens the default display through GTK. Numbers must keep the "C" locale, so GTK is told not to
// set the locale when this is the first use of GTK in the process.
GdkDisplay* openDisplay() {
  if (GdkDisplay* display = gdk_display_get_default()) return display;
  static bool prepared = false;
  if (!prepared) {
    prepared = true;
    gtk_disable_setlocale();
    gdk_set_allowed_backends("x11");
  }
  if (!MainLoop::openToolkitDisplay(nullptr, nullptr)) return nullptr;
  MainLoop::useDevicePixels();
  return gdk_display_get_default();
}

}  // namespace

double dpiFromResources(const char* resources) {
  if (!resources) return 0;
  XrmInitialize();
  XrmDatabase db = XrmGetStringDatabase(resources);
  if (!db) return 0;
  double dpi = 0;
  char* type = nullptr;
  XrmValue value{};
  if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    char* end = nullptr;
    const double v = strtod_l(value.addr, &end, c);
    if (end != value.addr && v > 0) dpi = v;
  }
  XrmDestroyDatabase(db);
  return dpi;
}

Metrics query() {
  Metrics m;
  GdkDisplay* display = openDisplay();
  if (!display || !GDK_IS_X11_DISPLAY(display)) return m;
  m.display = true;

  if (GtkSettings* settings = gtk_settings_get_for_screen(gdk_display_get_default_screen(display))) {
    gint doubleClick = -1, drag = -1, blinkCycle = -1, xftDpi = -1;
    g_object_get(settings, "gtk-double-click-time", &doubleClick, "gtk-dnd-drag-threshold", &drag,
                 "gtk-cursor-blink-time", &blinkCycle, "gtk-xft-dpi", &xftDpi, nullptr);
    if (doubleClick > 0) m.doubleClickTime = doubleClick;
    if (drag >= 0) m.dragThreshold = drag;
    // GTK gives the whole on-off cycle; the caret timer toggles at every half.
    if (blinkCycle >= 2) m.caretBlinkTime = blinkCycle / 2;
    if (xftDpi > 0) m.dpi = xftDpi / 1024.0;
  }

  Display* x = gdk_x11_display_get_xdisplay(display);
  unsigned int delay = 0, interval = 0;
  if (XkbGetAutoRepeatRate(x, XkbUseCoreKbd, &delay, &interval)) {
    if (delay > 0) m.keyRepeatDelay = static_cast<int32_t>(delay);
    if (interval > 0) m.keyRepeatInterval = static_cast<int32_t>(interval);
  }
  // The X resource wins over the desktop's font setting: it is what every X client reads.
  if (const double dpi = dpiFromResources(XResourceManagerString(x)); dpi > 0) m.dpi = dpi;

  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (monitor) {
    GdkRectangle area{};
    gdk_monitor_get_geometry(monitor, &area);
    const int scale = gdk_monitor_get_scale_factor(monitor);
    m.screenWidth = area.width * scale;
    m.screenHeight = area.height * scale;
  }
  return m;
}

}  // namespace Platform::DesktopMetrics
