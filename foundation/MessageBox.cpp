/*
 * Turns the program's notices, questions and errors into message boxes. The show functions bring
 * their text to UTF-8 and meet in present, which answers by itself when unattended, or else asks
 * the installed presenter or the platform's box. The owner, presenter, translator and unattended
 * flag live in one shared state without a lock, so the setters belong on the UI thread too.
 * postNotice and postException do not touch that state: they hand a heap object to the UI thread
 * through HandOffQueue.
 */
#include "foundation/MessageBox.h"

#include <cstdarg>
#include <memory>

#include "foundation/Exception.h"
#include "foundation/HandOffQueue.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "foundation/Version.h"
#include "platform/window/MessageBox.h"

namespace Dialog {

namespace {

using namespace Platform::MessageBox;

constexpr const char* kTitle = "Kinelo Cutlay2";

// UI thread only, like the boxes themselves.
struct State {
  MessageBoxPresenter presenter;
  void* owner = nullptr;
  std::function<std::wstring(const std::wstring&)> translate;
  bool unattended = false;
};

State& state() {
  static State s;
  return s;
}

// Returns the button chosen. The low four bits of flags select the button set; icon and default
// button lie outside them, so the unattended test masks them off. A box with only OK then answers
// OK and the others Cancel, which makes showConfirm and showYesNo return false.
int present(std::string text, std::string caption, uint32_t flags) {
  State& s = state();
  if (s.unattended) return (flags & 0xF) == OkOnly ? ResultOk : ResultCancel;
  if (!s.owner) flags |= TaskModal;
  const MessageBoxRequest request{std::move(text), std::move(caption), flags, s.owner};
  if (s.presenter) return s.presenter(request);
  return Platform::MessageBox::show(request.text, request.caption, request.flags, request.owner);
}

// Returns the text unchanged while no translator is set.
std::wstring translated(const std::wstring& text) {
  const State& s = state();
  return s.translate ? s.translate(text) : text;
}

}  // namespace

// The version macro must be a string literal, because it is joined to its neighbours at compile
// time.
std::string exceptionCaption() { return std::string(kTitle) + " [" KINELO_VERSION_TEXT "] : Application Exception"; }

int showErrorBox(const char* text, const char* caption) { return present(text, caption, IconError); }

void showError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = System::formatNarrowV(format, args);
  va_end(args);
  // The finished text goes in as an argument, not as the format, so a percent sign in it is not
  // interpreted a second time.
  System::Log::error("Dialog::showError", "show error dialog.\n%s", text.c_str());
  showErrorBox(text.c_str(), kTitle);
}

void showError(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  const std::wstring text = System::formatStringV(format, args);
  va_end(args);
  System::Log::error("Dialog::showError", L"show error dialog.\n%ls", text.c_str());
  present(System::toNarrow(translated(text)), kTitle, IconError);
}

void showWarning(const std::wstring& text, const std::wstring& caption) {
  present(System::toNarrow(translated(text)), System::toNarrow(caption), OkOnly | IconWarning);
}

void showWarning(const std::wstring& text) {
  present(System::toNarrow(translated(text)), kTitle, OkOnly | IconWarning);
}

void showInformation(const std::wstring& text, const std::wstring& caption) {
  present(System::toNarrow(translated(text)), System::toNarrow(caption), OkOnly | IconInformation);
}

bool showConfirm(const std::wstring& text, bool okIsDefault) {
  uint32_t flags = OkCancel | IconWarning;
  if (!okIsDefault) flags |= DefaultButton2;
  return present(System::toNarrow(translated(text)), kTitle, flags) == ResultOk;
}

int showYesNoCancel(const std::wstring& text) {
  return present(System::toNarrow(translated(text)), kTitle, YesNoCancel | IconWarning | DefaultButton3);
}

bool showYesNo(const std::wstring& text, const char* caption) {
  return present(System::toNarrow(translated(text)), caption ? caption : kTitle,
                 YesNo | IconWarning | DefaultButton2) == ResultYes;
}

void showException(const std::exception& e, ExceptionForm form) {
  std::string text = e.what();
  // Added before the log call, so that the log holds the same text as the box.
  if (form == ExceptionForm::MessageLoopEnd) {
    text += "\n\nプロジェクトをバックアップしてアプリケーションを終了します";
  }
  System::Log::error("Dialog::showException", "show exception dialog.\n%s", text.c_str());
  present(std::move(text), exceptionCaption(), IconError);
}

// The text is formatted on the calling thread, because the variable arguments do not outlive the
// call. Ownership passes only with a successful post: when it is refused, the unique_ptr still
// frees the string. release() merely forgets the pointer, so it does not matter if the UI thread
// has already taken the string.
bool postNotice(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  auto text = std::make_unique<std::wstring>(System::formatStringV(format, args));
  va_end(args);
  if (!Event::HandOffQueue::instance().post(Event::EventCommandType::ShowNotice,
                                            reinterpret_cast<intptr_t>(text.get()))) {
    return false;
  }
  text.release();  // the UI thread frees it
  return true;
}

void postException(const std::exception& e) {
  // The caller's exception may be gone by the time the box is shown, so its message is copied into
  // a new Error; its original type is not kept.
  auto copy = std::make_unique<System::Error>(e.what());
  if (Event::HandOffQueue::instance().post(Event::EventCommandType::ShowException,
                                           reinterpret_cast<intptr_t>(copy.get()))) {
    copy.release();  // the UI thread frees it
  }
}

MessageBoxPresenter setMessageBoxPresenter(MessageBoxPresenter presenter) {
  MessageBoxPresenter previous = std::move(state().presenter);
  state().presenter = std::move(presenter);
  return previous;
}

void setMessageBoxOwner(void* mainWindow) { state().owner = mainWindow; }

void setMessageTranslator(std::function<std::wstring(const std::wstring&)> translate) {
  state().translate = std::move(translate);
}

void setUnattended(bool unattended) { state().unattended = unattended; }

}  // namespace Dialog
