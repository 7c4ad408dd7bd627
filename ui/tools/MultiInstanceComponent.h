#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace Component {

// The first base of a window component that exists several times: the instance's number and the
// window name and settings section made from it ("<name>:<number + 1>"), which the window client
// keeps by pointer and which therefore live as long as the component. The live instances are
// listed in the order they were built. UI thread only.
template <class T>
class MultiInstanceComponent {
 public:
  MultiInstanceComponent(int32_t index, const wchar_t* name, const char* section)
      : instanceIndex(index),
        windowName(std::wstring(name) + L":" + std::to_wstring(index + 1)),
        sectionName(std::string(section) + ":" + std::to_string(index + 1)) {
    list().push_back(static_cast<T*>(this));
  }
  ~MultiInstanceComponent() {
    auto& l = list();
    l.erase(std::remove(l.begin(), l.end(), static_cast<T*>(this)), l.end());
  }
  MultiInstanceComponent(const MultiInstanceComponent&) = delete;
  MultiInstanceComponent& operator=(const MultiInstanceComponent&) = delete;

  static const std::vector<T*>& instances() { return list(); }

  const int32_t instanceIndex;
  const std::wstring windowName;
  const std::string sectionName;

 private:
  static std::vector<T*>& list() {
    static std::vector<T*> instances;
    return instances;
  }
};

}  // namespace Component
