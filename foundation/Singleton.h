#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "foundation/Exception.h"

namespace System {

namespace SingletonDetail {
// "System::Singleton<class NS::Type>::recreateInstance" from the compiler's function signature.
std::string recreatePlace(std::string_view prettyFunction);
}  // namespace SingletonDetail

// A process-wide instance of T shared by holders. The first holder creates the instance, the last
// one to go destroys it. Services are reached through instance() without a lookup.
// Holders are made and dropped on the UI thread only; instance() may be read from any thread while
// the holder that owns the service is alive.
template <typename T>
class Singleton {
 public:
  Singleton() {
    if (!instance_) instance_ = new T();
    ++useCount_;
  }
  // For services built from what start-up hands them; the arguments are used only by the holder
  // that creates the instance.
  template <typename A0, typename... Args>
    requires(!std::is_same_v<std::remove_cvref_t<A0>, Singleton>)
  explicit Singleton(A0&& a0, Args&&... args) {
    if (!instance_) instance_ = new T(std::forward<A0>(a0), std::forward<Args>(args)...);
    ++useCount_;
  }
  ~Singleton() {
    if (--useCount_ == 0 && instance_) {
      T* old = instance_;
      instance_ = nullptr;
      delete old;
    }
  }
  Singleton(const Singleton&) = delete;
  Singleton& operator=(const Singleton&) = delete;

  static T* instance() { return instance_; }
  static int32_t useCount() { return useCount_; }

  // Destroys the instance and creates a new one in its place; the use count stays.
  static void recreateInstance() {
    if (!instance_) {
      throw makeException(SingletonDetail::recreatePlace(__PRETTY_FUNCTION__).c_str(),
                          "singleton instance not created.");
    }
    T* old = instance_;
    instance_ = nullptr;
    delete old;
    instance_ = new T();
  }

  T* operator->() const { return instance_; }
  T& operator*() const { return *instance_; }

 private:
  static inline T* instance_ = nullptr;
  static inline int32_t useCount_ = 0;
};

}  // namespace System
