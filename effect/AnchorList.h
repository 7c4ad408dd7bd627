#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Matrix4.h"

namespace Edit {
class Object;
}
namespace Effect {
class EffectBase;
}

namespace Anchor {

// One on-preview handle that an effect published for a frame: what it is (kind 0..14, 0 the dummy),
// whose it is, which value it edits (id), how it behaves (flags), and where it is: normalised frame
// points (x and y in -1..1, y up) or, for screen-space items, pixel sizes. The layout fills the
// screen points, the centre and the radius; a drag works through the matrix and the positions.
// Threads: built on the render worker while the frame renders; afterwards owned by the preview.
struct AnchorItem {
  struct Point {
    float x = 0;
    float y = 0;
  };
  struct Param {
    // The value array of a script's anchor and the script variable it writes; shared by the items
    // of one script anchor.
    struct SharedAnchor {
      std::vector<float> values;
      std::string name;
    };
  };

  AnchorItem() = default;
  AnchorItem(int32_t kind, uint32_t flags, std::shared_ptr<Edit::Object> object,
             std::shared_ptr<Effect::EffectBase> effect, uint32_t id);
  ~AnchorItem();
  AnchorItem(AnchorItem&&) noexcept = default;
  AnchorItem& operator=(AnchorItem&&) noexcept = default;
  AnchorItem(const AnchorItem&) = default;
  AnchorItem& operator=(const AnchorItem&) = default;

  int32_t kind = 0;
  std::shared_ptr<Edit::Object> object;
  std::shared_ptr<Effect::EffectBase> effect;
  uint32_t id = 0;
  uint32_t flags = 0;
  const Effect::EffectBase* effectPointer = nullptr;  // identity of the publishing effect, always set
  std::array<float, 4> color{};
  int32_t image = 0;
  std::vector<Point> points;
  std::vector<Point> snapPoints;
  System::Matrix4 matrix = System::Matrix4{};
  System::Vector4 startPosition;
  System::Vector4 currentPosition;
  System::Vector4 extra1;
  System::Vector4 extra2;
  System::Vector4 extra3;
  std::shared_ptr<Param::SharedAnchor> shared;
  std::vector<Point> screenPoints;
  Point centre;
  float radius = 0;
};

// The handles of one frame. The render worker fills it while the frame renders; the preview takes it
// over under mutex and learns of a new list by the changed flag. Pointers to items stay valid until
// the list is cleared or grows.
// Threads: the render worker fills and clears it; the hand-over to the preview holds mutex.
class AnchorList {
 public:
  AnchorList() = default;
  ~AnchorList() = default;
  AnchorList(const AnchorList&) = delete;
  AnchorList& operator=(const AnchorList&) = delete;

  // Destroys every item; the storage is kept for the next frame.
  void clear() { items.clear(); }

  std::vector<AnchorItem> items;
  std::mutex mutex;
  bool changed = false;
};

}  // namespace Anchor
