#pragma once

#include <mutex>

#include "foundation/File.h"

namespace Cache {

// A scratch block for media data shared by the built-in readers or by the output path: lock mutex,
// size the buffer, use it, unlock.
struct SharedBuffer {
  std::mutex mutex;
  System::AlignedBuffer buffer;
};

enum class SharedBufferKind { VideoRead, AudioRead, OutputVideo, OutputAudio };

// The published buffer of a kind; null while no cache holder exists. Any thread.
SharedBuffer* sharedBuffer(SharedBufferKind kind);
// Publishes buffer unless one of its kind is published already; true when it was published.
bool publishSharedBuffer(SharedBufferKind kind, SharedBuffer* buffer);
// Clears the published pointer when it is buffer.
void unpublishSharedBuffer(SharedBufferKind kind, SharedBuffer* buffer);

}  // namespace Cache
