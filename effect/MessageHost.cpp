/*
 * Passes messages to the installed host and picks a fallback when there is none.
 */
#include "effect/MessageHost.h"

#include <atomic>
#include <cstdarg>

#include "foundation/Log.h"
#include "foundation/Text.h"

namespace Effect {

namespace {
// Not owned: nothing here deletes the host, so it must outlive its use.
std::atomic<MessageHost*> g_host{nullptr};
}  // namespace

void MessageHost::install(MessageHost* host) { g_host.store(host); }

MessageHost* MessageHost::current() { return g_host.load(std::memory_order_acquire); }

void showError(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  // Formatted before the host is looked up, so the box and the log get the same text.
  const std::wstring text = System::formatStringV(format, args);
  va_end(args);
  if (MessageHost* host = MessageHost::current()) {
    host->showError(text);
  } else {
    // The finished text goes through "%ls", so a percent sign in it is not read as a format again.
    System::Log::error("Dialog::showError", L"show error dialog.\n%ls", text.c_str());
  }
}

void showException(const std::exception& error) {
  if (MessageHost* host = MessageHost::current()) {
    host->showException(error);
  } else {
    System::Log::error("Dialog::showException", "show exception dialog.\n%s", error.what());
  }
}

bool showConfirm(const std::wstring& text) {
  // Loaded once, so the test and the call use the same host.
  MessageHost* host = MessageHost::current();
  return host ? host->showConfirm(text) : false;
}

void showToolTip(const std::wstring& text) {
  if (MessageHost* host = MessageHost::current()) host->showToolTip(text);
}

}  // namespace Effect
