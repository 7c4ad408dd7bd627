#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace Render {

// A fixed set of slots in which the tasks one thread hands to a worker thread are built. The
// std::function that goes into the worker's queue holds only the slot's address (small enough to
// be stored inside it), so a hand-over allocates nothing: an allocation made on one thread and freed
// on the other meets the other thread in the allocator's locks, task after task. With no free slot,
// or for a task too large for one, the task goes on the heap as a std::function of its own.
// A task frees its slot once it has run and been destroyed, also when it threw. A queued task that
// never ran (a stopped worker drops its queue) keeps its slot: destroyUnrun() or the destructor
// destroys it.
// Threads: make from any thread; the function it returns is run on one thread at most, once;
// destroyUnrun and the destructor only while no thread makes, runs or holds a task of the slots.
// Each slot's `used` flag passes the slot between the threads: taken with acquire, so that the
// last run's destruction is finished before the next task is built; given back with release.
class TaskSlots {
 public:
  static constexpr size_t kSlotCount = 16;
  static constexpr size_t kSlotSize = 1024;

  // Whether a task of the type is built in a slot.
  template <typename Callable>
  static constexpr bool fits() {
    return sizeof(Callable) <= kSlotSize && alignof(Callable) <= alignof(std::max_align_t);
  }

  TaskSlots() = default;
  ~TaskSlots() { destroyUnrun(); }
  TaskSlots(const TaskSlots&) = delete;
  TaskSlots& operator=(const TaskSlots&) = delete;

  // The task Callable(args...) as a function to run once: built in a free slot when it fits,
  // otherwise on the heap.
  template <typename Callable, typename... Args>
  std::function<void()> make(Args&&... args) {
    if constexpr (fits<Callable>()) {
      if (Slot* slot = takeFreeSlot()) {
        try {
          ::new (static_cast<void*>(slot->storage)) Callable(std::forward<Args>(args)...);
        } catch (...) {
          slot->used.store(false, std::memory_order_release);
          throw;
        }
        slot->run = &runAndFree<Callable>;
        slot->destroy = &destroyTask<Callable>;
        return [slot] { slot->run(*slot); };
      }
    }
    return std::function<void()>(Callable(std::forward<Args>(args)...));
  }

  // Destroys the tasks still held and frees their slots.
  void destroyUnrun() {
    for (Slot& slot : slots_) {
      if (!slot.used.load(std::memory_order_acquire)) continue;
      slot.destroy(slot);
      slot.used.store(false, std::memory_order_release);
    }
  }

  size_t freeCount() const {
    size_t n = 0;
    for (const Slot& slot : slots_) n += slot.used.load(std::memory_order_acquire) ? 0 : 1;
    return n;
  }

 private:
  struct Slot {
    alignas(std::max_align_t) unsigned char storage[kSlotSize];
    void (*run)(Slot&) = nullptr;
    void (*destroy)(Slot&) = nullptr;
    std::atomic<bool> used{false};
  };

  template <typename Callable>
  static Callable& task(Slot& slot) {
    return *std::launder(reinterpret_cast<Callable*>(slot.storage));
  }
  template <typename Callable>
  static void destroyTask(Slot& slot) {
    std::destroy_at(&task<Callable>(slot));
  }
  template <typename Callable>
  static void runAndFree(Slot& slot) {
    struct Free {
      Slot& slot;
      ~Free() {
        destroyTask<Callable>(slot);
        slot.used.store(false, std::memory_order_release);
      }
    } done{slot};
    task<Callable>(slot)();
  }

  // A free slot, now marked used, or null.
  Slot* takeFreeSlot() {
    // Tasks are mostly run in the order they were made: the slot after the last one taken is the
    // likeliest to be free.
    const size_t start = next_.load(std::memory_order_relaxed);
    for (size_t i = 0; i < kSlotCount; ++i) {
      const size_t index = (start + i) % kSlotCount;
      Slot& slot = slots_[index];
      if (slot.used.load(std::memory_order_relaxed)) continue;
      if (slot.used.exchange(true, std::memory_order_acquire)) continue;
      next_.store((index + 1) % kSlotCount, std::memory_order_relaxed);
      return &slot;
    }
    return nullptr;
  }

  std::array<Slot, kSlotCount> slots_;
  std::atomic<size_t> next_{0};
};

}  // namespace Render
