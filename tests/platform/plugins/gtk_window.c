/* A general plug-in showing its own GTK widget as a window of the host: a drawing area painted in
 * one colour, or with WITH_ENTRY a text entry that takes the keyboard. WITH_CONFIG also registers a
 * config menu (before its window); with CRASH_IN_CONFIG as well, that menu faults. It includes the toolkit's header,
 * which only the platform folders may, and goes beside the other test plug-ins. */
#include <gtk/gtk.h>

#include "kinelo2_plugin.h"

#define WINDOW_RED 0x20
#define WINDOW_GREEN 0xc0
#define WINDOW_BLUE 0x40

static GtkWidget* area;
static int configCalls;
static int draws;

static gboolean draw(GtkWidget* widget, cairo_t* cr, gpointer data) {
  (void)widget;
  (void)data;
  ++draws;
  cairo_set_source_rgb(cr, WINDOW_RED / 255.0, WINDOW_GREEN / 255.0, WINDOW_BLUE / 255.0);
  cairo_paint(cr);
  return TRUE;
}

#ifdef WITH_CONFIG
static void config(void* window, void* module) {
  (void)window;
  (void)module;
  ++configCalls;
#ifdef CRASH_IN_CONFIG
  *(volatile int*)0 = 1;
#endif
}
#endif

KINELO2_EXPORT void RegisterPlugin(HOST_APP_TABLE* host) {
  /* The plug-in owns its widget: the host shows it and gives it back. */
#ifdef WITH_ENTRY
  area = gtk_entry_new();
  g_object_ref_sink(area);
  host->registerWindowClient(u"GTK Entry", area);
  return;
#endif
  area = gtk_drawing_area_new();
  g_object_ref_sink(area);
  g_signal_connect(area, "draw", G_CALLBACK(draw), NULL);
#ifdef WITH_CONFIG
  host->registerConfigMenu(u"gtk config", config);
  host->registerWindowClient(u"GTK Window Config", area);
#else
  host->registerWindowClient(u"GTK Window", area);
#endif
}

KINELO2_EXPORT void UninitializePlugin(void) {
  if (!area) return;
  gtk_widget_destroy(area);
  g_object_unref(area);
  area = NULL;
}

KINELO2_EXPORT void* GetWindowWidget(void) { return area; }
KINELO2_EXPORT int GetConfigCalls(void) { return configCalls; }
KINELO2_EXPORT int GetDraws(void) { return draws; }
#ifdef WITH_ENTRY
KINELO2_EXPORT const char* GetEntryText(void) { return area ? gtk_entry_get_text(GTK_ENTRY(area)) : ""; }
/* The window's focus widget, whether or not the window has the desktop's keyboard focus. */
KINELO2_EXPORT int GetEntryFocused(void) { return area && gtk_widget_is_focus(area); }
#endif
