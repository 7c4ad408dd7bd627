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

  // Whether the control pixel (x, y) lies on the item's hit shape (laid-out items only).
  bool hitTest(int32_t x, int32_t y) const;
  // Lays a world item out in control pixels: screen point = (x * scaleX + centreX, y * scaleY +
  // centreY), then the centre, a polygon's radius (too small polygons grown first), corner handles
  // pushed clear of small rectangles, and a line handle's length fixed.
  void updateScreenPoints(float centreX, float centreY, float scaleX, float scaleY);
  // Grows a polygon smaller than 16 pixels across into a hit area of at least 16 x 16 pixels,
  // aligned to its longest edge.
  void enlargeSmallPolygon();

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

  using Vector4 = System::Vector4;
  using Matrix4 = System::Matrix4;
  using ObjectPtr = std::shared_ptr<Edit::Object>;
  using EffectPtr = std::shared_ptr<Effect::EffectBase>;
  using Color = std::array<float, 4>;

  // Destroys every item; the storage is kept for the next frame.
  void clear() { items.clear(); }

  // The builders. A 3D position (x, y, z) is projected as the row vector (x, y, z, 1) times the
  // matrix; a transformed point (X, Y, Z, W) is visible when W / Z - 1 > 0 and lands at
  // (X / W, Y / W). What lies behind the camera adds nothing. A builder that adds nothing returns
  // the dummy item, so that the caller may always write into the result.

  // Position points of hit radius 36, 20 and 10 pixels (kinds 8, 6, 7).
  AnchorItem& addLargePoint(const ObjectPtr& object, const EffectPtr& effect, uint32_t id, const Vector4& position,
                            const Matrix4& matrix, uint32_t flags);
  AnchorItem& addMediumPoint(const ObjectPtr& object, const EffectPtr& effect, uint32_t id, const Vector4& position,
                             const Matrix4& matrix, uint32_t flags);
  AnchorItem& addSmallPoint(const ObjectPtr& object, const EffectPtr& effect, uint32_t id, const Vector4& position,
                            const Matrix4& matrix, uint32_t flags);
  // The quad of four homogeneous corners through the matrix, clipped at the camera plane (kind 9).
  AnchorItem& addClippedPolygon(const ObjectPtr& object, const EffectPtr& effect, uint32_t id,
                                const std::array<Vector4, 4>& corners, const Matrix4& matrix, uint32_t flags);
  // A handle from a transformed origin to a transformed end (kind 4); position is the 3D point a
  // drag starts from.
  void addLineHandle(const Vector4& origin, const Vector4& end, const ObjectPtr& object, const EffectPtr& effect,
                     uint32_t id, const Vector4& position, const Matrix4& matrix, uint32_t flags);
  // Four corner handles of a w x h rectangle around the origin: on the screen through screenMatrix,
  // their drag positions through cornerMatrix, dragged through dragMatrix. value is passed through
  // to the drag code (extra 2), point is the caller's 3D point (extra 3).
  void addSizeHandles(const ObjectPtr& object, const EffectPtr& effect, uint32_t id, int32_t w, int32_t h,
                      const Vector4& point, const Vector4& value, const Matrix4& dragMatrix,
                      const Matrix4& cornerMatrix, const Matrix4& screenMatrix, uint32_t flags);
  // One corner handle (kind 5) between two neighbouring corners, all three transformed points.
  void addCornerHandle(const Vector4& corner, const Vector4& first, const Vector4& second, const ObjectPtr& object,
                       const EffectPtr& effect, uint32_t id, const Vector4& start, const Vector4& opposite,
                       const Vector4& point, const Vector4& value, const Matrix4& matrix, uint32_t flags);
  // A polyline of transformed points, split where points lie behind the camera: one item per run of
  // at least two visible points (kind 10 with a colour, 11 without).
  void addPath(const Effect::EffectBase* effect, const Vector4* points, size_t count, const Color* color);
  // A crosshair marker at a projected 3D point (kind 2, id 0).
  void addCrossMarker(const ObjectPtr& object, const EffectPtr& effect, const Vector4& point, const Matrix4& matrix,
                      uint32_t flags);
  // A marker at a transformed point: a circle in the colour (kind 3), a crosshair without one (kind 2).
  void addMarker(const Effect::EffectBase* effect, const Vector4& point, const Color* color);
  // A filled dot at a transformed point (kind 12).
  void addPlainPoint(const Effect::EffectBase* effect, const Vector4& point);
  // A 32 x 32 button of the button column (kind 1).
  AnchorItem& addButton(const ObjectPtr& object, const EffectPtr& effect, uint32_t id, int32_t image);

  // The item that builders return when they add nothing; what is written into it is discarded.
  static AnchorItem& dummy();

  std::vector<AnchorItem> items;
  std::mutex mutex;
  bool changed = false;

 private:
  AnchorItem& addPoint(int32_t kind, const ObjectPtr& object, const EffectPtr& effect, uint32_t id,
                       const Vector4& position, const Matrix4& matrix, uint32_t flags);
};

class AnchorDrag;

// A snap position of the picture control: an anchor's snap point in normalised frame coordinates and
// the object it belongs to (null for the frame's own corners).
struct SnapTarget {
  const Edit::Object* object = nullptr;
  float x = 0;
  float y = 0;
};

// What a drag record's picture control offers the effect that applies the record: the size of the
// image rectangle in control pixels (mouse offsets are scaled by it), the laid-out items that have
// an effect, the snap targets, and the records of the running drag (the objects moving together).
// Threads: UI thread only.
class AnchorDragSource {
 public:
  virtual int32_t imageWidth() const = 0;
  virtual int32_t imageHeight() const = 0;
  virtual const std::vector<AnchorItem*>& effectItems() const = 0;
  virtual const std::vector<SnapTarget>& snapTargets() const = 0;
  virtual const std::vector<AnchorDrag>& dragRecords() const = 0;

 protected:
  ~AnchorDragSource() = default;
};

// The kinds of anchor events; the numbers are the ones the preview sends.
enum class AnchorEventKind : int32_t {
  None = 0,
  Drag = 1,  // left-button drag step
  Click = 2,
  DoubleClick = 3,
  RightDrag = 4,  // the camera's orbit drag
  Key = 5,        // a media command while the anchor is pressed
};

// One object edited by an anchor event, as the effect receives it: the anchor's identity, copies of
// its matrix and positions (the effect moves currentPosition as it applies a drag), the mouse offset
// from the press point (x, y) and its change since the previous event (dx, dy), and for key events
// the command's virtual-key code.
// Threads: built and handed to the effect on the UI thread, inside the edit update scope.
class AnchorDrag {
 public:
  AnchorDrag() = default;
  AnchorDrag(AnchorDragSource* control, std::shared_ptr<Edit::Object> object,
             std::shared_ptr<Effect::EffectBase> effect, uint32_t id, uint32_t flags)
      : control(control), object(std::move(object)), effect(std::move(effect)), id(id), flags(flags) {}
  // A record of the item's identity with copies of its matrix, positions, extras and shared anchor.
  static AnchorDrag fromItem(AnchorDragSource* control, const AnchorItem& item, AnchorEventKind event);

  AnchorDragSource* control = nullptr;
  std::shared_ptr<Edit::Object> object;
  std::shared_ptr<Effect::EffectBase> effect;
  uint32_t id = 0;
  uint32_t flags = 0;
  AnchorEventKind event = AnchorEventKind::None;
  System::Matrix4 matrix = System::Matrix4{};
  System::Vector4 startPosition;
  System::Vector4 currentPosition;
  System::Vector4 extra1;
  System::Vector4 extra2;
  System::Vector4 extra3;
  std::shared_ptr<AnchorItem::Param::SharedAnchor> shared;
  int32_t x = 0;
  int32_t y = 0;
  int32_t dx = 0;
  int32_t dy = 0;
  int32_t command = 0;
  bool shift = false;  // Shift was held during the event
  bool ctrl = false;   // Ctrl was held during the event
  int32_t mode = 0;    // camera drags: 1 moves the camera, any other value orbits it
};

// Whether the item is the anchor of the record: same object, effect, id and flags.
bool isSameAnchor(const AnchorItem& item, const AnchorDrag& drag);

// The drag flags the builders read and set.
inline constexpr uint32_t kBuilderPlaced = 0x8000;
inline constexpr uint32_t kSnapFlags = 0x2000000 | 0x4000000;

// Whether a transformed point lies in front of the camera plane.
inline bool isVisible(const System::Vector4& p) { return p.w / p.z - 1.0f > 0.0f; }

// Turns a mouse movement of (dx, dy) control pixels over a preview image of the given size back
// into the space of position under the matrix: the moved position, not a difference. A matrix
// whose third row is zero (a flat 2D transform) is inverted as if that row were (0, 0, 1, 0).
System::Vector4 unprojectMoveDelta(const System::Vector4& position, const System::Matrix4& matrix, float dx, float dy,
                                   int32_t imageWidth, int32_t imageHeight);

}  // namespace Anchor
