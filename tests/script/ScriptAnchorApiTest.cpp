/*
 * Runs small Lua texts that call obj.getpoint and obj.setanchor and checks what they return and
 * publish. ScriptPointTest evaluates a movement text against one number item and one time
 * position, and hands back the number or the error text. ScriptAnchorPublishTest makes a script
 * effect, puts it on the focused object and reads the anchors that a run leaves in the list of the
 * context. In both, the fixture holds the state and each test changes it between runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effect/AnchorList.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectTimePosition.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "script/LuaInstance.h"
#include "tests/script/ScriptEffectTestSupport.h"
#include "tests/script/ScriptTestSupport.h"

namespace {

using namespace ScriptEffectTest;

// A movement script over an item X with three points (0, 10, 40) on an object of frames 0..59
// with a section point at 20, evaluated at frame 30.
class ScriptPointTest : public ScriptRunFixture {
 protected:
  ScriptPointTest() {
    object->sectionOffsets = {20};
    item.values = {0, 100, 400};  // 0, 10 and 40 in steps of 0.1
    context.frame = 30;
    context.time = 30;
    context.setCurrentObject(object);
    position = Effect::EffectTimePosition::atTime(*object, 30, 30);
  }

  // Runs the text as a movement script over item and position and returns its number. A script
  // error leaves as an exception, which errorOf turns into text.
  double evaluate(const std::string& text) {
    // engine owns the plugin and lua is only a typed pointer into it, so engine has to live until
    // the run is over.
    auto engine = ScriptTest::pluginUnderTest();
    auto* lua = dynamic_cast<Plugin::LuaBase*>(engine.get());
    Plugin::LuaInstance run(
        *lua, Plugin::ScriptRecord{L"move", L"/scripts", text, "", false, Plugin::ScriptOrigin::TrustedFile}, context,
        &item, &position);
    return run.executeMovement(text);
  }
  std::string errorOf(const std::string& text) {
    try {
      evaluate(text);
    } catch (const std::exception& e) {
      return e.what();
    }
    return {};
  }

  // Stands before item because members are built in declaration order and the constructor of item
  // takes this list.
  Effect::EffectItemList items;
  Effect::EffectItemNumber item{items, L"X", 0, -1000, 1000, 0.1};
  Effect::EffectTimePosition position;
};

TEST_F(ScriptPointTest, PointsTimesAndTheStraightValue) {
  // Frame 30 lies in the second section, which goes from frame 20 to the last frame 59, so its
  // share is (30 - 20) / (59 - 20) = 10/39. The straight value goes from 10 to 40 by that share,
  // about 17.69. Times are frames divided by the rate of 30, so the last point is at 59/30
  // seconds, and half of that time gives a time control value of 0.5.
  const struct {
    const char* code;
    double expected;
  } cases[] = {
      {"return obj.getpoint(1)", 10},
      {"return obj.getpoint(-5)", 0},   // clamped to the first point
      {"return obj.getpoint(99)", 40},  // and to the last
      {"return obj.getpoint('num')", 3},
      {"return obj.getpoint('index')", 1 + 10.0 / 39},
      {"return obj.getpoint('time')", 1},
      {"return obj.getpoint('time', 0)", 0},
      {"return obj.getpoint('time', 1)", 20.0 / 30},
      {"return obj.getpoint('time', 2)", 59.0 / 30},
      {"return obj.getpoint('framerate')", 30},
      {"local a, b = obj.getpoint('link') return a * 10 + b", 1},  // no link group: 0 and 1
      {"return obj.getpoint('default')", 10 + 30 * 10.0 / 39},
      {"return obj.getpoint('timecontrol', 'value', 59 / 30 / 2)", 0.5},
      {"return obj.getpoint('accelerate') and 1 or 0", 0},
      {"return select('#', obj.getpoint(0, 0, 3))", 3},
      {"return select('#', obj.getpoint(0, 0, 0))", 0},
      {"return obj.getpoint(2, 1, 1)", 40},  // no group: the sibling is the item itself
  };
  for (const auto& c : cases) EXPECT_NEAR(evaluate(c.code), c.expected, 1e-9) << c.code;
}

TEST_F(ScriptPointTest, ErrorsLeaveTheProgramRunning) {
  EXPECT_NE(errorOf("return obj.getpoint(0, 0, 1000000)").find("too many results"), std::string::npos);
  EXPECT_NE(errorOf("return obj.getpoint('param')").find("no set param"), std::string::npos);
  EXPECT_NE(errorOf("return obj.getpoint('nothing')").find("invalid get point target"), std::string::npos);
  EXPECT_NE(errorOf("return obj.getpoint('timecontrol', 'x')").find("invalid get point timecontrol option"),
            std::string::npos);
  EXPECT_EQ(evaluate("return obj.getpoint(1)"), 10);
  // Point numbers are otherwise clamped, as -5 is to the first point, but with no values there is
  // nothing to clamp to and even point 0 is an error.
  item.values.clear();
  EXPECT_NE(errorOf("return obj.getpoint(0)").find("item value index out of range."), std::string::npos);

  // An effect run moves no item.
  auto prototype = makeScript("obj.getpoint(0)");
  auto effect = instanceOf(*prototype);
  try {
    effect->runEffectScript(context, nullptr, prototype->resource()->info.text);
    // Reached only when the run did not throw; the catch below then has nothing to check.
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("not movement script."), std::string::npos);
  }
}

// The focused object's script publishes its anchors into the render's list.
class ScriptAnchorPublishTest : public ScriptRunFixture {
 protected:
  // Meets every condition for publishing: the effect is in the chain of the object, the object is
  // the current and the focused one, and the context has a list to fill.
  void prepare(const std::string& text) {
    prototype = makeScript(text);
    effect = instanceOf(*prototype);
    object->layer = 0;
    object->effects = {effect};
    context.setCurrentObject(object);
    context.anchors = &anchors;
    scene.setFocusObject(object);
  }
  // Runs the script with prefix put before its text. The list is emptied first, so the anchors
  // found afterwards belong to this run alone.
  void run(const std::string& prefix = "") {
    anchors.clear();
    effect->runEffectScript(context, nullptr, prefix + prototype->resource()->info.text);
  }
  size_t countKind(int32_t kind) const {
    size_t n = 0;
    for (const Anchor::AnchorItem& a : anchors.items) n += a.kind == kind;
    return n;
  }
  // Collects the draggable points, kinds 6 and 7, in list order. The pointers lead into
  // anchors.items and are good only until the next run clears it.
  std::vector<const Anchor::AnchorItem*> points() const {
    std::vector<const Anchor::AnchorItem*> out;
    for (const Anchor::AnchorItem& a : anchors.items) {
      if (a.kind == 6 || a.kind == 7) out.push_back(&a);
    }
    return out;
  }

  std::shared_ptr<Effect::ScriptFilter> prototype;
  std::shared_ptr<Effect::ScriptFilter> effect;
  Anchor::AnchorList anchors;
};

TEST_F(ScriptAnchorPublishTest, TracksNamesTablesMeshesAndHalves) {
  // mode, count and options are globals set by the prefix of each case. The unpack expression
  // works for engines that have table.unpack and for those with only the global unpack.
  prepare(
      "--track0:X,-100,100,10\n--track1:Y,-100,100,20\n--track@a:A,-100,100,1\n--track@b:B,-100,100,2\n"
      "--value@pos:Pos,{1,2,3,4,5,6,7,8}\n"
      "print(obj.setanchor(mode, count, (table.unpack or unpack)(options)))\n");
  struct Case {
    const char* setup;
    int32_t anchors;     // draggable points
    int32_t lines;       // paths
    // Holds count times the numbers per point: 'xyz' with 2 points takes 2 x 3 = 6 of the 8
    // declared values, and 4 points of two numbers take all 8.
    const char* values;  // the shared record's values
    uint32_t flags;      // of the first point
  };
  // The number of paths follows from the options: 4 points joined by 'line' need 3 and by 'loop'
  // 4, while 'inout' splits them into two halves of one path each. A table of plain numbers, as in
  // the last case, draws its path but gives no point to drag.
  const Case cases[] = {
      {"mode, count, options = 'track', 0, {}", 1, 0, "10,20", 0x800000},
      {"mode, count, options = 'a,b', 0, {'small'}", 1, 0, "1,2", 0x800000},
      {"mode, count, options = 'pos', 4, {'line'}", 4, 3, "1,2,3,4,5,6,7,8", 0x800000},
      {"mode, count, options = 'pos', 4, {'loop'}", 4, 4, "1,2,3,4,5,6,7,8", 0x800000},
      {"mode, count, options = 'pos', 2, {'xyz', 'star'}", 2, 2, "1,2,3,4,5,6", 0x1000000},
      {"mode, count, options = 'pos', 4, {'mesh', 2, 2}", 4, 4, "1,2,3,4,5,6,7,8", 0x800000},
      {"mode, count, options = 'pos', 4, {'arm', 'mesh', 3, 2}", 4, 4, "1,2,3,4,5,6,7,8", 0x800000},
      {"mode, count, options = 'pos', 4, {'inout', 'line'}", 4, 2, "1,2,3,4,5,6,7,8", 0x800001},
      {"mode, count, options = {1, 2, 3, 4}, 2, {'line'}", 0, 1, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup);
    // The prefix ends up on the line of the first directive; the "--" there starts a Lua comment,
    // so the assignment before it still runs.
    run(std::string(c.setup) + " ");
    const auto published = points();
    EXPECT_EQ(published.size(), static_cast<size_t>(c.anchors));
    EXPECT_EQ(countKind(10), static_cast<size_t>(c.lines));
    // The case without points has no first point to look at, and published[0] would read past the
    // end.
    if (published.empty()) continue;
    // The mask keeps bits 0, 1, 23 and 24. In these cases points of two numbers carry bit 23,
    // 'xyz' points bit 24, and the first 'inout' point also bit 0.
    EXPECT_EQ(published[0]->flags & 0x1800003u, c.flags);
    ASSERT_NE(published[0]->shared, nullptr);
    std::string values;
    for (float v : published[0]->shared->values) values += (values.empty() ? "" : ",") + std::to_string(int(v));
    EXPECT_EQ(values, c.values);
    // The ids count from 0 in list order, and all points hold the same record, so the id is what
    // tells one point's numbers from another's.
    for (size_t k = 0; k < published.size(); ++k) {
      EXPECT_EQ(published[k]->id, k);
      EXPECT_EQ(published[k]->shared, published[0]->shared);
    }
  }
}

TEST_F(ScriptAnchorPublishTest, ShortValuesArePaddedIntoTheGlobalTable) {
  // Three points of two numbers need six values and the declared one has three, so entries 4 to 6
  // become 0. The call fills the table in _G.pos, which the script had left empty; the "3" printed
  // first is the number of points.
  prepare("--value@pos:Pos,{1,2,3}\n_G.pos = {} print(obj.setanchor('pos', 3)) print(#_G.pos, _G.pos[3], _G.pos[4])\n");
  run();
  EXPECT_EQ(log.texts("SCRIPT", "Test"), (std::vector<std::string>{"3", "6 3 0"}));
  ASSERT_EQ(points().size(), 3u);
  EXPECT_EQ(points()[2]->shared->values, (std::vector<float>{1, 2, 3, 0, 0, 0}));
}

TEST_F(ScriptAnchorPublishTest, AnUnfocusedOrLockedObjectOnlyCounts) {
  prepare("--value@pos:Pos,{1,2,3,4}\nprint(obj.setanchor('pos', 2, 'line'))\n");
  // Each of the next three runs takes away one condition, the focus, the unlocked effect or the
  // list, and the one before is restored first, so each result has a single cause. The script gets
  // its count of 2 every time.
  scene.setFocusObject(nullptr);
  run();
  EXPECT_TRUE(anchors.items.empty());
  scene.setFocusObject(object);
  effect->locked = true;
  run();
  EXPECT_TRUE(anchors.items.empty());
  effect->locked = false;
  context.anchors = nullptr;
  run();
  EXPECT_EQ(log.texts("SCRIPT", "Test"), (std::vector<std::string>{"2", "2", "2"}));
  // The script's effect must be in the object's chain.
  context.anchors = &anchors;
  object->effects.clear();
  run();
  EXPECT_TRUE(anchors.items.empty());
  EXPECT_EQ(log.texts("SCRIPT", "Test").size(), 3u);  // no count: print got nothing
}

}  // namespace
