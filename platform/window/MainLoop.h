#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>

#include "platform/system/WaitHandle.h"

// The UI thread's GLib main loop and what it dispatches: the hand-off wake-up, thread timers and
// the termination signals. Everything here is called on the UI thread unless it says otherwise.
namespace Platform::MainLoop {

// Opens the display: X11 backend, window scale 1, numbers left in the C locale. False when there is
// no display. Calling it again after success does nothing.
[[nodiscard]] bool initializeToolkit(int* argc, char*** argv);
bool toolkitReady();
// GTK's own initialisation with its default display, tried again for about three seconds when the
// connection fails while a display is named. initializeToolkit uses it; so does any other part of
// the layer that needs the display before the loop exists.
[[nodiscard]] bool openToolkitDisplay(int* argc, char*** argv);
// Sets the toolkit's own window scale to 1: the program draws in device pixels and scales itself.
void useDevicePixels();

// Runs the loop until quit(). An exception caught at a callback boundary ends the loop and is
// rethrown here.
void run();
// Ends run(); any thread. A quit requested before run() makes the next run() return at once.
void quit();
bool quitRequested();
// Dispatches what is ready (waiting for something when mayBlock); rethrows like run().
void iterate(bool mayBlock);
// One pass of a loop that also waits for handles: blocks until a message (anything the loop
// dispatches) is ready or one of the handles is signalled. A signalled handle wins: the index of
// the first one is returned and the ready messages wait for the next pass. Otherwise the ready
// messages are dispatched and count is returned (rethrowing like run()). -1 with errno EBADF when
// a handle is not open.
int waitMessageOrHandle(const WaitHandle* handles, size_t count);
// The end of a loop made of iterate() and waitMessageOrHandle(): clears the quit request, as run()
// does on its way out, and rethrows an exception stored meanwhile.
void finishRun();
// Withdraws a quit request that no loop is meant to see.
void cancelQuit();

// The boundary of every callback from GLib or GTK: no exception may cross their C frames, so one is
// stored (the first one wins), the loop is asked to end, and run() rethrows it.
void storeException(std::exception_ptr exception);
template <typename F>
void guard(F&& f) noexcept {
  try {
    f();
  } catch (...) {
    storeException(std::current_exception());
  }
}

// wake() may be called from any thread; the handler then runs once on the UI thread, however many
// wake() calls came before it ran.
void setWakeHandler(std::function<void()> handler);
void wake();

// Periodic thread timers on the UI thread. With id 0 (or an id that is not set) a new timer is made
// and its id returned; with the id of a set timer that timer is re-armed with the new interval and
// keeps its id. Intervals below 10 ms are raised to 10 ms. 0 with errno set when it fails.
using TimerProc = void (*)(uintptr_t id);
uintptr_t setTimer(uintptr_t id, uint32_t intervalMs, TimerProc proc);
// False with errno set when no timer has this id. No callback of the timer runs after this.
bool killTimer(uintptr_t id);

// SIGINT and SIGTERM: from the first call on, each one runs the handler on the UI thread the next
// time the loop dispatches (a null handler quits the loop).
void setTerminationHandler(std::function<void()> handler);
// SIGINT and SIGTERM also run the notice at once on a thread of its own, whatever the UI thread is
// doing: the UI thread may be waiting for work that only the notice can cut short. It must be safe
// on any thread and touch no window. Set once.
void setTerminationNotice(void (*notice)());

}  // namespace Platform::MainLoop
