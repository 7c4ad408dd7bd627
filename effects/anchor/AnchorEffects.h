#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "effect/EffectBase.h"
#include "foundation/Matrix4.h"

namespace Anchor {
class AnchorDrag;
class AnchorList;
struct AnchorItem;
}  // namespace Anchor
namespace Edit {
class Object;
struct PositionItems;
}  // namespace Edit
namespace Render {
class RenderObject;
}

namespace Effect {

class EffectItemNumber;
class EffectItemNumberGroup;

// The ids that anchors carry besides section points (0 .. 99999999).
namespace AnchorId {
inline constexpr uint32_t kCurrentValue = 100000000;
inline constexpr uint32_t kClippingView = 200000000;
inline constexpr uint32_t kCameraViewMode = 200000001;
}  // namespace AnchorId

// The handle flags the anchor effects set and read.
namespace AnchorFlag {
inline constexpr uint32_t kAxisX = 0x4;
inline constexpr uint32_t kAxisY = 0x8;
inline constexpr uint32_t kAxisZ = 0x10;
inline constexpr uint32_t kObjectMove = 0x10000;  // the handle of an effect that is not a filter
inline constexpr uint32_t kSectionPoint = 0x80000;
inline constexpr uint32_t kAxisHandle = 0x100000;
inline constexpr uint32_t kSizeHandle = 0x200000;
inline constexpr uint32_t kInputSize = 0x400000;      // the size handle edits the input's "サイズ"
inline constexpr uint32_t kSnap = 0x2000000;          // snaps while dragged
inline constexpr uint32_t kSnapTogether = 0x4000000;  // snaps with every object moving along
inline constexpr uint32_t kSelectedOnly = 0x20000000;
inline constexpr uint32_t kFreeShift = 0x40000000;  // Shift does not lock the drag to an axis
}  // namespace AnchorFlag

// The common base of the effects that publish handles on the edit preview. The scene walk calls
// outputAnchor while it renders an edit-preview frame; the handles go into the context's anchor
// list. The preview hands clicks, drags and keys on them back through anchorEvent, which turns
// them into changes of the effect's coordinate items (a group of "X", "Y" and maybe "Z").
// Threads: collection runs on the video object worker under the model's shared lock and writes
// only into the frame's anchor list (the context is moved in time and restored); events run on
// the UI thread inside the caller's edit update scope.
class AnchorEffectBase : public EffectBase {
 public:
  using EffectPtr = std::shared_ptr<EffectBase>;
  using Matrix4 = System::Matrix4;
  using Vector4 = System::Vector4;

  // Nothing for a locked effect, an effect on a locked layer, an effect outside the object's chain
  // or a filter of an object that is not the focus object. The context's time is restored after.
  void outputAnchor(EffectContext& context, int32_t width, int32_t height) override;
  bool anchorEvent(Anchor::AnchorDrag& event) override;

  // Publishes every handle of the effect; self is the effect's entry in the object's chain.
  virtual void collectAnchors(Render::RenderObject& context, const EffectPtr& self, int32_t width, int32_t height);
  virtual void dragAnchor(Anchor::AnchorDrag& event);
  virtual void keyAnchor(Anchor::AnchorDrag& event);
  // A position handle: a medium point for a filter, a large point otherwise.
  virtual Anchor::AnchorItem& addPositionAnchor(Render::RenderObject& context, const EffectPtr& self, uint32_t id,
                                                const Vector4& point, const Matrix4& matrix, uint32_t flags);
  // A rectangle of width x height placed as the view places a picture (position, rotation, zoom,
  // centre), through the matrix and clipped at the camera plane; the handle's position is the view's.
  Anchor::AnchorItem& addRectAnchor(Render::RenderObject& context, const EffectPtr& self, uint32_t id,
                                    const OutputView& view, int32_t width, int32_t height, const Matrix4& matrix,
                                    uint32_t flags);
  // The handle of the value at the current frame; the base has none.
  virtual void setCurrentAnchor(Render::RenderObject& context, const EffectPtr& self, uint32_t flags);
  // The handle of one section point; the base has none.
  virtual void setSectionAnchor(Render::RenderObject& context, const EffectPtr& self, int32_t point, uint32_t flags);
  // Moves the context to the time and returns the effect's point there through the object's matrix.
  virtual Vector4 getAnchorPosition(Render::RenderObject& context, double time);
  // A marker at a transformed point, in the style colour "Anchor" for filters.
  virtual void drawAnchorLine(Render::RenderObject& context, const Vector4& point);

  EffectItemNumberGroup* coordinates = nullptr;  // X, Y (, Z); set by the concrete class

 protected:
  AnchorEffectBase(const wchar_t* name, EffectKind kind, EffectMedia media, EffectMenuClass flag);

  // Whether some coordinate item holds more than one value.
  bool isMoving() const;
  // Coordinate item 0 (X), 1 (Y) or 2 (Z); null past the group's members.
  EffectItemNumber* coordinate(size_t index) const;
  // A colour of the style file's "Color" section as red, green, blue and alpha; the fallback
  // without one.
  static std::array<float, 4> styleColor(const char* key, const std::array<float, 4>& fallback);
  // The value index of the item at section point n, or -1 when the item keeps no value there.
  static int32_t sectionValueIndex(const EffectItemNumber& item, const TimelineObject& object, int32_t point);
  // The coordinate values at section point n; false when one of them cannot be edited there.
  bool sectionPoint(const TimelineObject& object, int32_t point, Vector4& values) const;
  // The coordinate values at the context's time (Z 0 without a third item).
  Vector4 currentPoint(const EffectContext& context) const;
  // The frame of section point n: the start for 0, a section boundary, the end past the last.
  static int32_t sectionPointFrame(const TimelineObject& object, int32_t point);
  // The section point the context's frame lies on exactly, or -1.
  static int32_t sectionPointAtFrame(const EffectContext& context);
  // Puts the context at the (fractional) frame with its section position.
  static void moveContextTo(Render::RenderObject& context, double time);
  // Whether the context's object is the scene's focus object.
  static bool isFocusObject(const Render::RenderObject& context);
  // The path of the movement through getAnchorPosition, with a plain point at every fourth sample
  // when the edit setting "DisplayObjectMovePoint" is on.
  void addMovementPath(Render::RenderObject& context, const EffectPtr& self);
  // Section-point handles for every point of the object.
  void addSectionAnchors(Render::RenderObject& context, const EffectPtr& self, uint32_t flags);
  // Moves the coordinates by a delta through the values the anchor id addresses.
  void offsetCoordinates(const Anchor::AnchorDrag& event, const Vector4& delta, int32_t count);
  // The position moved by (dx, dy) pixels of the event's picture control, through its matrix.
  static Vector4 unprojectDrag(const Anchor::AnchorDrag& event, const Vector4& position, float dx, float dy);
  // A drag step of the first count coordinates by the mouse movement.
  void dragCoordinates(Anchor::AnchorDrag& event, int32_t count);
};

// The base of effects whose handle edits "X" and "Y" of a point on the object's picture (image
// composite, displacement, gradation, line and angle clipping, mask, ripple, partial filter).
class MoveXYAnchorEffect : public AnchorEffectBase {
 public:
  void setCurrentAnchor(Render::RenderObject& context, const EffectPtr& self, uint32_t flags) override;
  void setSectionAnchor(Render::RenderObject& context, const EffectPtr& self, int32_t point, uint32_t flags) override;
  Vector4 getAnchorPosition(Render::RenderObject& context, double time) override;
  void dragAnchor(Anchor::AnchorDrag& event) override;

 protected:
  using AnchorEffectBase::AnchorEffectBase;
  // The matrix of the space the coordinates live in, with the point moved into that space: here
  // the object's placement (the group matrix times the camera matrix of its output view), in which
  // the point is one on the picture.
  virtual Matrix4 placePoint(Render::RenderObject& context, Vector4& point);
};

// The base of effects whose handle edits "X", "Y" and "Z" of a shift the effect adds to the
// object's position (the coordinate filter); the handles stand where the object was before it.
class MoveXYZAnchorEffect : public MoveXYAnchorEffect {
 public:
  void collectAnchors(Render::RenderObject& context, const EffectPtr& self, int32_t width, int32_t height) override;
  void dragAnchor(Anchor::AnchorDrag& event) override;

 protected:
  using MoveXYAnchorEffect::MoveXYAnchorEffect;
  // The shift is added to the object's position: the point goes on top of the position the output
  // gives without it, in the space of the camera view.
  Matrix4 placePoint(Render::RenderObject& context, Vector4& point) override;
};

// The base of effects that place their object (the drawing outputs, the particle output, group and
// camera control): the object's outline and position handles edit "X", "Y" and "Z", the size
// handles the zoom ("拡大率") or the input's "サイズ", and the media keys step position, zoom and
// Z rotation ("Z軸回転").
class MoveEffect : public AnchorEffectBase {
 public:
  void collectAnchors(Render::RenderObject& context, const EffectPtr& self, int32_t width, int32_t height) override;
  void setCurrentAnchor(Render::RenderObject& context, const EffectPtr& self, uint32_t flags) override;
  void setSectionAnchor(Render::RenderObject& context, const EffectPtr& self, int32_t point, uint32_t flags) override;
  Vector4 getAnchorPosition(Render::RenderObject& context, double time) override;
  void dragAnchor(Anchor::AnchorDrag& event) override;
  void keyAnchor(Anchor::AnchorDrag& event) override;

  // The item a size handle changes: the input effect's constant "サイズ" when this is an output and
  // the object's input has one, else the zoom; null when there is neither.
  EffectItemNumber* findSizeItem(const Edit::Object& object, bool& inputSize) const;

  EffectItemNumber* zoom = nullptr;      // "拡大率", may be null
  EffectItemNumber* rotation = nullptr;  // "Z軸回転", may be null

 protected:
  using AnchorEffectBase::AnchorEffectBase;
  // The coordinate group and the zoom and rotation items of the concrete class.
  void setMoveItems(EffectItemNumberGroup* group, EffectItemNumber* zoomItem, EffectItemNumber* rotationItem);

 private:
  // The axis and size handles of the section point the settings panel shows.
  void addShownSectionHandles(Render::RenderObject& context, const EffectPtr& self, int32_t point, int32_t width,
                              int32_t height, bool showCenter);
  void dragSize(Anchor::AnchorDrag& event);
  // Moves the point by the snap offsets to the other objects' snap targets.
  void snapPoint(const Anchor::AnchorDrag& event, Vector4& point) const;
  // The picture's outline at the context's time, or a large point for fixed-size objects.
  Anchor::AnchorItem& addOutline(Render::RenderObject& context, const EffectPtr& self, uint32_t id,
                                 const Vector4& point, const Matrix4& matrix, int32_t width, int32_t height,
                                 uint32_t flags);
  // The current-value handles for a picture of the given size (0: no outline).
  void addCurrentHandles(Render::RenderObject& context, const EffectPtr& self, uint32_t flags, int32_t width,
                         int32_t height);
  void addSectionHandle(Render::RenderObject& context, const EffectPtr& self, int32_t point, uint32_t flags,
                        int32_t width, int32_t height, bool showCenter);
  // Whether the size item offers size handles at the context's time: not while the centre is
  // shown or the context forbids resizing, only where the item and the coordinates can be edited.
  bool allowsSizeHandles(const Render::RenderObject& context, const EffectItemNumber* size, bool showCenter) const;
};

// Whether the effect places its object on the screen (a move effect); then fills in its coordinate
// group, zoom and rotation items. The slot of the editing commands' keyboard moves.
bool getPositionItems(EffectBase& effect, Edit::PositionItems& items);

}  // namespace Effect
