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
// "System::Singleton<class NS::Type>::<function>" from the compiler's function signature.
std::string placeOf(std::string_view prettyFunction, std::string_view function);
}  // namespace SingletonDetail

// A process-wide instance of T shared by holders. The first holder creates the instance, the last
// one to go destroys it. Services are reached through instance() without a lookup (null when no
// holder is alive), or through get(), which throws when the service does not exist.
// Holders are made and dropped on the UI thread only; instance() may be read from any thread while
// the holder that owns the service is alive.
template <typename T>
class Singleton {
 public:
  Singleton() {
    if (!instance_) instance_ = std::make_unique<T>();
    ++useCount_;
  }
  // For services built from what start-up hands them; the arguments are used only by the holder
  // that creates the instance.
  template <typename A0, typename... Args>
  requires(!std::is_same_v<std::remove_cvref_t<A0>, Singleton>) explicit Singleton(A0&& a0, Args&&... args) {
    if (!instance_) instance_ = std::make_unique<T>(std::forward<A0>(a0), std::forward<Args>(args)...);
    ++useCount_;
  }
  ~Singleton() {
    // The instance is unhooked before it is destroyed, so that its destructor sees no instance.
    if (--useCount_ == 0 && instance_) std::unique_ptr<T> old = std::move(instance_);
  }
  Singleton(const Singleton&) = delete;
  Singleton& operator=(const Singleton&) = delete;

  static T* instance() { return instance_.get(); }
  // The instance; throws "singleton instance not created." when no holder is alive.
  static T& get() {
    if (!instance_) {
      throw makeException(SingletonDetail::placeOf(__PRETTY_FUNCTION__, "get").c_str(),
                          "singleton instance not created.");
    }
    return *instance_;
  }
  static int32_t useCount() { return useCount_; }

  // Destroys the instance and creates a new one in its place; the use count stays.
  static void recreateInstance() {
    if (!instance_) {
      throw makeException(SingletonDetail::placeOf(__PRETTY_FUNCTION__, "recreateInstance").c_str(),
                          "singleton instance not created.");
    }
    instance_.reset();
    instance_ = std::make_unique<T>();
  }

  T* operator->() const { return instance_.get(); }
  T& operator*() const { return *instance_; }

 private:
  static inline std::unique_ptr<T> instance_;
  static inline int32_t useCount_ = 0;
};

}  // namespace System
