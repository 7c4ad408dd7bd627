#include "platform/window/MainLoop.h"

#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <unordered_map>
#include <vector>

namespace Platform::MainLoop {

namespace {

constexpr int kDisplayAttempts = 60;
constexpr std::chrono::milliseconds kDisplayRetryPause{50};

// UI-thread state, except where atomic.
struct State {
  bool toolkitReady = false;
  std::atomic<bool> quitRequested{false};
  std::exception_ptr stored;

  GSource* wakeSource = nullptr;
  std::atomic<bool> wakePending{false};
  std::function<void()> wakeHandler;

  struct Timer {
    guint source;
    TimerProc proc;
  };
  std::unordered_map<uintptr_t, Timer> timers;
  uintptr_t nextTimerId = 1;

  bool signalsInstalled = false;
  std::function<void()> terminationHandler;
};

// Never destroyed: timers with static storage are cleared during static destruction.
State& state() {
  static State* s = new State();
  return *s;
}

gboolean wakePrepare(GSource*, gint* timeout) {
  *timeout = -1;
  return state().wakePending.load();
}

gboolean wakeCheck(GSource*) { return state().wakePending.load(); }

gboolean wakeDispatch(GSource*, GSourceFunc, gpointer) {
  State& s = state();
  s.wakePending.store(false);
  if (s.wakeHandler) guard(s.wakeHandler);
  return G_SOURCE_CONTINUE;
}

GSourceFuncs wakeFuncs = {wakePrepare, wakeCheck, wakeDispatch, nullptr, nullptr, nullptr};

gboolean timerFired(gpointer data) {
  const auto id = reinterpret_cast<uintptr_t>(data);
  State& s = state();
  auto it = s.timers.find(id);
  if (it != s.timers.end()) {
    TimerProc proc = it->second.proc;
    guard([&] { proc(id); });
  }
  // A proc that killed or re-armed its timer has already removed this source.
  return G_SOURCE_CONTINUE;
}

gboolean terminationSignal(gpointer) {
  State& s = state();
  if (s.terminationHandler) {
    guard(s.terminationHandler);
  } else {
    quit();
  }
  return G_SOURCE_CONTINUE;
}

void rethrowStored() {
  State& s = state();
  if (s.stored) {
    std::exception_ptr e = s.stored;
    s.stored = nullptr;
    std::rethrow_exception(e);
  }
}

}  // namespace

bool initializeToolkit(int* argc, char*** argv) {
  State& s = state();
  if (s.toolkitReady) return true;
  // Already opened by another part of the layer (the desktop's settings are read first).
  if (gdk_display_get_default()) {
    s.toolkitReady = true;
    useDevicePixels();
    return true;
  }
  // The program draws in device pixels and parses numbers in the C locale itself.
  g_setenv("GDK_SCALE", "1", TRUE);
  g_setenv("GDK_DPI_SCALE", "1", TRUE);
  gdk_set_allowed_backends("x11");
  gtk_disable_setlocale();
  s.toolkitReady = openToolkitDisplay(argc, argv);
  if (s.toolkitReady) useDevicePixels();
  return s.toolkitReady;
}

bool openToolkitDisplay(int* argc, char*** argv) {
  if (gtk_init_check(argc, argv)) return true;
  // Without a display name there is nothing to wait for.
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return false;
  // A busy X server drops a connection now and then (the connect fails with EAGAIN, or the server
  // resets it), and a server started beside the program may not listen yet: try for a while.
  // gtk_init_check parses the arguments once and opens the display again on each call.
  for (int attempt = 0; attempt < kDisplayAttempts; ++attempt) {
    std::this_thread::sleep_for(kDisplayRetryPause);
    if (gtk_init_check(argc, argv)) return true;
  }
  return false;
}

bool toolkitReady() { return state().toolkitReady || gdk_display_get_default() != nullptr; }

void useDevicePixels() {
  GdkDisplay* display = gdk_display_get_default();
  if (display && GDK_IS_X11_DISPLAY(display)) gdk_x11_display_set_window_scale(display, 1);
}

void run() {
  State& s = state();
  while (!s.quitRequested.load()) g_main_context_iteration(nullptr, TRUE);
  s.quitRequested.store(false);
  rethrowStored();
}

void quit() {
  state().quitRequested.store(true);
  g_main_context_wakeup(nullptr);
}

bool quitRequested() { return state().quitRequested.load(); }

void iterate(bool mayBlock) {
  g_main_context_iteration(nullptr, mayBlock ? TRUE : FALSE);
  rethrowStored();
}

int waitMessageOrHandle(const WaitHandle* handles, size_t count) {
  GMainContext* context = g_main_context_default();
  if (!g_main_context_acquire(context)) {
    errno = EBUSY;
    return -1;
  }
  // The context's own poll records come first, the handles after them. Sources left ready when a
  // handle wins stay ready, and the next prepare finds them so.
  static thread_local std::vector<GPollFD> fds(16);
  gint maxPriority = 0;
  const bool ready = g_main_context_prepare(context, &maxPriority) != FALSE;
  gint timeout = -1;
  gint n = g_main_context_query(context, maxPriority, &timeout, fds.data(), static_cast<gint>(fds.size()));
  if (static_cast<size_t>(n) + count > fds.size()) {
    fds.resize(static_cast<size_t>(n) + count + 16);
    n = g_main_context_query(context, maxPriority, &timeout, fds.data(), static_cast<gint>(fds.size()));
  }
  for (size_t i = 0; i < count; ++i) fds[static_cast<size_t>(n) + i] = GPollFD{handles[i], G_IO_IN, 0};
  if (ready) timeout = 0;
  if (g_poll(fds.data(), static_cast<guint>(static_cast<size_t>(n) + count), timeout) < 0 && errno != EINTR) {
    const int error = errno;
    g_main_context_check(context, maxPriority, fds.data(), n);
    g_main_context_release(context);
    errno = error;
    return -1;
  }
  const bool dispatchable = g_main_context_check(context, maxPriority, fds.data(), n) != FALSE;
  int signalled = static_cast<int>(count);
  for (size_t i = 0; i < count; ++i) {
    const gushort revents = fds[static_cast<size_t>(n) + i].revents;
    if (revents & G_IO_NVAL) {
      g_main_context_release(context);
      errno = EBADF;
      return -1;
    }
    if (revents & (G_IO_IN | G_IO_HUP | G_IO_ERR)) {
      signalled = static_cast<int>(i);
      break;
    }
  }
  if (signalled == static_cast<int>(count) && dispatchable) g_main_context_dispatch(context);
  g_main_context_release(context);
  if (signalled == static_cast<int>(count)) rethrowStored();
  return signalled;
}

void finishRun() {
  state().quitRequested.store(false);
  rethrowStored();
}

void cancelQuit() { state().quitRequested.store(false); }

void storeException(std::exception_ptr exception) {
  State& s = state();
  if (!s.stored) s.stored = exception;
  quit();
}

void setWakeHandler(std::function<void()> handler) {
  State& s = state();
  s.wakeHandler = std::move(handler);
  if (!s.wakeSource) {
    s.wakeSource = g_source_new(&wakeFuncs, sizeof(GSource));
    g_source_set_priority(s.wakeSource, G_PRIORITY_DEFAULT);
    g_source_attach(s.wakeSource, nullptr);
  }
}

void wake() {
  state().wakePending.store(true);
  g_main_context_wakeup(nullptr);
}

uintptr_t setTimer(uintptr_t id, uint32_t intervalMs, TimerProc proc) {
  State& s = state();
  if (!proc) {
    errno = EINVAL;
    return 0;
  }
  auto it = id ? s.timers.find(id) : s.timers.end();
  if (it != s.timers.end()) {
    g_source_remove(it->second.source);
  } else {
    id = s.nextTimerId++;
    it = s.timers.emplace(id, State::Timer{0, proc}).first;
  }
  const guint interval = intervalMs < 10 ? 10 : intervalMs;
  it->second.proc = proc;
  it->second.source =
      g_timeout_add_full(G_PRIORITY_DEFAULT, interval, timerFired, reinterpret_cast<gpointer>(id), nullptr);
  return id;
}

bool killTimer(uintptr_t id) {
  State& s = state();
  auto it = s.timers.find(id);
  if (it == s.timers.end()) {
    errno = EINVAL;
    return false;
  }
  g_source_remove(it->second.source);
  s.timers.erase(it);
  return true;
}

void setTerminationHandler(std::function<void()> handler) {
  State& s = state();
  s.terminationHandler = std::move(handler);
  if (!s.signalsInstalled) {
    g_unix_signal_add(SIGINT, terminationSignal, nullptr);
    g_unix_signal_add(SIGTERM, terminationSignal, nullptr);
    s.signalsInstalled = true;
  }
}

void setTerminationNotice(void (*notice)()) {
  static std::atomic<void (*)()> installed{nullptr};
  if (installed.exchange(notice) || !notice) return;
  // The signal sources of a context of its own, made here so that the signals are caught from the
  // return on: GLib's signal thread wakes this context as it wakes the UI thread's, and the thread
  // below dispatches at once.
  GMainContext* context = g_main_context_new();
  for (int signal : {SIGINT, SIGTERM}) {
    GSource* source = g_unix_signal_source_new(signal);
    g_source_set_callback(
        source,
        [](gpointer) -> gboolean {
          if (void (*notice)() = installed.load()) notice();
          return G_SOURCE_CONTINUE;
        },
        nullptr, nullptr);
    g_source_attach(source, context);
    g_source_unref(source);
  }
  std::thread([context] {
    for (;;) g_main_context_iteration(context, TRUE);
  }).detach();
}

}  // namespace Platform::MainLoop
