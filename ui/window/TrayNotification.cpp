/*
 * Sends the desktop notice for a finished file output and takes it down again. One state object,
 * made on first use, remembers whether a notice is up and holds the timer. The timer, the next
 * notice and the end of the application lead to the same withdrawal, which does nothing while no
 * notice is up. The release withdraws first and then destroys the state.
 */
#include "ui/window/TrayNotification.h"

#include <string>

#include "foundation/EventService.h"
#include "foundation/TranslateService.h"
#include "platform/window/Notification.h"
#include "ui/window/WindowService.h"

namespace Window {

namespace {

constexpr char kNoticeId[] = "output-finished";
constexpr size_t kTitleLimit = 63, kTextLimit = 255;

struct TrayState : Event::EventInstance {
  bool shown = false;
  bool listening = false;
  std::unique_ptr<OneShotTimer> timer;

  OneShotTimer& removeTimer() {
    if (!timer) timer = OneShotTimer::create();
    return *timer;
  }
};

std::unique_ptr<TrayState>& slot() {
  static auto* s = new std::unique_ptr<TrayState>();
  return *s;
}

TrayState& state() {
  std::unique_ptr<TrayState>& s = slot();
  if (!s) s = std::make_unique<TrayState>();
  return *s;
}

}  // namespace

void showTrayNotification() {
  TrayState& s = state();
  if (!s.listening) {
    s.listening = true;
    if (Event::EventService* events = Event::EventService::instance()) {
      events->applicationEndListeners.add(&s, [] { removeTrayIcon(); });
    }
  }
  // The old notice goes first and its timer with it: when a second notice comes after 3 seconds,
  // the old deadline at 5 must not end it, so it stays until 8.
  removeTrayIcon();
  std::wstring title = WindowService::kDefaultTitle;
  std::wstring text = Translate::translateMessageText(L"ファイル出力が完了しました");
  if (title.size() > kTitleLimit) title.resize(kTitleLimit);
  if (text.size() > kTextLimit) text.resize(kTextLimit);
  Platform::Notification::send(kNoticeId, title, text);
  s.shown = true;
  s.removeTimer().set(kTrayNotificationMs, [] { removeTrayIcon(); });
}

void removeTrayIcon() {
  // Tests the slot itself, since state() would create the state.
  if (!slot()) return;
  TrayState& s = *slot();
  if (!s.shown) return;
  Platform::Notification::withdraw(kNoticeId);
  s.shown = false;
  s.removeTimer().clear();
}

bool isTrayNotificationShown() { return slot() && slot()->shown; }

void setTrayTimer(std::unique_ptr<OneShotTimer> timer) {
  TrayState& s = state();
  if (s.timer) s.timer->clear();
  s.timer = std::move(timer);
}

void releaseTrayNotification() {
  removeTrayIcon();
  slot().reset();
}

}  // namespace Window
