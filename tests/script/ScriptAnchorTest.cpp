/*
 * Checks both directions between the values of a script effect and its anchors. The effect first
 * hands out numbers from a table value, from track0 and track1, or from a list of named tracks. A
 * drag event that carries those numbers and the name of their source then goes to anchorEvent,
 * which writes the moved numbers back to the items. TinyPreview makes a pixel of mouse movement
 * equal to one unit, so the expected values can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "effect/EffectItemNumber.h"
#include "effect/EffectItemText.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderObject.h"
#include "tests/script/ScriptEffectTestSupport.h"

namespace {

using namespace ScriptEffectTest;
using Shared = Anchor::AnchorItem::Param::SharedAnchor;

// The same bit as the 0x800000 that ScriptAnchorApiTest expects on points of two numbers.
constexpr uint32_t kTwo = 1u << 23;

// A preview image of 2 x 2 pixels: with the identity matrix one pixel right moves x by 1 and one
// pixel down moves y by -1.
class TinyPreview final : public Anchor::AnchorDragSource {
 public:
  int32_t imageWidth() const override { return 2; }
  int32_t imageHeight() const override { return 2; }
  const std::vector<Anchor::AnchorItem*>& effectItems() const override { return items_; }
  const std::vector<Anchor::SnapTarget>& snapTargets() const override { return snaps_; }
  const std::vector<Anchor::AnchorDrag>& dragRecords() const override { return drags_; }

 private:
  // These lists stay empty, but the accessors return references, so the lists have to live as long
  // as the preview does.
  std::vector<Anchor::AnchorItem*> items_;
  std::vector<Anchor::SnapTarget> snaps_;
  std::vector<Anchor::AnchorDrag> drags_;
};

class ScriptAnchorTest : public ScriptRunFixture {
 protected:
  // Builds one drag step of dx, dy pixels that starts at the origin. id chooses the point within
  // the shared values, counting from 0. The event keeps a pointer to preview, so it must not
  // outlive the fixture.
  Anchor::AnchorDrag drag(std::shared_ptr<Shared> shared, uint32_t id, int32_t dx, int32_t dy) {
    Anchor::AnchorDrag event(&preview, object, nullptr, id, kTwo);
    event.event = Anchor::AnchorEventKind::Drag;
    event.matrix = System::Matrix4::identity();
    event.currentPosition = {0, 0, 0, 1};
    event.shared = std::move(shared);
    event.dx = dx;
    event.dy = dy;
    return event;
  }
  static double valueOf(const Effect::EffectItem& item) { return item.to<Effect::EffectItemNumber>().valueAt(0); }

  TinyPreview preview;
};

TEST_F(ScriptAnchorTest, ATableValueIsReadAndWrittenBackByItsAnchors) {
  auto effect =
      instanceOf(*makeScript("--value@v:V,{10,20,30,40}\n--value@odd:O,{1,abc,3}\n--value@six:S,{1,2,3,4,5,6}\n"));
  EXPECT_EQ(effect->getTableAnchorValues("v"), (std::vector<float>{10, 20, 30, 40}));
  EXPECT_EQ(effect->getTableAnchorValues("@local v"), (std::vector<float>{10, 20, 30, 40}));
  // Reading stops at the first entry that is not a number: "1,abc,3" gives just 1, and the 3 is
  // lost too.
  EXPECT_EQ(effect->getTableAnchorValues("odd"), std::vector<float>{1});
  EXPECT_TRUE(effect->getTableAnchorValues("none").empty());

  auto shared = std::make_shared<Shared>(Shared{effect->getTableAnchorValues("v"), "v"});
  // Point 1 owns the second pair, 30 and 40. One pixel right makes 31, two pixels up make 42, and
  // the first pair keeps its values though the whole text is written anew with two decimals.
  Anchor::AnchorDrag event = drag(shared, 1, 1, -2);
  EXPECT_TRUE(effect->anchorEvent(event));
  EXPECT_EQ(effect->items[0]->to<Effect::EffectItemString>().text, L"10.00,20.00,31.00,42.00");
  EXPECT_FLOAT_EQ(event.currentPosition.x, 1);
  EXPECT_FLOAT_EQ(event.currentPosition.y, 2);

  // Anchor 3 of six numbers has no pair: nothing changes.
  auto six = std::make_shared<Shared>(Shared{effect->getTableAnchorValues("six"), "six"});
  Anchor::AnchorDrag far = drag(six, 3, 1, 1);
  // The event still counts as handled: true does not mean that a value changed.
  EXPECT_TRUE(effect->anchorEvent(far));
  EXPECT_EQ(effect->items[2]->to<Effect::EffectItemString>().text, L"1,2,3,4,5,6");
  // Only drag steps are handled.
  Anchor::AnchorDrag click = drag(shared, 0, 1, 1);
  click.event = Anchor::AnchorEventKind::Click;
  EXPECT_FALSE(effect->anchorEvent(click));
}

TEST_F(ScriptAnchorTest, TrackAndVariableAnchorsMoveTheirNumberItems) {
  auto effect =
      instanceOf(*makeScript("--track0:X,-100,100,5\n--track1:Y,-100,100,7\n--track@a:A,-100,100,1\n"
                             "--track@b:B,-100,100,2\n"));
  EXPECT_EQ(effect->getTrackAnchorValues(context, 2, 1), (std::vector<float>{5, 7}));
  // Two numbers for each of two anchors make four, so the pair of a and b is repeated.
  EXPECT_EQ(effect->getVariableAnchorValues(context, "a,b", 2, 2), (std::vector<float>{1, 2, 1, 2}));
  // One unknown name empties the whole result, not just its own part.
  EXPECT_TRUE(effect->getVariableAnchorValues(context, "a,missing", 2, 1).empty());

  // Ten pixels right take track0 from 5 to 15, and five pixels down take track1 from 7 to 2.
  Anchor::AnchorDrag onTrack = drag(std::make_shared<Shared>(Shared{{5, 7}, "track"}), 0, 10, 5);
  effect->anchorEvent(onTrack);
  EXPECT_DOUBLE_EQ(valueOf(effect->item(0)), 15);
  EXPECT_DOUBLE_EQ(valueOf(effect->item(1)), 2);

  // The source name is the same comma list the script gave, and its order decides the axes: a
  // follows x from 1 to 0, b follows y from 2 to 3.
  Anchor::AnchorDrag onList = drag(std::make_shared<Shared>(Shared{{1, 2}, "a,b"}), 0, -1, -1);
  effect->anchorEvent(onList);
  EXPECT_DOUBLE_EQ(valueOf(effect->item(2)), 0);
  EXPECT_DOUBLE_EQ(valueOf(effect->item(3)), 3);

  // Without its track1 item a "track" anchor has no values and a drag changes nothing.
  auto single = instanceOf(*makeScript("--track0:X,-100,100,5\n", L"Single"));
  EXPECT_TRUE(single->getTrackAnchorValues(context, 2, 1).empty());
  Anchor::AnchorDrag lone = drag(std::make_shared<Shared>(Shared{{5, 0}, "track"}), 0, 10, 5);
  single->anchorEvent(lone);
  EXPECT_DOUBLE_EQ(valueOf(single->item(0)), 5);
}

}  // namespace
