#pragma once

#include <cstdint>
#include <memory>

#include "ui/window/OneShotTimer.h"

namespace Window {

// The desktop notice "ファイル出力が完了しました" titled "Kinelo Cutlay2", withdrawn after five
// seconds, at the next notice or when the application ends: two notices in a row show one, which
// goes five seconds after the second. UI thread only.
void showTrayNotification();

// ---- the parts the notice is made of ----

constexpr int32_t kTrayNotificationMs = 5000;
// Withdraws a notice that shows.
void removeTrayIcon();
bool isTrayNotificationShown();
// What withdraws the notice after its time (until the release); null puts the program's own
// timer back.
void setTrayTimer(std::unique_ptr<OneShotTimer> timer);
// Withdraws the notice and leaves the application's end (the window service is going).
void releaseTrayNotification();

}  // namespace Window
