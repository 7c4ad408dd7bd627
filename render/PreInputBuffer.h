#pragma once

#include "foundation/Sync.h"

namespace Render {

// A buffer that an effect's pre-input slot (on the walk's thread) starts filling and that the same
// effect's later slot (on the object worker) waits for. The filler calls setReady when done.
// Threads: filled by any thread; waited for by the object worker.
class PreInputBuffer {
 public:
  PreInputBuffer() = default;
  virtual ~PreInputBuffer() = default;
  PreInputBuffer(const PreInputBuffer&) = delete;
  PreInputBuffer& operator=(const PreInputBuffer&) = delete;

  void setReady() { ready_.set(); }
  bool isReady() const { return ready_.isSet(); }
  // Waits until filled; a waiter that holds a read scope passes it to give its shared lock up.
  void wait(Sync::SharedLockHolder* scope = nullptr) { ready_.wait(scope); }

 private:
  Sync::Event ready_;
};

}  // namespace Render
