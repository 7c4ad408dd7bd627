#pragma once

#include <string>

#include "platform/window/WindowTypes.h"

// Opening a folder or a web page with the desktop's default application. UI thread only.
namespace Platform {

// The desktop's handler for the URI ("file:///..." opens the file manager on a folder); false when
// none could be started.
[[nodiscard]] bool openUri(const std::string& uri);
// A web page in the default browser, over the window (null: no parent); false when it could not
// be shown.
[[nodiscard]] bool showUri(WindowHandle window, const std::string& uri);
// "file://" and the absolute path, each byte outside the unreserved set and '/' percent-encoded.
std::string fileUri(const std::string& path);

}  // namespace Platform
