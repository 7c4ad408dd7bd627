/*
 * Checks the commands that change attributes rather than positions: names, groups, enable and lock
 * flags, layer ranges, effect chains and movement settings, along with cursor jumps and display
 * toggles. Dialogs, the mouse and the render settings are reached through one shared hooks
 * instance, so a test installs a lambda or pointer there, runs a command, and then looks at the
 * objects, the log lines and the result of undo. The fixture clears those hooks afterwards,
 * because they refer to things that live only as long as a test.
 */
#include "project/EditCommandAttributes.h"

#include <gtest/gtest.h>

#include "effect/EffectBase.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/MovementBase.h"
#include "effect/MovementCatalog.h"
#include "project/EditCommandSections.h"
#include "project/EditHooks.h"
#include "tests/project/CommandTestSupport.h"

namespace {

using ProjectTest::chainNames;
using ProjectTest::CommandFixture;
using Names = std::vector<std::wstring>;
using Objects = std::vector<std::shared_ptr<Edit::Object>>;
namespace Command = Edit::EditCommand;

// A movement with two parameters, named when asked.
struct ParamMovement : Effect::MovementBase {
  explicit ParamMovement(bool named) : MovementBase(L"テスト移動", -1) {
    defaultParams = {1.0, 2.0};
    // Left empty, the names make the settings dialog fall back to the label 設定値 for both
    // parameters.
    if (named) paramNames = {L"周期", L"幅"};
  }
};

// An output whose "X" and "Y" share their movement while the group is linked.
class LinkedOutput : public ProjectTest::TestEffect {
 public:
  LinkedOutput() : TestEffect({L"標準描画", 2, 1, 1}) {}
  // Building a new object instead of copying this one makes the new group point at its own x, y
  // and z.
  std::shared_ptr<Effect::EffectBase> create() const override { return std::make_shared<LinkedOutput>(); }

  Effect::EffectItemNumber y{items, L"Y", 0, -10000, 10000, 0.1};
  Effect::EffectItemNumber z{items, L"Z", 0, -10000, 10000, 0.1};
  // Members are built in declaration order, so the group must come after y and z; x belongs to the
  // base class and exists before them.
  Effect::EffectItemNumberGroup xyz{items, L"座標", {&x, &y, &z}};
};

// Index 1 is the output, which follows the input in a default 図形 chain. A missing effect or one of
// another type throws here instead of giving a bad reference.
LinkedOutput& linkedOf(const Edit::Object& o) { return dynamic_cast<LinkedOutput&>(*o.effects.at(1)); }

class EditCommandAttributesTest : public CommandFixture {
 protected:
  EditCommandAttributesTest() {
    // Replacing the prototype before objects are placed gives the chains using 標準描画 a
    // LinkedOutput, which linkedOf relies on.
    registry.prototypes[L"標準描画"] = std::make_shared<LinkedOutput>();
    Edit::EditHooks::instance().mouse = &mouse;
  }
  // The hooks instance outlives the fixture, while the mouse is a member and some lambdas capture
  // test locals. Without this reset the next test would find pointers and captures to destroyed
  // objects.
  ~EditCommandAttributesTest() override {
    Edit::EditHooks& hooks = Edit::EditHooks::instance();
    hooks.nameDialog = nullptr;
    hooks.lengthDialog = nullptr;
    hooks.movementDialog = nullptr;
    hooks.mouse = nullptr;
    hooks.renderVideoDisplay = nullptr;
  }
  // Flags are in chain order, so an undo can be compared for the whole chain at once.
  static std::vector<bool> disabledFlags(const Edit::Object& o) {
    std::vector<bool> flags;
    for (const auto& e : o.effects) flags.push_back(e->disabled);
    return flags;
  }
  ProjectTest::FakeMouse mouse;
};

TEST_F(EditCommandAttributesTest, RenameObjectWithItsUndo) {
  auto o = place(0, 10, 20);
  // The hook edits the text in place and returns whether the user accepted.
  Edit::EditHooks::instance().nameDialog = [](const wchar_t* title, std::wstring& text) {
    EXPECT_STREQ(title, L"オブジェクト名を変更");
    text = L"new";
    return true;
  };
  Command::renameObject(o);
  EXPECT_EQ(o->name, L"new");
  EXPECT_EQ(infoLines(), (std::vector<std::string>{"Edit::EditCommand::renameObject: rename object layer=0 frame=10"}));
  undo->undo();
  EXPECT_EQ(o->name, L"");
  // A cancelled dialog must leave both the name and the log alone.
  Edit::EditHooks::instance().nameDialog = [](const wchar_t*, std::wstring&) { return false; };
  lines.clear();
  Command::renameObject(o);
  EXPECT_TRUE(infoLines().empty());
  EXPECT_EQ(o->name, L"");
}

TEST_F(EditCommandAttributesTest, SetGroupMovesMembersOfTwoGroupsIntoOne) {
  auto a = place(0, 0, 9), b = place(0, 10, 19), c = place(1, 0, 9), d = place(1, 10, 19);
  group({a, b});
  group({c, d});
  select({a, c});
  const std::vector<std::string> before = layers();
  // Only a and c join the new group; b and d stay behind in their separate old ones, which is why
  // the table shows three group numbers. Undo must bring back both original pairs.
  Command::setGroup();
  EXPECT_EQ(a->group, c->group);
  EXPECT_NE(a->group, b->group);
  EXPECT_NE(b->group, nullptr);
  EXPECT_EQ(layers(), (std::vector<std::string>{"0-9g1 10-19g2", "0-9g1 10-19g3"}));
  undo->undo();
  EXPECT_EQ(layers(), before);
  EXPECT_EQ(a->group, b->group);
}

TEST_F(EditCommandAttributesTest, SetGroupNeedsTwoAndClearGroupAlwaysLogs) {
  auto a = place(0, 0, 9);
  select({a});
  // One object is too few for a group, so nothing changes and nothing is logged; the single log
  // line expected further down comes from clearGroup, run with an empty selection.
  Command::setGroup();
  EXPECT_EQ(a->group, nullptr);
  scene().selection.clear();
  Command::clearGroup();
  EXPECT_EQ(infoLines(), (std::vector<std::string>{"Edit::EditCommand::clearGroup: clear group object"}));
  auto b = place(0, 10, 19);
  group({a, b});
  select({a});
  // Clearing acts on the selected member alone: b keeps its group even though no other member is
  // left in it.
  Command::clearGroup();
  EXPECT_EQ(a->group, nullptr);
  EXPECT_NE(b->group, nullptr);
  undo->undo();
  EXPECT_EQ(a->group, b->group);
}

// The kind of the first effect decides the reach: onlyFirst is true for a chain that starts with
// an input, where disabling that one effect is enough, and false for a chain made of filters.
struct EnableCase {
  const wchar_t* effect;
  bool onlyFirst;
};

TEST_F(EditCommandAttributesTest, SetEnableObjectDisablesTheInputOrEveryFilter) {
  for (const EnableCase& c : {EnableCase{L"図形", true}, EnableCase{L"ぼかし", false}}) {
    scene().clear();
    auto o = place(0, 0, 9, c.effect);
    ASSERT_FALSE(o->effects.empty());
    // Guards the table itself: if the fixture built another kind of chain, the expectations below
    // would test the wrong rule.
    ASSERT_EQ(o->effects[0]->kind == Effect::EffectKind::Filter, !c.onlyFirst);
    Command::setEnableObject(Objects{o}, false);
    for (size_t i = 0; i < o->effects.size(); ++i) {
      EXPECT_EQ(o->effects[i]->disabled, i == 0 || !c.onlyFirst) << i;
    }
    undo->undo();
    EXPECT_EQ(disabledFlags(*o), std::vector<bool>(o->effects.size(), false));
  }
}

TEST_F(EditCommandAttributesTest, SetLockObjectLocksEveryEffect) {
  auto a = place(0, 0, 9), b = place(1, 0, 9);
  Command::setLockObject(Objects{a, b}, true);
  for (const auto& o : {a, b}) {
    for (const auto& e : o->effects) EXPECT_TRUE(e->locked);
  }
  undo->undo();
  for (const auto& e : a->effects) EXPECT_FALSE(e->locked);
  lines.clear();
  // An empty target list returns without a log line.
  Command::setLockObject(Objects{}, true);
  EXPECT_TRUE(infoLines().empty());
}

TEST_F(EditCommandAttributesTest, AdjustLayerRangeReachesTheLowestSelectedLayer) {
  auto control = place(2, 0, 99, L"グループ制御");
  auto other = place(5, 0, 9);
  ASSERT_TRUE(control->layerRange);
  select({other});
  Command::adjustLayerRange();  // no layer-range object selected
  EXPECT_EQ(control->effects[0]->getLayerRange().value, 0);
  // select adds to the selection, so the object on layer 5 still counts. The control sits on layer
  // 2 and its range becomes 5 - 2 = 3.
  select({control});
  Command::adjustLayerRange();
  EXPECT_EQ(control->effects[0]->getLayerRange().value, 3);
  undo->undo();
  EXPECT_EQ(control->effects[0]->getLayerRange().value, 0);
}

TEST_F(EditCommandAttributesTest, CurrentLayerTogglesWithUndo) {
  place(0, 0, 9);
  place(2, 0, 9);
  scene().cursorLayer = 7;  // clamped to the last layer
  Command::toggleCurrentLayerLock();
  Command::toggleCurrentLayerHide();
  const auto& layer = *scene().layers.back()->layer;
  EXPECT_TRUE(layer.lock);
  EXPECT_TRUE(layer.hide);
  // The two toggles are separate undo steps, and the later one, hide, is taken back first while
  // the lock stays.
  undo->undo();
  EXPECT_TRUE(layer.lock);
  EXPECT_FALSE(layer.hide);
  undo->undo();
  EXPECT_FALSE(layer.lock);
}

struct JumpCase {
  int32_t cursor;
  bool next;
  int32_t expected;
};

// The object's start and end count as points beside its sections, so the stops are 100, 130, 160
// and 200. A jump goes to the nearest stop strictly beyond the cursor, and with none left it stays
// at or goes to the outermost one: next from 200 stays at 200, and previous from 50 moves forward
// to 100.
TEST_F(EditCommandAttributesTest, JumpsBetweenSectionPoints) {
  auto o = place(0, 100, 200);
  place(1, 0, 500);  // keeps the scene long enough for the cursor
  Command::createSection(o, 130);
  Command::createSection(o, 160);
  scene().setFocusObject(o);
  const JumpCase cases[] = {
      {50, true, 100},   {100, true, 130},  {130, true, 160},  {160, true, 200},  {200, true, 200}, {300, false, 200},
      {160, false, 130}, {150, false, 130}, {130, false, 100}, {100, false, 100}, {50, false, 100},
  };
  for (const JumpCase& c : cases) {
    edit->setCursorFrame(c.cursor);
    // Makes sure that the cursor really stands where the case wants it, so a limited cursor cannot
    // pass for a wrong jump.
    ASSERT_EQ(scene().cursorFrame, c.cursor);
    if (c.next) {
      Command::jumpToNextSection();
    } else {
      Command::jumpToPreviousSection();
    }
    EXPECT_EQ(scene().cursorFrame, c.expected) << c.cursor << (c.next ? " next" : " previous");
  }
}

TEST_F(EditCommandAttributesTest, JumpToTimeAsksForTheFrame) {
  place(0, 0, 500);
  edit->setCursorFrame(30);
  // The dialog opens with the current cursor frame as its length, and the accepted value is used
  // as the frame to go to.
  Edit::EditHooks::instance().lengthDialog = [](const wchar_t* title, Edit::LengthDialogValues& values) {
    EXPECT_STREQ(title, L"指定時間に移動");
    EXPECT_EQ(values.length, 30);
    values.length = 250;
    return true;
  };
  Command::jumpToTime();
  EXPECT_EQ(scene().cursorFrame, 250);
}

TEST_F(EditCommandAttributesTest, SetEffectWithoutAnEffectReachesTheSelectedObjectsOfTheSameInput) {
  auto a = place(0, 0, 9), b = place(1, 0, 9), c = place(2, 0, 9);
  auto other = place(3, 0, 9, L"フレームバッファ");
  select({a, b, c, other});
  const size_t groups = scene().undoGroups.size();
  // With a null effect the filter is appended. The selection is reached through a, but the last
  // object begins with a different input and is left out. All three additions share one undo group
  // and one log line, which names the clicked object's layer and frame.
  Command::setEffect(a, L"ぼかし", nullptr, false);
  for (const auto& o : {a, b, c}) EXPECT_EQ(chainNames(*o), (Names{L"図形", L"標準描画", L"ぼかし"}));
  EXPECT_EQ(chainNames(*other), (Names{L"フレームバッファ", L"基本出力"}));
  EXPECT_EQ(scene().undoGroups.size(), groups + 1);
  EXPECT_EQ(infoLines(),
            (std::vector<std::string>{"Edit::EditCommand::setEffect: set effect [ぼかし] layer=0 frame=0"}));
  undo->undo();
  for (const auto& o : {a, b, c}) EXPECT_EQ(chainNames(*o), (Names{L"図形", L"標準描画"}));
}

TEST_F(EditCommandAttributesTest, SetEffectKeepsAFilterForAnyMediaThatTheChainAccepts) {
  auto picture = place(0, 0, 9), movie = place(1, 0, 9, L"動画ファイル");
  // The same filter has to fit behind both the image output and the movie output, so it must not
  // be dropped for either chain.
  Command::setEffect(picture, L"汎用", nullptr, false);
  Command::setEffect(movie, L"汎用", nullptr, false);
  EXPECT_EQ(chainNames(*picture), (Names{L"図形", L"標準描画", L"汎用"}));
  EXPECT_EQ(chainNames(*movie), (Names{L"動画ファイル", L"映像再生", L"汎用"}));
}

TEST_F(EditCommandAttributesTest, SetEffectWithAnEffectPlacesBeforeItAndCanReplaceIt) {
  registry.add({L"縁取り", 3, 1, 1});
  auto a = place(0, 0, 9), b = place(1, 0, 9), c = place(2, 0, 9);
  for (const auto& o : {a, b}) o->replaceEffect(L"ぼかし", nullptr);
  select({a, b, c});  // c has no blur at the blur's place
  // The place is taken from the clicked effect, index 2 in a's chain. In b the same effect stands
  // there and is handled alike, while c ends at index 1 and is skipped.
  Command::setEffect(a, L"縁取り", a->effects[2].get(), false);
  EXPECT_EQ(chainNames(*a), (Names{L"図形", L"標準描画", L"縁取り", L"ぼかし"}));
  EXPECT_EQ(chainNames(*b), chainNames(*a));
  EXPECT_EQ(chainNames(*c), (Names{L"図形", L"標準描画"}));
  undo->undo();
  EXPECT_EQ(chainNames(*b), (Names{L"図形", L"標準描画", L"ぼかし"}));
  // Replacing: the new filter takes the old one's place on both objects.
  Command::setEffect(a, L"縁取り", a->effects[2].get(), true);
  EXPECT_EQ(chainNames(*a), (Names{L"図形", L"標準描画", L"縁取り"}));
  EXPECT_EQ(chainNames(*b), chainNames(*a));
  // A different input replaces the input; an output that fits it stays.
  scene().selection.clear();
  Command::setEffect(c, L"フレームバッファ", nullptr, false);
  EXPECT_EQ(chainNames(*c), (Names{L"フレームバッファ", L"標準描画"}));
}

TEST_F(EditCommandAttributesTest, SetEffectPassesOnAnUnknownNameAndClosesItsScope) {
  auto a = place(0, 0, 9);
  // The error reaches the caller, and the chain is as it was before the call.
  EXPECT_NE(
      ProjectTest::errorOf([&] { Command::setEffect(a, L"存在しない", nullptr, false); }).find("not found effect."),
      std::string::npos);
  EXPECT_EQ(chainNames(*a), (Names{L"図形", L"標準描画"}));
  Command::setEffect(a, L"ぼかし", nullptr, false);  // the next scope opens
  EXPECT_EQ(chainNames(*a).size(), 3u);
}

// Without ctrl only the clicked object is a target. With ctrl the whole selection is, provided the
// clicked object belongs to it: ctrl on a reaches a and b, ctrl on the unselected c reaches c
// alone.
TEST_F(EditCommandAttributesTest, OneObjectFormsActOnEveryTargetOnlyWithCtrlOnOne) {
  auto a = place(0, 0, 9), b = place(1, 0, 9), c = place(2, 0, 9);
  select({a, b});
  struct Case {
    bool ctrl;
    std::shared_ptr<Edit::Object> clicked;
    std::vector<bool> locked;  // a, b, c
  };
  const Case cases[] = {
      {false, a, {true, false, false}}, {true, a, {true, true, false}}, {true, c, {false, false, true}}};
  for (const Case& k : cases) {
    mouse.ctrl = k.ctrl;
    Command::setLockObject(k.clicked, true);
    Command::setEnableObject(k.clicked, false);
    std::vector<bool> locked, disabled;
    for (const auto& o : {a, b, c}) {
      locked.push_back(o->effects[0]->locked);
      disabled.push_back(o->effects[0]->disabled);
    }
    EXPECT_EQ(locked, k.locked) << k.ctrl;
    // Enable and lock choose their targets by the same rule, so one expected list serves both.
    EXPECT_EQ(disabled, k.locked) << k.ctrl;
    // Lock and enable were two commands, so two undos are needed before the next case starts with
    // clear flags.
    undo->undo();
    undo->undo();
  }
}

TEST_F(EditCommandAttributesTest, MovementSettingsReachEveryMemberOfAnActiveGroup) {
  // Items hold a pointer to the movement, not a copy, so it is static to outlive the object that
  // uses it.
  static const ParamMovement movement(false);
  auto o = place(0, 0, 9);
  LinkedOutput& out = linkedOf(*o);
  out.x.setMovement(movement, *o);  // linked: the whole group
  ASSERT_EQ(out.z.movement, &movement);
  Command::setMovementSettings(o, out.x, {7.0, 8.0});
  for (auto* item : {&out.x, &out.y, &out.z}) EXPECT_EQ(item->movementParams, (std::vector<double>{7.0, 8.0}));
  undo->undo();
  EXPECT_TRUE(out.y.movementParams.empty());
  // Once unlinked, the items are set one by one: y takes the new parameters and x keeps its empty
  // list.
  out.xyz.linked = false;
  Command::setMovementSettings(o, out.y, {3.0, 4.0});
  EXPECT_EQ(out.y.movementParams, (std::vector<double>{3.0, 4.0}));
  EXPECT_TRUE(out.x.movementParams.empty());
}

TEST_F(EditCommandAttributesTest, MovementSettingsDialogShowsTheParametersAndUndoRestoresThem) {
  auto o = place(0, 0, 9);
  LinkedOutput& out = linkedOf(*o);
  out.xyz.linked = false;
  for (const bool named : {true, false}) {
    const ParamMovement movement(named);
    out.x.setMovement(movement, *o);
    // Written directly and different from the movement's defaults 1 and 2, so the undo check can
    // tell restored values from defaults.
    out.x.movementParams = {5.0, 6.0};
    Edit::MovementDialogValues shown;
    Edit::EditHooks::instance().movementDialog = [&shown](Edit::MovementDialogValues& v) {
      // The values are copied before the lambda overwrites them, to keep what the dialog was given
      // apart from what it returned.
      shown = v;
      v.values = {9.0, -2.0};
      return true;
    };
    Command::setMovementSettingsOfItem(o, out.x);
    EXPECT_EQ(shown.title, L"テスト移動");
    EXPECT_EQ(shown.labels, (named ? Names{L"周期", L"幅"} : Names{L"設定値", L"設定値"}));
    EXPECT_EQ(shown.values, (std::vector<double>{5.0, 6.0}));
    EXPECT_EQ(shown.minValue, -2147483648.0);
    EXPECT_EQ(shown.maxValue, 2147483647.0);
    EXPECT_EQ(out.x.movementParams, (std::vector<double>{9.0, -2.0}));
    undo->undo();
    EXPECT_EQ(out.x.movementParams, (std::vector<double>{5.0, 6.0})) << "undo keeps what was there";
    // Returning false cancels, so even changed values must not reach the item.
    Edit::EditHooks::instance().movementDialog = [](Edit::MovementDialogValues& v) {
      v.values = {0.0, 0.0};
      return false;
    };
    Command::setMovementSettingsOfItem(o, out.x);
    EXPECT_EQ(out.x.movementParams, (std::vector<double>{5.0, 6.0}));
    // The movement is local to this loop pass. The item must let go of its pointer before the pass
    // ends, or it would refer to a destroyed object.
    out.x.setMovement(Effect::MovementCatalog::current().findMovement(L"移動無し"), *o);
  }
}

TEST_F(EditCommandAttributesTest, SwitchingAMovementGroupOnCopiesTheMovement) {
  static const ParamMovement movement(false);
  auto o = place(0, 0, 99);
  // Two inner points plus start and end make four points, the number of values an item under this
  // movement is expected to hold.
  o->setSectionOffsets({30, 60});
  LinkedOutput& out = linkedOf(*o);
  out.xyz.linked = false;
  out.x.setMovement(movement, *o);
  out.x.flags = Effect::EffectItemNumber::kAcceleration;
  out.x.movementParams = {4.0, 5.0};
  out.x.timeCurve = {0.25, 0.75};
  // The item passed in is the source. Here y has no such movement, so x loses the one it was just
  // given.
  Command::toggleMovementGroup(o, out.xyz, out.y);  // off to on, from y: y's movement spreads
  EXPECT_TRUE(out.xyz.linked);
  EXPECT_NE(out.x.movement, &movement);
  EXPECT_EQ(out.z.movement, out.y.movement);
  Command::toggleMovementGroup(o, out.xyz, out.y);  // on to off copies nothing
  EXPECT_FALSE(out.xyz.linked);
  // The group is unlinked again at this point, so the movement stays on x alone until the next
  // toggle spreads it.
  out.x.setMovement(movement, *o);
  out.x.flags = Effect::EffectItemNumber::kAcceleration;
  out.x.movementParams = {4.0, 5.0};
  out.x.timeCurve = {0.25, 0.75};
  // Linking from x copies the movement with its flags, parameters and time curve to y and z.
  Command::toggleMovementGroup(o, out.xyz, out.x);
  for (auto* item : {&out.y, &out.z}) {
    EXPECT_EQ(item->movement, &movement);
    EXPECT_EQ(item->flags, Effect::EffectItemNumber::kAcceleration);
    EXPECT_EQ(item->movementParams, (std::vector<double>{4.0, 5.0}));
    EXPECT_EQ(item->timeCurve, (std::vector<double>{0.25, 0.75}));
    EXPECT_EQ(item->values.size(), 4u);  // one per point
  }
  // One undo takes back both the link and the copied settings.
  undo->undo();
  EXPECT_FALSE(out.xyz.linked);
  EXPECT_NE(out.y.movement, &movement);
  EXPECT_TRUE(out.z.movementParams.empty());
}

TEST_F(EditCommandAttributesTest, DisplayTogglesWriteTheRenderSettingsWithoutUndo) {
  // The commands write through the pointer set on the hooks, so this local object can be read
  // directly afterwards. Booleans arrive as 1 and 0.
  Edit::RenderVideoDisplay display;
  Edit::EditHooks::instance().renderVideoDisplay = &display;
  const size_t groups = scene().undoGroups.size();
  Command::setGridXY(true);
  Command::setCameraGrid(false);
  Command::setCameraFreeView(true);
  Command::setVisibleClippingObjectView(false);
  EXPECT_EQ(display.GridXY, 1);
  EXPECT_EQ(display.CameraGrid, 0);
  EXPECT_EQ(display.CameraFreeView, 1);
  EXPECT_EQ(display.VisibleClippingObject, 0);
  // Display settings are not part of the scene's history, so the number of undo groups must stay
  // the same.
  EXPECT_EQ(scene().undoGroups.size(), groups);
  EXPECT_EQ(infoLines(), (std::vector<std::string>{
                             "Edit::EditCommand::setGridXY: set xy grid enable=1",
                             "Edit::EditCommand::setCameraGrid: set camera grid enable=0",
                             "Edit::EditCommand::setCameraFreeView: set camera free view enable=1",
                             "Edit::EditCommand::setVisibleClippingObjectView: set visible clipping object enable=0",
                         }));
}

}  // namespace
