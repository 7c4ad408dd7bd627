// Widgets of other code (plug-ins' windows) shown over a rectangle of a program window: the
// window's drawing area moves into an overlay the first time, and each widget becomes an overlay
// child placed at its rectangle, above the back buffer.
#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/window/TopLevelWindow.h"
#include "platform/window/Window.h"

namespace Platform {

namespace {

// One record per widget held by a window. The record holds a reference on the widget but does not
// own the window; rect is relative to the overlay.
struct Embedded {
  GtkWidget* widget;
  TopLevelWindow* window;
  Rect rect;
};

// UI thread only, like every window.
std::vector<Embedded>& embedded() {
  static std::vector<Embedded> list;
  return list;
}

// Compares addresses only, so a pointer that was never embedded is not dereferenced.
std::vector<Embedded>::iterator findEmbedded(const void* widget) {
  return std::find_if(embedded().begin(), embedded().end(), [widget](const Embedded& e) { return e.widget == widget; });
}

// Answers the overlay's question where a child goes. FALSE leaves an unknown child to GTK's
// default placement; sizes below 1 are raised to 1, so a rectangle of width 0 still gets one
// pixel.
gboolean childPosition(GtkOverlay*, GtkWidget* child, GdkRectangle* allocation, gpointer) {
  const auto found = findEmbedded(child);
  if (found == embedded().end()) return FALSE;
  allocation->x = found->rect.left;
  allocation->y = found->rect.top;
  allocation->width = std::max(1, found->rect.width());
  allocation->height = std::max(1, found->rect.height());
  return TRUE;
}

GtkWidget* ensureOverlay(TopLevelWindow& w) {
  if (w.overlay) return w.overlay;
  GtkWidget* overlay = gtk_overlay_new();
  // Removing the area from the box drops the box's reference; without this extra one the area
  // could be destroyed before the overlay takes it.
  g_object_ref(w.area);
  gtk_container_remove(GTK_CONTAINER(w.box), w.area);
  gtk_container_add(GTK_CONTAINER(overlay), w.area);
  g_object_unref(w.area);
  gtk_widget_set_hexpand(overlay, TRUE);
  gtk_widget_set_vexpand(overlay, TRUE);
  gtk_box_pack_end(GTK_BOX(w.box), overlay, TRUE, TRUE, 0);
  g_signal_connect(overlay, "get-child-position", G_CALLBACK(childPosition), nullptr);
  gtk_widget_show(overlay);
  w.overlay = overlay;
  return overlay;
}

bool failWith(int error) {
  errno = error;
  return false;
}

}  // namespace

// True when the focus is on a visible embedded widget of this window or on anything nested inside
// one.
bool embeddedWidgetHasFocus(const TopLevelWindow& window) {
  if (!window.window || !GTK_IS_WINDOW(window.window)) return false;
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window.window));
  if (!focus) return false;
  for (const Embedded& e : embedded()) {
    if (e.window != &window || !gtk_widget_get_visible(e.widget)) continue;
    if (focus == e.widget || gtk_widget_is_ancestor(focus, e.widget)) return true;
  }
  return false;
}

bool embedWidget(WindowHandle handle, void* widget) {
  TopLevelWindow* w = liveWindow(handle);
  if (!w || w->destroyed || !widget || !GTK_IS_WIDGET(widget)) return failWith(EINVAL);
  const auto found = findEmbedded(widget);
  // Embedding again in the same window changes nothing: rectangle and visibility are kept.
  if (found != embedded().end() && found->window == w) return true;
  // Takes the widget out of another window first. A false result only means that it was in none.
  releaseEmbeddedWidget(widget);
  GtkWidget* child = GTK_WIDGET(widget);
  if (gtk_widget_get_parent(child)) return failWith(EBUSY);  // another container holds it
  GtkWidget* overlay = ensureOverlay(*w);
  // The window's own reference while it holds the widget; the overlay takes another.
  g_object_ref(child);
  // Starts hidden with an empty rectangle; callers place it and then call showEmbeddedWidget.
  gtk_widget_set_visible(child, FALSE);
  // Recorded before it joins the overlay, so childPosition finds it at the first layout.
  embedded().push_back({child, w, {0, 0, 0, 0}});
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), child);
  return true;
}

bool placeEmbeddedWidget(void* widget, const Rect& rect) {
  const auto found = findEmbedded(widget);
  if (found == embedded().end()) return failWith(ENOENT);
  // An unchanged rectangle costs no new layout.
  if (found->rect == rect) return true;
  found->rect = rect;
  gtk_widget_set_size_request(found->widget, std::max(1, rect.width()), std::max(1, rect.height()));
  // The resize makes the overlay ask childPosition again, which is how a move without a size
  // change takes effect.
  gtk_widget_queue_resize(found->widget);
  return true;
}

bool showEmbeddedWidget(void* widget, bool show) {
  const auto found = findEmbedded(widget);
  if (found == embedded().end()) return failWith(ENOENT);
  gtk_widget_set_visible(found->widget, show);
  return true;
}

// Reports the widget's own visible flag, which can be true while the window around it is hidden.
bool isEmbeddedWidgetShown(const void* widget) {
  const auto found = findEmbedded(widget);
  return found != embedded().end() && gtk_widget_get_visible(found->widget);
}

WindowHandle embeddingWindow(const void* widget) {
  const auto found = findEmbedded(widget);
  return found == embedded().end() ? nullptr : found->window;
}

bool releaseEmbeddedWidget(void* widget) {
  const auto found = findEmbedded(widget);
  if (found == embedded().end()) return failWith(ENOENT);
  // Both pointers are copied out because erasing the record invalidates the iterator.
  GtkWidget* child = found->widget;
  TopLevelWindow* w = found->window;
  embedded().erase(found);
  // The parent is checked because the widget may have left the overlay by another way.
  if (w->overlay && gtk_widget_get_parent(child) == w->overlay) gtk_container_remove(GTK_CONTAINER(w->overlay), child);
  // Gives back the reference taken in embedWidget; if it was the last, the widget ends here.
  g_object_unref(child);
  return true;
}

// Cuts the embedded widgets out of region. Only mapped ones count, and the minimum size of 1
// matches childPosition, so the hole is the rectangle the widget was given.
void excludeEmbeddedWidgets(const TopLevelWindow& window, cairo_region_t* region) {
  if (!window.overlay) return;
  for (const Embedded& e : embedded()) {
    if (e.window != &window || !gtk_widget_get_mapped(e.widget)) continue;
    const cairo_rectangle_int_t r{e.rect.left, e.rect.top, std::max(1, e.rect.width()), std::max(1, e.rect.height())};
    cairo_region_subtract_rectangle(region, &r);
  }
}

void releaseWindowWidgets(TopLevelWindow& window) {
  // The widgets are collected first because releaseEmbeddedWidget erases from the list being
  // walked.
  std::vector<GtkWidget*> held;
  for (const Embedded& e : embedded()) {
    if (e.window == &window) held.push_back(e.widget);
  }
  for (GtkWidget* widget : held) releaseEmbeddedWidget(widget);
}

}  // namespace Platform
