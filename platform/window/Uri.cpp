/*
 * Starts the desktop's default handler for a URI and builds file URIs from paths. Both launchers
 * answer with the result of the launch call itself and drop the error text.
 */
#include "platform/window/Uri.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstdio>

#include "platform/window/TopLevelWindow.h"

namespace Platform {

bool openUri(const std::string& uri) {
  GError* error = nullptr;
  const bool launched = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error) != FALSE;
  if (error) g_error_free(error);
  return launched;
}

bool showUri(WindowHandle window, const std::string& uri) {
  // Launched here rather than through gtk_show_uri_on_window: with a parent window the toolkit may
  // hand the page to a desktop portal and answer success before anything was shown.
  const TopLevelWindow* w = liveWindow(window);
  // A null or dead handle falls back to the default display. With no display at all the launch
  // still goes ahead, without a context.
  GdkDisplay* display = w ? gtk_widget_get_display(w->window) : gdk_display_get_default();
  GdkAppLaunchContext* context = display ? gdk_display_get_app_launch_context(display) : nullptr;
  GError* error = nullptr;
  const bool shown = g_app_info_launch_default_for_uri(uri.c_str(), context ? G_APP_LAUNCH_CONTEXT(context) : nullptr,
                                                       &error) != FALSE;
  if (error) g_error_free(error);
  if (context) g_object_unref(context);
  return shown;
}

std::string fileUri(const std::string& path) {
  std::string uri = "file://";
  for (const unsigned char c : path) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      uri += escaped;
    }
  }
  return uri;
}

}  // namespace Platform
