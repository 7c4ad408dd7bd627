#pragma once

#include <string>

// Notices of the desktop's notification service (a balloon above the task bar or a banner): shown
// and withdrawn by the program under an id of its own. Without a session bus or a service nothing
// shows and the calls answer false. UI thread only.
namespace Platform::Notification {

bool send(const std::string& id, const std::wstring& title, const std::wstring& body);
// Takes back the notice of the id, shown or not.
bool withdraw(const std::string& id);

}  // namespace Platform::Notification
