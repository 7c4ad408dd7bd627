/*
 * Keeps one atomic pointer per buffer kind, so a lookup takes no lock; the slots never own or free
 * what they point to.
 */
#include "foundation/SharedBuffer.h"

#include <atomic>

namespace Cache {

namespace {

// Indexed by the enumerator's value, 0 to 3; a fifth kind needs a larger array.
std::atomic<SharedBuffer*> g_published[4];

std::atomic<SharedBuffer*>& slot(SharedBufferKind kind) { return g_published[static_cast<int>(kind)]; }

}  // namespace

SharedBuffer* sharedBuffer(SharedBufferKind kind) { return slot(kind).load(); }

bool publishSharedBuffer(SharedBufferKind kind, SharedBuffer* buffer) {
  SharedBuffer* expected = nullptr;
  return slot(kind).compare_exchange_strong(expected, buffer);
}

void unpublishSharedBuffer(SharedBufferKind kind, SharedBuffer* buffer) {
  SharedBuffer* expected = buffer;
  slot(kind).compare_exchange_strong(expected, nullptr);
}

}  // namespace Cache
