/*
 * Wraps a GTK top-level window whose close request runs a replaceable handler. The signal carries
 * the address of closeHandler_, so a handler set later takes effect without reconnecting; with
 * none set, closing does nothing.
 */
#include "platform/window/TopLevelWindow.h"

#include <gtk/gtk.h>

#include "platform/window/MainLoop.h"

namespace Platform {

namespace {

gboolean onDelete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* handler = static_cast<std::function<void()>*>(data);
  if (*handler) MainLoop::guard(*handler);
  return TRUE;  // the handler decides whether the window goes
}

}  // namespace

TopLevelWindow::TopLevelWindow(const std::string& title) {
  GtkWidget* w = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // GTK owns the first reference of a top-level window; this one keeps window_ valid even after
  // the widget is destroyed.
  g_object_ref_sink(w);
  gtk_window_set_title(GTK_WINDOW(w), title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(w), 1280, 720);
  g_signal_connect(w, "delete-event", G_CALLBACK(onDelete), &closeHandler_);
  window_ = w;
}

TopLevelWindow::~TopLevelWindow() {
  GtkWidget* w = GTK_WIDGET(window_);
  // Disconnected first, as closeHandler_ is about to go.
  g_signal_handlers_disconnect_by_data(w, &closeHandler_);
  gtk_widget_destroy(w);
  g_object_unref(w);
}

void TopLevelWindow::setCloseHandler(std::function<void()> handler) { closeHandler_ = std::move(handler); }

void TopLevelWindow::show() { gtk_widget_show_all(GTK_WIDGET(window_)); }

bool TopLevelWindow::isVisible() const { return gtk_widget_get_visible(GTK_WIDGET(window_)); }

}  // namespace Platform
