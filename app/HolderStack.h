#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "foundation/Singleton.h"

namespace App {

// What start-up keeps alive until shutdown: one holder per acquired service (and the objects that
// start-up owns itself), released in the exact reverse of acquisition.
class HolderStack {
 public:
  struct Held {
    virtual ~Held() = default;
  };

  HolderStack() = default;
  ~HolderStack() { releaseAll(); }
  HolderStack(const HolderStack&) = delete;
  HolderStack& operator=(const HolderStack&) = delete;

  // Acquires the service T (the arguments build it when this is its first holder).
  template <typename T, typename... Args>
  T& acquire(Args&&... args) {
    held_.push_back(std::make_unique<SingletonHeld<T>>(std::forward<Args>(args)...));
    return System::Singleton<T>::get();
  }
  void hold(std::unique_ptr<Held> held) { held_.push_back(std::move(held)); }

  void releaseAll() {
    while (!held_.empty()) held_.pop_back();
  }
  size_t size() const { return held_.size(); }

 private:
  template <typename T>
  struct SingletonHeld final : Held {
    template <typename... Args>
    explicit SingletonHeld(Args&&... args) : holder(std::forward<Args>(args)...) {}
    System::Singleton<T> holder;
  };

  std::vector<std::unique_ptr<Held>> held_;
};

}  // namespace App
