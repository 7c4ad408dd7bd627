#pragma once

#include <functional>
#include <vector>

namespace System {

// The first element for which the predicate holds, or null.
template <typename T>
T* findFirst(const std::vector<T*>& elements, const std::function<bool(T*)>& predicate) {
  for (T* element : elements) {
    if (predicate(element)) return element;
  }
  return nullptr;
}

}  // namespace System
