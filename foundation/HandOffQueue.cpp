/*
 * Carries commands from other threads to the UI thread through two queues under one mutex: posted
 * entries are copied in, sent ones are pointers to a Sent on the waiting sender's stack. drain
 * takes an entry out under the lock and dispatches it after unlocking, so a command may itself
 * post or send. A sender sleeps until finishSent or close marks its entry done.
 */
#include "foundation/HandOffQueue.h"

#include <vector>

#include "platform/system/Process.h"

namespace Event {

HandOffQueue& HandOffQueue::instance() {
  static HandOffQueue queue;
  return queue;
}

void HandOffQueue::open(Dispatch dispatch, std::function<void()> wake) {
  std::lock_guard lock(mutex_);
  dispatch_ = std::move(dispatch);
  wake_ = std::move(wake);
  uiThread_.store(Platform::Process::currentThreadId());
  open_ = true;
}

void HandOffQueue::close(const Dispatch& discard) {
  std::deque<std::pair<EventCommandType, intptr_t>> left;
  {
    std::lock_guard lock(mutex_);
    open_ = false;
    left.swap(posted_);
    // ran stays false, so these senders get false back. The pointers are cleared under the same
    // lock, before a woken sender can return and end its Sent's life.
    for (Sent* s : sent_) s->done = true;
    sent_.clear();
    wake_ = nullptr;
    uiThread_.store(0);
  }
  sentDone_.notify_all();
  if (discard) {
    for (const auto& [command, payload] : left) discard(command, payload);
  }
}

bool HandOffQueue::isOpen() const {
  std::lock_guard lock(mutex_);
  return open_;
}

bool HandOffQueue::isUiThread() const {
  const uint64_t ui = uiThread_.load();
  return ui != 0 && ui == Platform::Process::currentThreadId();
}

bool HandOffQueue::post(EventCommandType command, intptr_t payload) {
  std::lock_guard lock(mutex_);
  if (!open_) return false;
  posted_.emplace_back(command, payload);
  if (wake_) wake_();
  return true;
}

bool HandOffQueue::send(EventCommandType command, intptr_t payload) {
  if (isUiThread()) {
    // Queueing here would make the UI thread wait for itself.
    dispatch_(command, payload);
    return true;
  }
  Sent sent{command, payload};
  std::unique_lock lock(mutex_);
  if (!open_) return false;
  sent_.push_back(&sent);
  // The count moves under the lock that guards the new entry, so a waiter that read it earlier
  // sees the change.
  ++wakeCount_;
  if (wake_) wake_();
  uiWake_.notify_all();
  sentDone_.wait(lock, [&] { return sent.done; });
  return sent.ran;
}

bool HandOffQueue::popSent(Sent*& sent) {
  std::lock_guard lock(mutex_);
  if (sent_.empty()) return false;
  sent = sent_.front();
  sent_.pop_front();
  return true;
}

void HandOffQueue::finishSent(Sent* sent, bool ran) {
  {
    std::lock_guard lock(mutex_);
    // Once done is set and the lock released, the sender may return and its Sent is gone, so
    // nothing here touches it afterwards.
    sent->done = true;
    sent->ran = ran;
  }
  sentDone_.notify_all();
}

void HandOffQueue::serveSent() {
  Sent* sent;
  while (popSent(sent)) {
    try {
      dispatch_(sent->command, sent->payload);
    } catch (...) {
      // The sender is released either way; the failure belongs to the UI thread.
      finishSent(sent, true);
      throw;
    }
    finishSent(sent, true);
  }
}

void HandOffQueue::drain() {
  serveSent();
  for (;;) {
    std::pair<EventCommandType, intptr_t> entry;
    {
      std::lock_guard lock(mutex_);
      // The hold is checked again for each entry, since the command just run may have called
      // holdPosted.
      if (posted_.empty() || holds_ > 0) return;
      entry = posted_.front();
      posted_.pop_front();
    }
    dispatch_(entry.first, entry.second);
    serveSent();
  }
}

void HandOffQueue::holdPosted() {
  std::lock_guard lock(mutex_);
  ++holds_;
}

void HandOffQueue::releasePosted() {
  std::lock_guard lock(mutex_);
  if (holds_ > 0) --holds_;
  if (holds_ == 0 && !posted_.empty() && wake_) wake_();
}

uint64_t HandOffQueue::wakeCount() const {
  std::lock_guard lock(mutex_);
  return wakeCount_;
}

void HandOffQueue::waitForWake(uint64_t seen) {
  std::unique_lock lock(mutex_);
  uiWake_.wait(lock, [&] { return wakeCount_ != seen; });
}

void HandOffQueue::wakeWaiter() {
  {
    std::lock_guard lock(mutex_);
    ++wakeCount_;
  }
  uiWake_.notify_all();
}

}  // namespace Event
