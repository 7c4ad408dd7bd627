/*
 * Checks an item whose stored numbers name layers and whose value is the interpolated position of
 * the objects there. A replaceable position source supplies the object positions, so no renderer
 * is needed; the fixture installs it before each test and removes it afterwards. Evaluation has to
 * leave the item untouched, which the last test relies on when several threads read one item.
 */
#include "effect/EffectItemLayerObject.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "effect/EffectContext.h"
#include "effect/MovementCatalog.h"
#include "tests/effect/EffectTestSupport.h"

namespace {

// Layer 0 (shown as 1) and layer 1 (2) hold picture objects; every other layer is empty or hidden.
std::optional<Effect::OutputView> twoObjects(const Effect::EffectContext&, int32_t layer) {
  Effect::OutputView view;
  if (layer == 0) {
    view.x = 100;
    view.y = 50;
    view.z = 0;
  } else if (layer == 1) {
    view.x = -20;
    view.y = 10.25f;
    view.z = 5;
  } else {
    // An empty result is what makes the item fall back to the caller's default position.
    return std::nullopt;
  }
  return view;
}

class EffectItemLayerObjectTest : public testing::Test {
 protected:
  void SetUp() override { Effect::EffectItemLayerObject::installPositionSource(&twoObjects); }
  // The source is shared by all items of the process, so leaving it installed would leak into
  // later tests.
  void TearDown() override { Effect::EffectItemLayerObject::installPositionSource(nullptr); }

  Effect::EffectItemList items_;
  std::shared_ptr<Effect::TimelineObject> object_ = EffectTest::makeObject(0, 100);
};

TEST_F(EffectItemLayerObjectTest, ValuesStandForThePositionsOfTheObjectsOnTheirLayers) {
  Effect::EffectItemLayerObject item(items_, L"対象レイヤー", 0, 0, 100, 1);
  EXPECT_EQ(item.type, 1);
  EXPECT_STREQ(item.zeroText, L"---");
  item.movement = &Effect::MovementCatalog::current().findMovement(L"直線移動");
  struct Case {
    std::vector<int32_t> layers;
    double time;
    std::array<float, 3> expected;
  };
  // Stored layers count from 1 and 0 means none. For {1, 2} at 50, x is halfway from 100 to -20,
  // so 40. For {2, 0} the missing end uses the default: halfway from -20 to 7 is -6.5.
  const Case cases[] = {
      {{1, 2}, 0, {100, 50, 0}},        {{1, 2}, 100, {-20, 10.25f, 5}}, {{1, 2}, 50, {40, 30.125f, 2.5f}},
      {{1, 3}, 100, {7, 8, 9}},  // an empty layer: the default position
      {{0, 2}, 0, {7, 8, 9}},    // no layer chosen
      {{2, 0}, 50, {-6.5f, 9.125f, 7}},
  };
  for (const Case& c : cases) {
    item.values = c.layers;
    const std::string before = item.toString();
    const std::array<float, 3> v = item.getValue(EffectTest::contextAt(object_, c.time), 7, 8, 9);
    for (size_t axis = 0; axis < 3; ++axis) {
      EXPECT_FLOAT_EQ(v[axis], c.expected[axis])
          << c.layers[0] << "," << c.layers[1] << " at " << c.time << " axis " << axis;
    }
    EXPECT_EQ(item.toString(), before) << "evaluation leaves the item as it was";
  }
}

TEST_F(EffectItemLayerObjectTest, WithoutARendererEveryValueIsTheDefault) {
  Effect::EffectItemLayerObject::installPositionSource(nullptr);
  Effect::EffectItemLayerObject item(items_, L"対象レイヤー", 1, 0, 100, 1);
  const std::array<float, 3> v = item.getValue(EffectTest::contextAt(object_, 10), 1.5f, -2, 0.25f);
  EXPECT_EQ(v, (std::array<float, 3>{1.5f, -2, 0.25f}));
}

// Two render threads and the UI thread evaluate the same item at once; ThreadSanitizer builds see
// any write to shared state.
TEST_F(EffectItemLayerObjectTest, ConcurrentEvaluationsAgree) {
  Effect::EffectItemLayerObject item(items_, L"対象レイヤー", 0, 0, 100, 1);
  item.movement = &Effect::MovementCatalog::current().findMovement(L"直線移動");
  item.values = {1, 2};
  const Effect::EffectContext context = EffectTest::contextAt(object_, 50);
  // Sized before the threads start, so each one writes its own element and the vector never
  // reallocates.
  std::vector<std::array<float, 3>> results(3);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < results.size(); ++t) {
    threads.emplace_back([&, t] {
      std::array<float, 3> last{};
      for (int i = 0; i < 500; ++i) {
        last = item.getValue(context, 0, 0, 0);
        // Leaves the wrong value in last, so the check after the joins reports it instead of a
        // later correct one.
        if (last != std::array<float, 3>{40, 30.125f, 2.5f}) break;
      }
      results[t] = last;
    });
  }
  for (std::thread& t : threads) t.join();
  for (const auto& r : results) EXPECT_EQ(r, (std::array<float, 3>{40, 30.125f, 2.5f}));
}

}  // namespace
