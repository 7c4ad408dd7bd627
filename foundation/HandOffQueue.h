#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

namespace Event {

// The commands that other threads hand to the UI thread; the event service runs them and lists
// their payloads. The numbers are what the main window's message carries.
enum class EventCommandType : int32_t {
  EditVideoRendered = 0,
  EditAudioRendered = 1,
  SceneVideoRendered = 2,
  SceneAudioRendered = 3,
  WaveformLoaded = 4,
  CallEditSection = 5,
  CallEditSectionParam = 6,
  RethrowException = 7,
  ShowException = 8,
  ShowNotice = 9,
  UpdateLayout = 10,
  SetClipboardImage = 11,  // payload: a heap System::Clipboard::Image that owns its pixels
  OutputFileEnd = 12,
  RestartApplication = 13,
  UpdateHistogram = 14,
  // Work of another thread that must run on the UI thread (payload: a heap std::function<void()>).
  RunTask = 15,
};

// The main window's queue of event commands, drained in order on the UI thread. A posted command
// returns at once and hands its heap payload to the UI thread; a sent command waits until the UI
// thread has run it, so its payload may live on the sender's stack. Sent commands are run before
// the posted ones still waiting.
//
// What keeps a sent command from deadlocking: the UI thread blocks on other threads only through
// the waits of Sync::Event and Sync::Semaphore and Sync::waitServingHandOffs (and so
// Worker::WorkerThread::waitTasks, stop and a push waiting for room), and on the UI thread those
// waits go on running sent commands. A worker that sends while the UI
// thread waits for that worker is therefore served by the wait itself. Code on the UI thread must
// never join, or wait on a plain mutex or condition, for a thread that may be sending.
//
// Threads: post and send from any thread; open, close, drain and serveSent on the UI thread (the
// thread that opened the queue). mutex_ guards both queues, the receiver, the wake count and the
// hold count.
class HandOffQueue {
 public:
  using Dispatch = std::function<void(EventCommandType command, intptr_t payload)>;

  static HandOffQueue& instance();

  // The main window exists: commands are taken from now on. wake is called, from any thread and
  // under the queue's lock, when there is something to drain; it must only signal.
  void open(Dispatch dispatch, std::function<void()> wake);
  // The main window is gone: later commands are refused, the posted ones still queued are handed
  // to discard (which frees their payloads), and waiting senders return without their command run.
  void close(const Dispatch& discard);
  bool isOpen() const;
  bool isUiThread() const;

  // False when no main window takes commands; the payload then stays the caller's.
  bool post(EventCommandType command, intptr_t payload);
  // True once the UI thread has run the command; on the UI thread it runs at once. False when no
  // main window takes commands (or it went away before running this one).
  bool send(EventCommandType command, intptr_t payload);

  // UI thread: runs the queued commands in order, sent ones first. An exception of a command
  // leaves the remaining ones queued.
  void drain();
  // UI thread: runs the sent commands that wait.
  void serveSent();

  // UI thread: while held, drain runs only the sent commands and leaves the posted ones queued, so
  // that a modal question shown inside an edit update scope (its box spins the loop) cannot start
  // a command that opens a second scope or reads the half-changed model. Holds nest; releasing the
  // last one wakes the queue when posted commands wait.
  void holdPosted();
  void releasePosted();

  // The UI thread's side of a Sync wait: read the count, check the awaited object, then wait until
  // the count moves (a sent command arrived or an awaited object was signalled).
  uint64_t wakeCount() const;
  void waitForWake(uint64_t seen);
  void wakeWaiter();

 private:
  struct Sent {
    EventCommandType command;
    intptr_t payload;
    bool done = false;
    bool ran = false;
  };
  bool popSent(Sent*& sent);
  void finishSent(Sent* sent, bool ran);

  mutable std::mutex mutex_;
  std::condition_variable uiWake_;
  std::condition_variable sentDone_;
  std::deque<std::pair<EventCommandType, intptr_t>> posted_;
  std::deque<Sent*> sent_;
  Dispatch dispatch_;
  std::function<void()> wake_;
  std::atomic<uint64_t> uiThread_{0};
  bool open_ = false;
  uint64_t wakeCount_ = 0;
  int32_t holds_ = 0;
};

}  // namespace Event
