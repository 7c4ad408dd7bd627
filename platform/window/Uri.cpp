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
  const TopLevelWindow* w = liveWindow(window);
  GError* error = nullptr;
  const bool shown = gtk_show_uri_on_window(w ? GTK_WINDOW(w->window) : nullptr, uri.c_str(), GDK_CURRENT_TIME,
                                            &error) != FALSE;
  if (error) g_error_free(error);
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
