#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Edit {

class Object;

// The selected objects of a scene. An object is in `objects` exactly when its `selected` is set.
// Threads: UI thread only, changed without a scope.
struct Selection {
  std::vector<std::shared_ptr<Object>> objects;
  Object* ctrlFocus = nullptr;  // the selected object last clicked with Ctrl
  bool hasLayerRange = false;   // some selected object is a layer-range object
  int32_t maxLayer = 0;         // the largest layer selected since the selection was last cleared
};

}  // namespace Edit
