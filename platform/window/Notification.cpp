/*
 * Sends and withdraws desktop notifications through one GApplication, which both calls create on
 * first use and share. Text is converted to UTF-8 before it is handed to GIO.
 */
#include "platform/window/Notification.h"

#include <gio/gio.h>

#include "platform/system/Encoding.h"

namespace Platform::Notification {

namespace {

constexpr char kApplicationId[] = "kinelo.Cutlay2";

// The application the notices belong to, registered on the session bus once; null without a bus.
GApplication* application() {
  // A failure is kept too: once null, it stays null for the life of the process.
  static GApplication* app = [] {
    GApplication* made = g_application_new(kApplicationId, G_APPLICATION_NON_UNIQUE);
    GError* error = nullptr;
    // Registration of a non-unique application can succeed without a bus, so the connection is
    // checked as well; error is then still null.
    if (!g_application_register(made, nullptr, &error) || !g_application_get_dbus_connection(made)) {
      if (error) g_error_free(error);
      g_object_unref(made);
      return static_cast<GApplication*>(nullptr);
    }
    return made;
  }();
  return app;
}

}  // namespace

// True means the notice was handed over, not that it was displayed. Sending again under the same
// id replaces the earlier notice.
bool send(const std::string& id, const std::wstring& title, const std::wstring& body) {
  GApplication* app = application();
  if (!app) return false;
  GNotification* notice = g_notification_new(Encoding::wideToDisplayUtf8(title).c_str());
  g_notification_set_body(notice, Encoding::wideToDisplayUtf8(body).c_str());
  g_application_send_notification(app, id.c_str(), notice);
  g_object_unref(notice);
  return true;
}

bool withdraw(const std::string& id) {
  GApplication* app = application();
  if (!app) return false;
  g_application_withdraw_notification(app, id.c_str());
  return true;
}

}  // namespace Platform::Notification
