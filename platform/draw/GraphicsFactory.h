#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/draw/Geometry.h"
#include "platform/draw/StrokeStyle.h"

namespace Platform::Draw {

// The drawing side of the layer: makes geometries and stroke styles, and holds the lock that
// threads drawing into images shared with other threads take around such drawing. The lock is
// recursive, so a drawing under it may call code that takes it again.
class GraphicsFactory {
 public:
  GraphicsFactory() = default;
  GraphicsFactory(const GraphicsFactory&) = delete;
  GraphicsFactory& operator=(const GraphicsFactory&) = delete;

  std::shared_ptr<PathGeometry> createPathGeometry() const { return std::make_shared<PathGeometry>(); }
  std::shared_ptr<StrokeStyle> createStrokeStyle(const StrokeStyleProperties& properties,
                                                 std::vector<float> dashes = {}) const {
    return std::make_shared<StrokeStyle>(properties, std::move(dashes));
  }

  void enter() { mutex_.lock(); }
  void leave() { mutex_.unlock(); }

 private:
  std::recursive_mutex mutex_;
};

}  // namespace Platform::Draw
