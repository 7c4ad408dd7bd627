// The handles that the anchor effects publish into a frame's anchor list, read back from the list,
// and the clicks, drags and keys that come back from the preview.
#include "effects/anchor/AnchorEffects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "effect/AnchorList.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/MovementCatalog.h"
#include "effects/filters/BasicTransform.h"
#include "effects/filters/ClipFilter.h"
#include "effects/objects/BasicOutput.h"
#include "effects/objects/ParticleOutput.h"
#include "project/CommandHooks.h"
#include "project/EditCommandMedia.h"
#include "project/EditHooks.h"
#include "render/RenderObject.h"
#include "tests/project/CommandTestSupport.h"

namespace {

using Anchor::AnchorDrag;
using Anchor::AnchorEventKind;
using Anchor::AnchorItem;
using ObjectPtr = std::shared_ptr<Edit::Object>;
using Values = std::vector<int32_t>;

constexpr uint32_t kCurrent = Effect::AnchorId::kCurrentValue;

// A filter whose handle edits a point on the picture ("X", "Y").
class PointFilter final : public Effect::MoveXYAnchorEffect {
 public:
  PointFilter()
      : MoveXYAnchorEffect(L"点", Effect::EffectKind::Filter, Effect::EffectMedia::Video,
                           Effect::EffectMenuClass::Video) {
    coordinates = &group;
  }
  std::shared_ptr<EffectBase> create() const override { return std::make_shared<PointFilter>(); }

  Effect::EffectItemNumber x{items, L"X", 0, -10000, 10000, 0.1};
  Effect::EffectItemNumber y{items, L"Y", 0, -10000, 10000, 0.1};
  Effect::EffectItemNumberGroup group{items, L"Group", {&x, &y}};
};

// An anchor effect that leaves the handle slots to the base.
class BareAnchorEffect final : public Effect::AnchorEffectBase {
 public:
  BareAnchorEffect()
      : AnchorEffectBase(L"素", Effect::EffectKind::Output, Effect::EffectMedia::Video,
                         Effect::EffectMenuClass::Video) {}
  std::shared_ptr<EffectBase> create() const override { return std::make_shared<BareAnchorEffect>(); }
};

// A media input with or without a "サイズ" item.
class SizedInput final : public Effect::EffectBase {
 public:
  SizedInput()
      : EffectBase(L"入力", Effect::EffectKind::Input, Effect::EffectMedia::Video, Effect::EffectMenuClass::Video) {}
  std::shared_ptr<EffectBase> create() const override { return std::make_shared<SizedInput>(); }
  Effect::EffectItemNumber size{items, L"サイズ", 100, 1, 1000, 1};
};

// The picture control as a drag record's effect reads it: a 200 x 100 image rectangle (one control
// pixel per scene pixel of the fixture's scene).
struct FakeControl final : Anchor::AnchorDragSource {
  int32_t imageWidth() const override { return 200; }
  int32_t imageHeight() const override { return 100; }
  const std::vector<AnchorItem*>& effectItems() const override { return items; }
  const std::vector<Anchor::SnapTarget>& snapTargets() const override { return targets; }
  const std::vector<AnchorDrag>& dragRecords() const override { return records; }
  std::vector<AnchorItem*> items;
  std::vector<Anchor::SnapTarget> targets;
  std::vector<AnchorDrag> records;
};

// A camera control that films through the plain perspective view of the scene.
class FakeCamera final : public Effect::EffectBase, public Render::CameraControlSource {
 public:
  FakeCamera()
      : EffectBase(L"カメラ", Effect::EffectKind::Control, Effect::EffectMedia::Video, Effect::EffectMenuClass::Video) {
  }
  std::shared_ptr<EffectBase> create() const override { return std::make_shared<FakeCamera>(); }
  System::Matrix4 getViewProjection(const Render::RenderObject& c) const override {
    return Render::RenderObject::getViewMatrix(0, 0, static_cast<uint32_t>(c.scene->width),
                                               static_cast<uint32_t>(c.scene->height));
  }
  System::Vector4 getReferencePoint(const Render::RenderObject&) const override { return {0, 0, 0, 1}; }
};

class AnchorEffectsTest : public ProjectTest::CommandFixture {
 protected:
  AnchorEffectsTest() {
    scene().width = 200;
    scene().height = 100;
    context.scene = &scene();
    context.anchors = &list;
    Edit::publishPanelSection({});
  }
  ~AnchorEffectsTest() override {
    Edit::publishPanelSection({});
    Edit::EditHooks::instance().showSettingFrame = nullptr;
    Edit::EditHooks::instance().renderVideoDisplay = nullptr;
    Edit::CommandHooks::instance() = Edit::CommandHooks{};
  }

  // An object on the layer from frame 0 to end, drawn by the standard output, with an optional
  // filter after it.
  ObjectPtr addDrawn(int32_t layer, int32_t end, std::shared_ptr<Effect::EffectBase> filter = nullptr) {
    auto object = std::make_shared<Edit::Object>(nullptr);
    object->start = 0;
    object->end = end;
    object->layer = layer;
    object->effects = {std::make_shared<SizedInput>(), std::make_shared<Effect::VideoOutput>()};
    if (filter) object->effects.push_back(std::move(filter));
    scene().ensureLayer(layer);
    scene().layers[static_cast<size_t>(layer)]->objects.push_back(object);
    scene().layers[static_cast<size_t>(layer)]->orderDirty = true;
    scene().relayoutObjects();
    return object;
  }
  static Effect::VideoOutput& outputOf(const ObjectPtr& o) {
    return dynamic_cast<Effect::VideoOutput&>(*o->effects[1]);
  }

  // The handles of one effect of the object at the frame, for a picture of 100 x 50.
  void collect(const ObjectPtr& object, Effect::EffectBase& effect, int32_t frame = 0) {
    context.frame = frame;
    context.time = frame;
    context.setCurrentObject(object);
    effect.outputAnchor(context, 100, 50);
  }
  std::vector<const AnchorItem*> itemsOf(int32_t kind) const {
    std::vector<const AnchorItem*> found;
    for (const AnchorItem& item : list.items) {
      if (item.kind == kind) found.push_back(&item);
    }
    return found;
  }
  std::vector<uint32_t> idsOf(uint32_t flag) const {
    std::vector<uint32_t> ids;
    for (const AnchorItem& item : list.items) {
      if ((item.flags & flag) && item.effect) ids.push_back(item.id);
    }
    return ids;
  }
  // A drag step of the item by (dx, dy) control pixels from where it was pressed.
  AnchorDrag dragOf(const AnchorItem& item, int32_t dx, int32_t dy) {
    AnchorDrag drag = AnchorDrag::fromItem(&control, item, AnchorEventKind::Drag);
    drag.x = drag.dx = dx;
    drag.y = drag.dy = dy;
    return drag;
  }

  Anchor::AnchorList list;
  Render::RenderObject context;
  FakeControl control;
};

TEST_F(AnchorEffectsTest, LockedEffectsAndLayersAndForeignEffectsPublishNothing) {
  ObjectPtr o = addDrawn(0, 50);
  Effect::VideoOutput& output = outputOf(o);
  output.locked = true;
  collect(o, output);
  EXPECT_TRUE(list.items.empty());
  output.locked = false;
  scene().layers[0]->layer->lock = true;
  collect(o, output);
  EXPECT_TRUE(list.items.empty());
  scene().layers[0]->layer->lock = false;
  Effect::VideoOutput stranger;  // not in the object's chain
  collect(o, stranger);
  EXPECT_TRUE(list.items.empty());
  collect(o, output);
  EXPECT_FALSE(list.items.empty());
}

TEST_F(AnchorEffectsTest, FiltersPublishOnlyOnTheFocusObjectAndOutputsOnEveryObject) {
  auto filter = std::make_shared<PointFilter>();
  ObjectPtr o = addDrawn(0, 50, filter);
  filter->x.values = {300};  // 30 px right of the picture's centre
  collect(o, *filter);
  EXPECT_TRUE(list.items.empty());
  collect(o, outputOf(o));
  ASSERT_EQ(itemsOf(9).size(), 1u);
  EXPECT_TRUE(itemsOf(9)[0]->flags & Effect::AnchorFlag::kSelectedOnly);  // not focused

  list.clear();
  scene().setFocusObject(o);
  collect(o, *filter);
  ASSERT_EQ(list.items.size(), 1u);
  const AnchorItem& point = list.items[0];
  EXPECT_EQ(point.kind, 6);  // a filter's medium point
  EXPECT_EQ(point.id, kCurrent);
  EXPECT_EQ(point.flags & (Effect::AnchorFlag::kObjectMove | Effect::AnchorFlag::kSelectedOnly), 0u);
  ASSERT_EQ(point.points.size(), 1u);
  EXPECT_NEAR(point.points[0].x, 0.3f, 1e-5);  // 30 of the scene's half width 100
  EXPECT_NEAR(point.points[0].y, 0.0f, 1e-5);
}

TEST_F(AnchorEffectsTest, AStillObjectShowsItsOutlineAndCentreWithoutSectionsOrPath) {
  ObjectPtr o = addDrawn(0, 50);
  o->setSectionOffsets({20});
  outputOf(o).x.values = {2000};
  outputOf(o).y.values = {1000};
  scene().setFocusObject(o);
  collect(o, outputOf(o));
  ASSERT_EQ(itemsOf(9).size(), 1u);
  const AnchorItem& outline = *itemsOf(9)[0];
  EXPECT_EQ(outline.id, kCurrent);
  EXPECT_EQ(outline.flags & Effect::AnchorFlag::kSelectedOnly, 0u);  // focused and still
  EXPECT_TRUE(outline.flags & Effect::AnchorFlag::kSnap);            // no camera, group or composite
  // The 100 x 50 picture around (20, 10) in the 200 x 100 scene, y up.
  ASSERT_EQ(outline.points.size(), 4u);
  EXPECT_NEAR(outline.points[0].x, -0.3f, 1e-5);
  EXPECT_NEAR(outline.points[0].y, 0.3f, 1e-5);
  EXPECT_NEAR(outline.points[2].x, 0.7f, 1e-5);
  EXPECT_NEAR(outline.points[2].y, -0.7f, 1e-5);
  EXPECT_FLOAT_EQ(outline.startPosition.x, 20);
  EXPECT_FLOAT_EQ(outline.startPosition.y, 10);
  EXPECT_EQ(outline.snapPoints.size(), 4u);
  EXPECT_EQ(itemsOf(2).size(), 1u);  // the centre marker
  EXPECT_TRUE(idsOf(Effect::AnchorFlag::kSectionPoint).empty());
  EXPECT_TRUE(itemsOf(10).empty());
  EXPECT_TRUE(itemsOf(11).empty());

  // A fixed-size object gets a position point instead of the outline.
  list.clear();
  context.fixedSize = true;
  collect(o, outputOf(o));
  EXPECT_TRUE(itemsOf(9).empty());
  ASSERT_EQ(itemsOf(8).size(), 1u);
  EXPECT_EQ(itemsOf(8)[0]->id, kCurrent);
}

TEST_F(AnchorEffectsTest, AMovingObjectShowsEverySectionPointAndItsPath) {
  ObjectPtr o = addDrawn(0, 100);
  o->setSectionOffsets({30, 70});  // three sections; no path sample lands on a boundary
  Effect::VideoOutput& output = outputOf(o);
  output.x.setMovement(Effect::MovementCatalog::current().findMovement(L"直線移動"), *o);
  output.x.values = {0, 1000, 2000, 3000};
  scene().setFocusObject(o);
  struct Case {
    int32_t movePoints;
    int32_t showCenter;  // the points are then position points, not outlines
    size_t plainPoints;
    size_t outlines;
  };
  for (const Case& k : {Case{1, 0, 25, 5}, Case{0, 0, 0, 5}, Case{1, 1, 25, 1}}) {
    list.clear();
    edit->DisplayObjectMovePoint = k.movePoints;
    edit->DisplayObjectCenterAnchor = k.showCenter;
    collect(o, output, 50);
    EXPECT_EQ(idsOf(Effect::AnchorFlag::kSectionPoint), (std::vector<uint32_t>{0, 1, 2, 3}));
    // The current-value handle of a focused moving object is drawn only when selected.
    const std::vector<const AnchorItem*> outlines = itemsOf(9);
    ASSERT_EQ(outlines.size(), k.outlines);  // the current value, and the four points unless centred
    EXPECT_EQ(itemsOf(8).size(), 5 - k.outlines);
    EXPECT_EQ(outlines[0]->id, kCurrent);
    EXPECT_TRUE(outlines[0]->flags & Effect::AnchorFlag::kSelectedOnly);
    ASSERT_EQ(itemsOf(11).size(), 1u);
    const std::vector<AnchorItem::Point>& path = itemsOf(11)[0]->points;
    ASSERT_EQ(path.size(), 3u * 32 + 1 + 2);  // the samples and the two boundaries
    EXPECT_NEAR(path.front().x, 0.0f, 1e-5);
    EXPECT_NEAR(path.back().x, 0.3f, 1e-5);
    // The boundary at frame 30 is the exact point 10 px right, between samples 28 (29.2) and 29.
    EXPECT_NEAR(path[29].x, 0.1f, 1e-5);
    EXPECT_EQ(itemsOf(12).size(), k.plainPoints) << k.movePoints;
  }
  // The context is back at its frame.
  EXPECT_EQ(context.frame, 50);
  EXPECT_EQ(context.position.section, 1);
}

TEST_F(AnchorEffectsTest, TheBaseHasNoHandlesOfItsOwn) {
  auto bare = std::make_shared<BareAnchorEffect>();
  ObjectPtr o = addDrawn(0, 50);
  o->effects[1] = bare;
  try {
    collect(o, *bare);
    FAIL() << "no error";
  } catch (const std::exception& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find("not implement."), std::string::npos) << text;
    EXPECT_NE(text.find("Effect::AnchorEffectBase::setCurrentAnchor"), std::string::npos) << text;
  }
}

TEST_F(AnchorEffectsTest, ClicksAndDoubleClicksReachThePanelTheCursorAndTheClippingView) {
  ObjectPtr o = addDrawn(0, 100);
  o->setSectionOffsets({30, 70});
  std::vector<int32_t> shown;
  Edit::EditHooks::instance().showSettingFrame = [&](int32_t frame) { shown.push_back(frame); };
  Edit::RenderVideoDisplay display;
  Edit::EditHooks::instance().renderVideoDisplay = &display;
  Effect::VideoOutput& output = outputOf(o);
  auto event = [&](AnchorEventKind kind, uint32_t id, uint32_t flags) {
    AnchorDrag drag(&control, o, o->effects[1], id, flags);
    drag.event = kind;
    return output.anchorEvent(drag);
  };
  EXPECT_TRUE(event(AnchorEventKind::Click, 2, Effect::AnchorFlag::kSectionPoint));
  EXPECT_TRUE(event(AnchorEventKind::Click, 3, Effect::AnchorFlag::kSectionPoint));
  EXPECT_TRUE(event(AnchorEventKind::Click, kCurrent, Effect::AnchorFlag::kObjectMove));
  EXPECT_EQ(shown, (std::vector<int32_t>{70, 100}));

  scene().cursorFrame = 5;
  EXPECT_TRUE(event(AnchorEventKind::DoubleClick, kCurrent, Effect::AnchorFlag::kObjectMove));
  EXPECT_EQ(scene().cursorFrame, 5);
  EXPECT_TRUE(event(AnchorEventKind::DoubleClick, 1, Effect::AnchorFlag::kSectionPoint));
  EXPECT_EQ(scene().cursorFrame, 30);

  EXPECT_TRUE(event(AnchorEventKind::Click, Effect::AnchorId::kClippingView, 0x68000));
  EXPECT_EQ(display.VisibleClippingObject, 0);
  EXPECT_TRUE(event(AnchorEventKind::Click, Effect::AnchorId::kClippingView, 0x68000));
  EXPECT_EQ(display.VisibleClippingObject, 1);
  EXPECT_FALSE(event(AnchorEventKind::RightDrag, kCurrent, 0));

  // The button itself is published on a clipping object, in the image of the view's state.
  o->clipping = true;
  collect(o, output);
  ASSERT_EQ(itemsOf(1).size(), 1u);
  EXPECT_EQ(itemsOf(1)[0]->id, Effect::AnchorId::kClippingView);
  EXPECT_EQ(itemsOf(1)[0]->image, 3);
}

TEST_F(AnchorEffectsTest, ShiftLocksASnappingDragToItsLargerMovementOnlyUnderTheSnapSetting) {
  ObjectPtr o = addDrawn(0, 50);
  scene().setFocusObject(o);
  collect(o, outputOf(o));
  ASSERT_EQ(itemsOf(9).size(), 1u);
  const AnchorItem outline = *itemsOf(9)[0];
  ASSERT_TRUE(outline.flags & Effect::AnchorFlag::kSnap);
  struct Case {
    int32_t snapSetting;
    Values x, y;
  };
  for (const Case& k : {Case{1, {1000}, {0}}, Case{0, {1000}, {300}}}) {
    edit->AnchorObjectMoveSnap = k.snapSetting;
    outputOf(o).x.values = {0};
    outputOf(o).y.values = {0};
    AnchorDrag drag = dragOf(outline, 10, 3);
    drag.shift = true;
    EXPECT_TRUE(outputOf(o).anchorEvent(drag));
    EXPECT_EQ(outputOf(o).x.values, k.x) << k.snapSetting;
    EXPECT_EQ(outputOf(o).y.values, k.y) << k.snapSetting;
    EXPECT_NEAR(drag.currentPosition.x, 10, 1e-3);
  }
}

TEST_F(AnchorEffectsTest, OfTwoSnapTargetsInReachTheLaterDecides) {
  ObjectPtr o = addDrawn(0, 50);
  ObjectPtr other = addDrawn(1, 50);
  AnchorItem own(9, Effect::AnchorFlag::kSnap, o, o->effects[1], kCurrent);
  own.snapPoints = {{0.0f, 0.0f}};
  own.matrix = context.getCameraViewMatrix(Effect::OutputView{});
  own.startPosition = own.currentPosition = {0, 0, 0, 1};
  control.items = {&own};
  // The threshold is 8 control pixels: 0.08 across the 200-pixel image, 0.16 along its height.
  const Anchor::SnapTarget near{other.get(), 0.05f, 0.0f};
  const Anchor::SnapTarget later{other.get(), 0.07f, 0.02f};
  const Anchor::SnapTarget far{other.get(), 0.2f, 0.5f};
  const Anchor::SnapTarget itself{o.get(), 0.02f, 0.01f};  // the dragged object is no target
  struct Case {
    std::vector<Anchor::SnapTarget> targets;
    Values x, y;
  };
  // A step of 1 px puts the source at x 0.01: it moves on to the kept target's x (and y).
  for (const Case& k : {Case{{near, later, far, itself}, {700}, {-100}}, Case{{later, near, far}, {500}, {0}},
                        Case{{far, itself}, {100}, {0}}}) {
    control.targets = k.targets;
    outputOf(o).x.values = {0};
    outputOf(o).y.values = {0};
    AnchorDrag drag = dragOf(own, 1, 0);
    outputOf(o).anchorEvent(drag);
    EXPECT_EQ(outputOf(o).x.values, k.x);
    EXPECT_EQ(outputOf(o).y.values, k.y);
  }
}

TEST_F(AnchorEffectsTest, AHandleThatSnapsTogetherSnapsWithEveryObjectMovingAlong) {
  ObjectPtr o = addDrawn(0, 50);
  ObjectPtr along = addDrawn(1, 50);
  ObjectPtr other = addDrawn(2, 50);
  AnchorItem alongItem(9, Effect::AnchorFlag::kSnap, along, along->effects[1], kCurrent);
  alongItem.snapPoints = {{0.5f, 0.5f}};
  control.records = {AnchorDrag(&control, along, along->effects[1], kCurrent, Effect::AnchorFlag::kSnap)};
  control.targets = {{along.get(), 0.0f, 0.0f}, {other.get(), 0.53f, 0.52f}};
  struct Case {
    uint32_t flags;
    Values x, y;
  };
  // Together, the other object's point near the moving one's decides; alone nothing is near (the
  // moving object's own position is no target either way).
  for (const Case& k : {Case{Effect::AnchorFlag::kSnap | Effect::AnchorFlag::kSnapTogether, {300}, {-100}},
                        Case{Effect::AnchorFlag::kSnap, {100}, {0}}}) {
    AnchorItem own(9, k.flags, o, o->effects[1], kCurrent);
    own.snapPoints = {{0.0f, 0.0f}};
    own.matrix = context.getCameraViewMatrix(Effect::OutputView{});
    own.startPosition = own.currentPosition = {0, 0, 0, 1};
    control.items = {&own, &alongItem};
    outputOf(o).x.values = {0};
    outputOf(o).y.values = {0};
    AnchorDrag drag = dragOf(own, 1, 0);
    outputOf(o).anchorEvent(drag);
    EXPECT_EQ(outputOf(o).x.values, k.x) << k.flags;
    EXPECT_EQ(outputOf(o).y.values, k.y) << k.flags;
  }
}

TEST_F(AnchorEffectsTest, ASizeDragScalesAboutTheOppositeCorner) {
  ObjectPtr o = addDrawn(0, 50);
  // The input's "サイズ" moves: the zoom is what the size handles change.
  dynamic_cast<SizedInput&>(*o->effects[0])
      .size.setMovement(Effect::MovementCatalog::current().findMovement(L"直線移動"), *o);
  scene().setFocusObject(o);
  Edit::publishPanelSection({o->serial, 0});
  collect(o, outputOf(o));
  const std::vector<const AnchorItem*> corners = itemsOf(5);
  ASSERT_EQ(corners.size(), 4u);
  for (const AnchorItem* c : corners) {
    EXPECT_EQ(c->id, 0u);  // frame 0 lies on the start point
    EXPECT_EQ(c->flags & Effect::AnchorFlag::kInputSize, 0u);
  }
  // Corner 2 is (50, 25); its opposite corner (-50, -25) stays where it is.
  const AnchorItem& corner =
      **std::find_if(corners.begin(), corners.end(), [](const AnchorItem* c) { return (c->flags & 0x1E0) == 0x120; });
  EXPECT_FLOAT_EQ(corner.startPosition.x, 50);
  EXPECT_FLOAT_EQ(corner.extra1.x, -50);
  EXPECT_FLOAT_EQ(corner.extra1.y, -25);
  AnchorDrag drag = dragOf(corner, 50, 25);
  outputOf(o).anchorEvent(drag);
  EXPECT_EQ(outputOf(o).zoom.values, (Values{150000}));
  EXPECT_EQ(outputOf(o).x.values, (Values{2500}));
  EXPECT_EQ(outputOf(o).y.values, (Values{1250}));
  EXPECT_NEAR(drag.currentPosition.x, 100, 1e-3);
  EXPECT_NEAR(drag.currentPosition.y, 50, 1e-3);
  // Dragged past the opposite corner the distance counts as 16: the smallest size, still in place.
  drag.dx = -400;
  drag.dy = -200;
  outputOf(o).anchorEvent(drag);
  const double factor = 16.0 / std::hypot(150.0, 75.0);
  EXPECT_EQ(outputOf(o).zoom.values, (Values{static_cast<int32_t>(std::lround(150000 * factor))}));
  EXPECT_NEAR(outputOf(o).x.values[0] / 100.0 - 50 * 1.5 * factor, -50, 0.02);
}

TEST_F(AnchorEffectsTest, ASizeHandleEditsTheInputsConstantSize) {
  ObjectPtr o = addDrawn(0, 50);
  scene().setFocusObject(o);
  Edit::publishPanelSection({o->serial, 0});
  collect(o, outputOf(o));
  ASSERT_EQ(itemsOf(5).size(), 4u);
  const AnchorItem& corner = *itemsOf(5)[2];
  EXPECT_TRUE(corner.flags & Effect::AnchorFlag::kInputSize);
  EXPECT_FLOAT_EQ(corner.extra2.x, 100);
  AnchorDrag drag = dragOf(corner, 50, 25);
  outputOf(o).anchorEvent(drag);
  EXPECT_EQ(dynamic_cast<SizedInput&>(*o->effects[0]).size.values, (Values{150}));
  EXPECT_EQ(outputOf(o).zoom.values, (Values{100000}));
  // A panel showing another object gives no size handles.
  list.clear();
  Edit::publishPanelSection({o->serial + 1, 0});
  collect(o, outputOf(o));
  EXPECT_TRUE(itemsOf(5).empty());
}

TEST_F(AnchorEffectsTest, UnderACameraTheShownPointHasAxisHandlesThatMoveOneCoordinate) {
  ObjectPtr o = addDrawn(0, 50);
  outputOf(o).x.values = {10000};  // 100 px right, where the depth axis shows on the screen
  auto camera = std::make_shared<Edit::Object>(nullptr);
  camera->effects = {std::make_shared<FakeCamera>()};
  context.view.camera = camera;
  scene().setFocusObject(o);
  Edit::publishPanelSection({o->serial, 0});
  collect(o, outputOf(o), 10);  // between section points
  const std::vector<const AnchorItem*> axes = itemsOf(4);
  ASSERT_EQ(axes.size(), 3u);
  const uint32_t flags[3] = {0x100004, 0x100008, 0x100010};
  for (size_t a = 0; a < 3; ++a) {
    EXPECT_EQ(axes[a]->flags, flags[a]);
    EXPECT_EQ(axes[a]->id, kCurrent);
  }
  EXPECT_EQ(itemsOf(9)[0]->flags & Effect::AnchorFlag::kSnap, 0u);  // no snapping under a camera
  // The layout gives the axis its scale (40 / the handle's length in pixels); only X moves.
  AnchorItem axis = *axes[0];
  axis.extra1 = {2, 0, 0, 0};
  AnchorDrag drag = dragOf(axis, 10, 5);
  outputOf(o).anchorEvent(drag);
  EXPECT_EQ(outputOf(o).x.values, (Values{12000}));
  EXPECT_EQ(outputOf(o).y.values, (Values{0}));
  EXPECT_EQ(outputOf(o).z.values, (Values{0}));
}

TEST_F(AnchorEffectsTest, TheNumericPadStepsPositionRotationAndZoom) {
  edit->MediaMoveDelta = 5;
  edit->MediaRotateDelta = 45;
  edit->MediaZoomDelta = 10;
  ObjectPtr o = addDrawn(0, 50);
  Effect::VideoOutput& output = outputOf(o);
  struct Case {
    int32_t key;
    const Effect::EffectItemNumber* item;
    int32_t value;
  };
  for (const Case& k :
       {Case{98, &output.y, 500}, Case{104, &output.y, -500}, Case{102, &output.x, 500}, Case{100, &output.x, -500},
        Case{106, &output.rotationZ, 4500}, Case{111, &output.rotationZ, -4500}, Case{107, &output.zoom, 110000},
        Case{109, &output.zoom, 90000}, Case{99, nullptr, 0}, Case{97, nullptr, 0}, Case{112, nullptr, 0}}) {
    output.x.values = {0};
    output.y.values = {0};
    output.rotationZ.values = {0};
    output.zoom.values = {100000};
    AnchorDrag drag(&control, o, o->effects[1], kCurrent, Effect::AnchorFlag::kObjectMove);
    drag.event = AnchorEventKind::Key;
    drag.command = k.key;
    EXPECT_TRUE(output.anchorEvent(drag));
    for (const Effect::EffectItemNumber* item : {&output.x, &output.y, &output.rotationZ, &output.zoom}) {
      const int32_t expected = item == k.item ? k.value : (item == &output.zoom ? 100000 : 0);
      EXPECT_EQ(item->values, (Values{expected})) << k.key;
    }
  }
}

TEST_F(AnchorEffectsTest, AFilterPointDragsByTheMouseMovement) {
  auto filter = std::make_shared<PointFilter>();
  ObjectPtr o = addDrawn(0, 50, filter);
  scene().setFocusObject(o);
  collect(o, *filter);
  ASSERT_EQ(list.items.size(), 1u);
  AnchorDrag drag = dragOf(list.items[0], 20, -10);
  EXPECT_TRUE(filter->anchorEvent(drag));
  EXPECT_EQ(filter->x.values, (Values{200}));
  EXPECT_EQ(filter->y.values, (Values{-100}));
  // Keys mean nothing to it.
  drag.event = AnchorEventKind::Key;
  drag.command = 102;
  EXPECT_TRUE(filter->anchorEvent(drag));
  EXPECT_EQ(filter->x.values, (Values{200}));
}

// The clipping filter's four edge handles stand on the edges of the cropped picture (on the
// margins inside it under singleObject) and each drags its own margin along its axis.
TEST_F(AnchorEffectsTest, TheClippingHandlesStandOnTheEdgesAndDragTheirMargins) {
  auto filter = std::make_shared<Effect::ClipFilter>();
  ObjectPtr o = addDrawn(0, 50, filter);
  scene().setFocusObject(o);
  filter->left.setValue(10, 0);
  filter->bottom.setValue(4, 0);
  const auto flagsAndPoints = [&] {
    std::vector<std::pair<uint32_t, AnchorItem::Point>> found;
    for (const AnchorItem& item : list.items) {
      EXPECT_EQ(item.id, 0u) << "the object's first frame is section point 0";
      found.emplace_back(item.flags & 0x1E0, item.points.at(0));
    }
    return found;
  };
  collect(o, *filter);
  auto handles = flagsAndPoints();
  ASSERT_EQ(handles.size(), 4u);
  // The 100 x 50 picture in the middle of the 200 x 100 frame, in normalised frame coordinates.
  const uint32_t flags[] = {Effect::ClipFlag::kLeft, Effect::ClipFlag::kTop, Effect::ClipFlag::kRight,
                            Effect::ClipFlag::kBottom};
  const AnchorItem::Point edges[] = {{-0.5f, 0}, {0, 0.5f}, {0.5f, 0}, {0, -0.5f}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(handles[i].first, flags[i]);
    EXPECT_NEAR(handles[i].second.x, edges[i].x, 1e-5) << i;
    EXPECT_NEAR(handles[i].second.y, edges[i].y, 1e-5) << i;
  }
  list.items.clear();
  context.singleObject = true;
  collect(o, *filter);
  handles = flagsAndPoints();
  ASSERT_EQ(handles.size(), 4u);
  EXPECT_NEAR(handles[0].second.x, -0.4f, 1e-5) << "10 px inside the left edge";
  EXPECT_NEAR(handles[3].second.y, -0.42f, 1e-5) << "4 px inside the bottom edge";
  context.singleObject = false;

  // Each drag moves only its own margin: the left and top ones with the mouse, the right and
  // bottom ones against it; a margin at its minimum stays there.
  struct Drag {
    size_t handle;
    int32_t dx, dy;
    Values left, right, top, bottom;
  };
  const Drag drags[] = {
      {0, 20, 7, {30}, {0}, {0}, {4}},
      {2, -10, 0, {30}, {10}, {0}, {4}},
      {1, 3, 6, {30}, {10}, {6}, {4}},
      {3, 0, 14, {30}, {10}, {6}, {0}},
  };
  for (const Drag& d : drags) {
    list.items.clear();
    collect(o, *filter);
    ASSERT_EQ(list.items.size(), 4u);
    AnchorDrag drag = dragOf(list.items[d.handle], d.dx, d.dy);
    EXPECT_TRUE(filter->anchorEvent(drag));
    EXPECT_EQ(filter->left.values, d.left) << d.handle;
    EXPECT_EQ(filter->right.values, d.right) << d.handle;
    EXPECT_EQ(filter->top.values, d.top) << d.handle;
    EXPECT_EQ(filter->bottom.values, d.bottom) << d.handle;
  }
  // Clicks are not the clipping handles' business.
  AnchorDrag click = dragOf(list.items[0], 0, 0);
  click.event = AnchorEventKind::Click;
  EXPECT_FALSE(filter->anchorEvent(click));
}

TEST_F(AnchorEffectsTest, TheCoordinateFilterHandleStandsOnTheShiftedObjectAndMovesTheShift) {
  auto move = std::make_shared<Effect::BasicMove>();
  ObjectPtr o = addDrawn(0, 50, move);
  outputOf(o).x.values = {2000};
  move->x.values = {3000};
  scene().setFocusObject(o);
  context.view.x = 30;  // what the filter added to the view
  collect(o, *move);
  ASSERT_EQ(list.items.size(), 1u);
  const AnchorItem& point = list.items[0];
  EXPECT_EQ(point.kind, 6);
  ASSERT_EQ(point.points.size(), 1u);
  EXPECT_NEAR(point.points[0].x, 0.5f, 1e-5);  // 20 of the output and 30 of the filter
  EXPECT_FLOAT_EQ(context.view.x, 30);         // the view is given back
  AnchorDrag drag = dragOf(point, 10, -4);
  move->anchorEvent(drag);
  EXPECT_EQ(move->x.values, (Values{4000}));
  EXPECT_EQ(move->y.values, (Values{-400}));
  EXPECT_EQ(move->z.values, (Values{0}));
  EXPECT_EQ(outputOf(o).x.values, (Values{2000}));
}

TEST_F(AnchorEffectsTest, TheOutputsArePositionEffectsOfTheKeyboardCommands) {
  Edit::CommandHooks::instance().getPositionItems = &Effect::getPositionItems;
  ObjectPtr o = addDrawn(0, 50);
  EXPECT_EQ(o->getMoveEffect(), o->effects[1]);
  Edit::PositionItems items;
  Effect::ParticleOutput particles;
  ASSERT_TRUE(Effect::getPositionItems(particles, items));
  EXPECT_EQ(items.xyz, &particles.position);
  EXPECT_EQ(items.zoom, &particles.scale);
  EXPECT_EQ(items.rotation, nullptr);
  PointFilter filter;
  EXPECT_FALSE(Effect::getPositionItems(filter, items));

  edit->MediaMoveDelta = 3;
  scene().setFocusObject(o);
  Edit::EditCommand::moveFocusObjectPosition(1, 0);
  EXPECT_EQ(outputOf(o).x.values, (Values{300}));
}

}  // namespace
