#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

// Message boxes and error reports. Every box shown is also written to the log at the ERROR level.
// The show functions run on the UI thread; postNotice and postException may be called from any
// thread and show their box later on the UI thread, in posting order.
namespace Dialog {

// "Kinelo Cutlay2 [<version>] : Application Exception"
std::string exceptionCaption();

// The common error box (text and caption in UTF-8).
int showErrorBox(const char* text, const char* caption);
void showError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Translated through the "Message" table when a language file is active; logged untranslated.
void showError(const wchar_t* format, ...);
// A warning with an OK button under the caption; the text is translated like showError's.
void showWarning(const std::wstring& text, const std::wstring& caption);
// The same under the program's title.
void showWarning(const std::wstring& text);
// An information box with an OK button over the main window, its text translated like
// showError's.
void showInformation(const std::wstring& text, const std::wstring& caption);
// An OK/Cancel warning; true when OK was chosen. With okIsDefault false, Enter answers Cancel.
bool showConfirm(const std::wstring& text, bool okIsDefault = true);
// A Yes/No/Cancel warning with Cancel the default (translated like showConfirm); returns
// Platform::MessageBox::ResultYes, ResultNo or ResultCancel.
int showYesNoCancel(const std::wstring& text);
// A Yes/No warning with No the default (translated like showConfirm); true when Yes was chosen.
// The caption is the program's name unless given.
bool showYesNo(const std::wstring& text, const char* caption = nullptr);

enum class ExceptionForm {
  Plain,
  // The message loop ended with the exception: the notice that the project is backed up and the
  // application ends is added.
  MessageLoopEnd,
};
void showException(const std::exception& e, ExceptionForm form = ExceptionForm::Plain);

// Formats at most 1023 characters and posts them to the main window (event command 9); false when
// there is no main window to take it.
bool postNotice(const wchar_t* format, ...);
// Posts a copy of the exception to the main window (event command 8).
void postException(const std::exception& e);

// ---- what other parts of the program fill in ----

struct MessageBoxRequest {
  std::string text;
  std::string caption;
  uint32_t flags;  // Platform::MessageBox::Flags
  void* owner;     // the main window's handle, or null (the box is then task-modal)
};
// Returns the button chosen (Platform::MessageBox::Result).
using MessageBoxPresenter = std::function<int(const MessageBoxRequest&)>;
// Replaces the system message box (tests answer boxes through a scripted stand-in); null restores
// it. Returns the previous presenter.
MessageBoxPresenter setMessageBoxPresenter(MessageBoxPresenter presenter);
// The window service sets its main window while it exists; boxes are then owned by it.
void setMessageBoxOwner(void* mainWindow);
// The translation service sets the "Message" table lookup while a language file is active.
void setMessageTranslator(std::function<std::wstring(const std::wstring&)> translate);
// After a termination signal nobody may be there to answer: boxes are only logged, and questions
// are answered with Cancel.
void setUnattended(bool unattended);

}  // namespace Dialog
