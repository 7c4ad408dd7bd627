#include "platform/system/FaultGuard.h"

#include <dlfcn.h>
#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <ucontext.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/system/DynamicLibrary.h"

namespace Platform::FaultGuard {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
struct sigaction g_previous[sizeof(kSignals) / sizeof(kSignals[0])];
std::once_flag g_installOnce;

struct ThreadGuard {
  sigjmp_buf* jump = nullptr;
  FaultInfo* info = nullptr;
  void* altStack = nullptr;

  ~ThreadGuard() {
    if (altStack) {
      stack_t disable{};
      disable.ss_flags = SS_DISABLE;
      sigaltstack(&disable, nullptr);
      std::free(altStack);
    }
  }
};
thread_local ThreadGuard t_guard;

uint32_t codeOf(int sig, int siCode) {
  switch (sig) {
    case SIGSEGV: return 0xC0000005u;
    // A mapped file that shrank or a misaligned access: the in-page error of the desktop system.
    case SIGBUS: return 0xC0000006u;
    case SIGILL: return 0xC000001Du;
    case SIGFPE:
      switch (siCode) {
        case FPE_INTDIV: return 0xC0000094u;
        case FPE_INTOVF: return 0xC0000095u;
        case FPE_FLTDIV: return 0xC000008Eu;
        case FPE_FLTOVF: return 0xC0000091u;
        case FPE_FLTUND: return 0xC0000093u;
        case FPE_FLTRES: return 0xC000008Fu;
        case FPE_FLTINV: return 0xC0000090u;
        default: return 0xC0000090u;
      }
    default: return 0xC0000005u;
  }
}

void handler(int sig, siginfo_t* si, void* uc) {
  ThreadGuard& g = t_guard;
  if (g.jump) {
    void* address = nullptr;
#if defined(__x86_64__)
    address = reinterpret_cast<void*>(static_cast<ucontext_t*>(uc)->uc_mcontext.gregs[REG_RIP]);
#else
    address = si->si_addr;
#endif
    describeAddress(address, codeOf(sig, si->si_code), *g.info);
    // Leave with the mask the fault interrupted. The handlers block nothing themselves, but a
    // runtime that wraps signal handlers (a sanitizer's) may block signals around them, and
    // leaving such a handler by the jump would keep them blocked: the next fault would then end
    // the process.
    pthread_sigmask(SIG_SETMASK, &static_cast<ucontext_t*>(uc)->uc_sigmask, nullptr);
    siglongjmp(*g.jump, 1);
  }
  // Not inside a guard: hand the fault to whoever handled it before us, or let it end the process.
  for (size_t i = 0; i < sizeof(kSignals) / sizeof(kSignals[0]); ++i) {
    if (kSignals[i] != sig) continue;
    const struct sigaction& prev = g_previous[i];
    if ((prev.sa_flags & SA_SIGINFO) && prev.sa_sigaction) {
      prev.sa_sigaction(sig, si, uc);
      return;
    }
    if (prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN && prev.sa_handler) {
      prev.sa_handler(sig);
      return;
    }
  }
  signal(sig, SIG_DFL);  // the faulting instruction runs again and ends the process as usual
}

void installHandlers() {
  for (size_t i = 0; i < sizeof(kSignals) / sizeof(kSignals[0]); ++i) {
    struct sigaction sa {};
    sa.sa_sigaction = handler;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    sigaction(kSignals[i], &sa, &g_previous[i]);
  }
}

void ensureAltStack(ThreadGuard& g) {
  if (g.altStack) return;
  const size_t size = 64 * 1024;
  g.altStack = std::malloc(size);
  if (!g.altStack) return;
  stack_t ss{};
  ss.ss_sp = g.altStack;
  ss.ss_size = size;
  sigaltstack(&ss, nullptr);
}

}  // namespace

void describeAddress(void* address, uint32_t code, FaultInfo& info) {
  info.address = address;
  info.code = code;
  std::strcpy(info.module, "unknown");
  Dl_info dl{};
  if (address && dladdr(address, &dl) != 0 && dl.dli_fname && dl.dli_fname[0]) {
    char path[1024];
    DynamicLibrary::fileNameOf(dl.dli_fname, path, sizeof(path));
    const char* base = std::strrchr(path, '/');
    base = base ? base + 1 : path;
    std::strncpy(info.module, base, sizeof(info.module) - 1);
    info.module[sizeof(info.module) - 1] = '\0';
  }
}

bool run(void (*call)(void*), void* context, FaultInfo& info) {
  std::call_once(g_installOnce, installHandlers);
  ThreadGuard& g = t_guard;
  ensureAltStack(g);
  sigjmp_buf jump;
  // Put the outer guard back however the call ends: normally, by a fault, or by an exception.
  struct Restore {
    ThreadGuard& guard;
    sigjmp_buf* jump;
    FaultInfo* info;
    ~Restore() {
      guard.jump = jump;
      guard.info = info;
    }
  } restore{g, g.jump, g.info};
  // The signal mask is not saved here: the handler puts back the interrupted one before it jumps,
  // so a guarded call (made per frame and object by plug-ins) costs no system call.
  if (sigsetjmp(jump, 0) != 0) return false;
  g.jump = &jump;
  g.info = &info;
  call(context);
  return true;
}

}  // namespace Platform::FaultGuard
