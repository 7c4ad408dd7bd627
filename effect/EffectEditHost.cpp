/*
 * Holds the one edit host of the process in an atomic pointer that is borrowed, never deleted
 * here.
 */
#include "effect/EffectEditHost.h"

#include <atomic>

#include "foundation/Exception.h"

namespace Effect {

namespace {
std::atomic<EffectEditHost*> g_host{nullptr};
}  // namespace

void EffectEditHost::install(EffectEditHost* host) { g_host.store(host); }

EffectEditHost* EffectEditHost::current() { return g_host.load(std::memory_order_acquire); }

EffectEditHost& EffectEditHost::get(const char* place) {
  EffectEditHost* host = current();
  if (!host) throw System::makeException(place, "edit host not installed.");
  return *host;
}

// Unlike get, this accepts that no host is installed and returns a null scope, which callers must
// allow for.
std::unique_ptr<EffectEditHost::Scope> EffectEditHost::openScope(const Refresh& refresh) {
  EffectEditHost* host = current();
  return host ? host->openUpdateScope(refresh) : nullptr;
}

}  // namespace Effect
