#pragma once

#include <exception>
#include <string>

namespace Effect {

// The message boxes the registry, the presets and the palettes show, and the hint the effects show
// for a file of theirs. The start-up installs the dialog framework behind it; with none installed
// an error is only logged, a question is answered with Cancel (nobody is there to answer it) and
// no hint is shown. Installed once on the UI thread.
class MessageHost {
 public:
  virtual ~MessageHost() = default;

  // A modal error box; returns when the user has closed it.
  virtual void showError(const std::wstring& text) = 0;
  // The application-exception box with the error's text.
  virtual void showException(const std::exception& error) = 0;
  // OK/Cancel; true for OK.
  virtual bool showConfirm(const std::wstring& text) = 0;
  // The shared hint at the pointer, moved down by the cursor's height, with no time-out: it stays
  // until the pointer leaves or another hint replaces it.
  virtual void showToolTip(const std::wstring& /*text*/) {}

  static void install(MessageHost* host);
  static MessageHost* current();
};

// printf into at most 1023 characters, then the error box.
void showError(const wchar_t* format, ...);
void showException(const std::exception& error);
bool showConfirm(const std::wstring& text);
void showToolTip(const std::wstring& text);

}  // namespace Effect
