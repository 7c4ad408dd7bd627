/*
 * Holds one unowned host pointer; release and acquire let a reading thread see the host's earlier
 * initialisation.
 */
#include "effect/ReferenceHost.h"

#include <atomic>

namespace Effect {

namespace {
std::atomic<ReferenceHost*> g_host{nullptr};
}  // namespace

void ReferenceHost::install(ReferenceHost* host) { g_host.store(host, std::memory_order_release); }

ReferenceHost* ReferenceHost::current() { return g_host.load(std::memory_order_acquire); }

}  // namespace Effect
