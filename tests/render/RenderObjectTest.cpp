/*
 * Checks the matrices of a render object and the chain of group filters it runs a picture through.
 * The fixture builds a 200 x 100 scene, and add() puts objects made of probe effects on its
 * layers. The probes append to one shared list of calls, so a test can compare which filters ran,
 * in which order and for which object. The group tests set the current object, call beginGroup()
 * to collect the list, and then run filterByGroup() over it or extend it with addGroupControl().
 */
#include "render/RenderObject.h"

#include <gtest/gtest.h>

#include "effect/EffectBase.h"
#include "effect/EffectNames.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderMatrices.h"

namespace {

// An effect that only records its filter calls; the pictures are never touched.
class FilterProbe : public Effect::EffectBase {
 public:
  FilterProbe(const wchar_t* name, Effect::EffectKind kind, std::vector<std::string>* calls, std::string tag)
      : EffectBase(name, kind, Effect::EffectMedia::Video, Effect::EffectMenuClass::Video),
        calls(calls),
        tag(std::move(tag)) {
    readsPictureOnly = true;
  }
  std::shared_ptr<Effect::EffectBase> create() const override { return nullptr; }
  std::shared_ptr<Media::ResourceBuffer> filterVideo(Effect::EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override {
    // The first number is the layer of the context, the second that of the object current during
    // the call: "b@0/1" is filter b of the object on layer 1, run while the context stays on layer
    // 0.
    calls->push_back(tag + "@" + std::to_string(context.layer) + "/" + std::to_string(context.object->layer));
    // A null result stands for a filter that has used the picture up; with consume off the picture
    // passes through unchanged.
    return consume ? nullptr : picture;
  }
  std::vector<std::string>* calls;
  std::string tag;
  bool consume = false;
};

// A group control that names the layer of the one enclosing it.
class GroupProbe : public FilterProbe, public Render::GroupControlSource {
 public:
  // The parent is a layer number. The tests give the outermost control -1, which names no layer
  // and so ends the walk outwards.
  GroupProbe(int32_t parent, std::vector<std::string>* calls)
      : FilterProbe(Effect::EffectName::GroupControl, Effect::EffectKind::Control, calls, "group"), parent(parent) {}
  System::Matrix4 getWorldMatrix(const Render::RenderObject&) const override { return System::Matrix4::identity(); }
  System::Matrix4 getViewMatrix(const Render::RenderObject&) const override { return System::Matrix4::identity(); }
  int32_t getParentLayer() const override { return parent; }
  void setParentLayer(int32_t layer) override { parent = layer; }
  int32_t parent;
};

// The aliasing constructor with an empty owner gives a pointer that is not null but owns nothing,
// so no deleter ever runs. It points at one static byte, so two calls compare equal, and it must
// never be dereferenced as a buffer.
std::shared_ptr<Media::ResourceBuffer> somePicture() {
  static char tag;
  return std::shared_ptr<Media::ResourceBuffer>(std::shared_ptr<void>(),
                                                reinterpret_cast<Media::ResourceBuffer*>(&tag));
}

class RenderObjectTest : public testing::Test {
 protected:
  RenderObjectTest() : scene(0, 0) {
    scene.width = 200;
    scene.height = 100;
    context.scene = &scene;
  }
  std::shared_ptr<Edit::Object> add(int32_t layer, std::vector<std::shared_ptr<Effect::EffectBase>> effects) {
    auto object = std::make_shared<Edit::Object>(nullptr);
    object->start = 0;
    object->end = 50;
    object->layer = layer;
    object->effects = std::move(effects);
    // The layer has to exist before it is indexed below, as the tests may add objects in any layer
    // order.
    scene.ensureLayer(layer);
    scene.layers[layer]->objects.push_back(object);
    scene.layers[layer]->orderDirty = true;
    scene.relayoutObjects();
    return object;
  }
  std::shared_ptr<FilterProbe> filter(const std::string& tag) {
    return std::make_shared<FilterProbe>(L"probe", Effect::EffectKind::Filter, &calls, tag);
  }
  std::shared_ptr<FilterProbe> input(const std::string& tag) {
    return std::make_shared<FilterProbe>(L"input", Effect::EffectKind::Input, &calls, tag);
  }

  // Declared before the context, which keeps a pointer to it, so that it is constructed first and
  // destroyed last.
  Edit::Scene scene;
  Render::RenderObject context;
  std::vector<std::string> calls;
};

// Transforms a point and divides by w, which a perspective matrix leaves different from 1; only
// after the division can x and y be compared as screen positions.
System::Vector4 project(const System::Matrix4& m, float x, float y, float z) {
  const System::Vector4 p = System::transform({x, y, z, 1}, m);
  return {p.x / p.w, p.y / p.w, p.z / p.w, 1};
}

// Half the screen is 100 x 50, so the point (30, 40) in the plane z = 0 lands at (0.3, -0.8)
// whatever the centre is; the y axis is turned over.
TEST_F(RenderObjectTest, TheViewKeepsPointsOfThePlaneAtTheirScreenPositionForAnyCentre) {
  const float centres[][2] = {{0, 0}, {50, -20}, {-100, 50}};
  for (const auto& c : centres) {
    const System::Matrix4 view = Render::RenderObject::getViewMatrix(c[0], c[1], 200, 100);
    const System::Vector4 p = project(view, 30, 40, 0);
    EXPECT_NEAR(p.x, 2 * 30 / 200.0f, 1e-5) << c[0];
    EXPECT_NEAR(p.y, -2 * 40 / 100.0f, 1e-5) << c[0];
    // Farther points move towards the centre.
    const System::Vector4 far = project(view, c[0] + 100, c[1], 1024);
    // At a depth of 1024 the distance from the centre is halved: 100 to the right of the centre
    // shows as 50. For the centre (50, -20) that is 2 * (50 + 50) / 200 = 1, the right edge.
    EXPECT_NEAR(far.x, 2 * (c[0] + 50) / 200.0f, 1e-4) << c[0];
  }
}

TEST_F(RenderObjectTest, WithoutCameraGroupOrCompositeThePerspectiveCentresOnTheObject) {
  Effect::OutputView view;
  view.x = 60;
  view.y = -30;
  const System::Matrix4 expected = Render::RenderObject::getViewMatrix(60, -30, 200, 100);
  EXPECT_EQ(context.getCameraMatrix(view), expected);
  view.layerMatrix = std::make_shared<Media::LayerMatrix>(Media::LayerMatrix::make(20, 10, 200, 100));
  EXPECT_EQ(context.getCameraMatrix(view), expected * view.layerMatrix->matrix);
  EXPECT_EQ(context.getCameraViewMatrix(view), Render::Matrices::translation(0, 0, 0) * context.getCameraMatrix(view));
}

// The point (20, 0) lies 10 right of the centre; scaled by 2 it is 20 away, the turn of 90 degrees
// brings it to (0, 20), and the move puts it at (100, 20). Moving before scaling would double the
// 100 as well. The centre itself only moves, to (100, 0).
TEST_F(RenderObjectTest, TheLocalMatrixScalesAndTurnsAboutTheCentreBeforeItMoves) {
  Effect::OutputView view;
  view.centerX = 10;
  view.rotationZ = 90;
  view.zoomX = view.zoomY = 2;
  view.x = 100;
  const System::Vector4 p = System::transform({20, 0, 0, 1}, Render::RenderObject::getLocalMatrix(view));
  EXPECT_NEAR(p.x, 100, 1e-4);
  EXPECT_NEAR(p.y, 20, 1e-4);
  const System::Vector4 centre = System::transform({10, 0, 0, 1}, Render::RenderObject::getLocalMatrix(view));
  EXPECT_NEAR(centre.x, 100, 1e-4);
  EXPECT_NEAR(centre.y, 0, 1e-4);
}

TEST_F(RenderObjectTest, TheGroupListTakesTheFilterObjectsRightBelow) {
  auto object = add(0, {input("in")});
  auto f1 = add(1, {filter("f1")});
  auto f2 = add(3, {filter("f2")});  // layer 2 is empty: skipped
  // An object with an input is a picture of its own and not a filter object, so the filter on
  // layer 5 behind it is not reached.
  add(4, {input("other")});          // ends the run
  add(5, {filter("f3")});
  auto disabled = add(2, {filter("off")});
  // By the time the list is built, layer 2 holds this object. With its only effect off it is
  // passed over like an empty layer and does not end the run, so f2 on layer 3 is still taken.
  disabled->effects[0]->disabled = true;
  context.layer = 0;
  context.setCurrentObject(object);
  context.beginGroup(1);
  ASSERT_TRUE(context.groupList);
  EXPECT_EQ(*context.groupList, (Render::RenderObject::GroupList{object, f1, f2}));
  context.singleObject = true;
  // Building again replaces the earlier list, and singleObject leaves the filter objects below out
  // of it.
  context.beginGroup(1);
  EXPECT_EQ(*context.groupList, Render::RenderObject::GroupList{object});
}

TEST_F(RenderObjectTest, AFilterThatConsumesThePictureEndsTheChain) {
  auto object = add(0, {input("in"), input("out"), filter("own")});
  auto below = add(1, {filter("a"), filter("b")});
  below->effects[0]->disabled = true;  // a filter object stays while any effect is on
  static_cast<FilterProbe&>(*below->effects[1]).consume = true;
  add(2, {filter("never")});
  context.setCurrentObject(object);
  context.beginGroup(1);
  EXPECT_EQ(context.filterByGroup(somePicture()), nullptr);
  // The object's own filter runs first, then those of the layers below. The disabled "a" is passed
  // over, and "b" returns null, so "never" is not called.
  EXPECT_EQ(calls, (std::vector<std::string>{"own@0/0", "b@0/1"}));
  EXPECT_EQ(context.object.get(), object.get());  // the current object comes back

  calls.clear();
  static_cast<FilterProbe&>(*below->effects[1]).consume = false;
  // Given an effect of the current object, the chain starts after it: "own" does not run a second
  // time, while the filters of both lower objects do.
  EXPECT_EQ(context.filterByGroup(somePicture(), object->effects[2].get()), somePicture());
  EXPECT_EQ(calls, (std::vector<std::string>{"b@0/1", "never@0/2"}));
}

// The walk starts at the control in the view and follows the parent layers: 2 to 1, 1 to 0, and -1
// ends it. The list runs from the innermost control outwards, after the object itself.
TEST_F(RenderObjectTest, EnclosingGroupControlsWithFiltersJoinTheList) {
  auto outermost = add(0, {std::make_shared<GroupProbe>(-1, &calls), filter("o")});
  auto bare = add(1, {std::make_shared<GroupProbe>(0, &calls)});  // no filters: followed, not listed
  auto inner = add(2, {std::make_shared<GroupProbe>(1, &calls), filter("i")});
  auto object = add(3, {input("in")});
  context.layer = 3;
  context.view.groupControl = inner;
  context.setCurrentObject(object);
  context.beginGroup(1);
  context.addGroupControl();
  EXPECT_EQ(*context.groupList, (Render::RenderObject::GroupList{object, inner, outermost}));

  // A parent layer that is not above the control ends the chain.
  static_cast<GroupProbe&>(*bare->effects[0]).parent = 1;
  // The list is built afresh, as addGroupControl() adds to the one that is there. The control on
  // layer 1 now names its own layer, so following it would come back to the same control for ever.
  context.beginGroup(1);
  context.addGroupControl();
  EXPECT_EQ(*context.groupList, (Render::RenderObject::GroupList{object, inner}));
}

}  // namespace
