#include "project/EditCommandAttributes.h"

#include <gtest/gtest.h>

#include "effect/EffectBase.h"
#include "effect/EffectItemInteger.h"
#include "project/EditHooks.h"
#include "project/EditCommandSections.h"
#include "tests/project/CommandTestSupport.h"

namespace {

using ProjectTest::CommandFixture;
namespace Command = Edit::EditCommand;

class EditCommandAttributesTest : public CommandFixture {
 protected:
  ~EditCommandAttributesTest() override {
    Edit::EditHooks::instance().nameDialog = nullptr;
    Edit::EditHooks::instance().lengthDialog = nullptr;
  }
  static std::vector<bool> disabledFlags(const Edit::Object& o) {
    std::vector<bool> flags;
    for (const auto& e : o.effects) flags.push_back(e->disabled);
    return flags;
  }
};

TEST_F(EditCommandAttributesTest, RenameObjectWithItsUndo) {
  auto o = place(0, 10, 20);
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
  Command::setGroup();
  EXPECT_EQ(a->group, nullptr);
  scene().selection.clear();
  Command::clearGroup();
  EXPECT_EQ(infoLines(), (std::vector<std::string>{"Edit::EditCommand::clearGroup: clear group object"}));
  auto b = place(0, 10, 19);
  group({a, b});
  select({a});
  Command::clearGroup();
  EXPECT_EQ(a->group, nullptr);
  EXPECT_NE(b->group, nullptr);
  undo->undo();
  EXPECT_EQ(a->group, b->group);
}

struct EnableCase {
  const wchar_t* effect;
  bool onlyFirst;
};

TEST_F(EditCommandAttributesTest, SetEnableObjectDisablesTheInputOrEveryFilter) {
  for (const EnableCase& c : {EnableCase{L"図形", true}, EnableCase{L"ぼかし", false}}) {
    scene().clear();
    auto o = place(0, 0, 9, c.effect);
    ASSERT_FALSE(o->effects.empty());
    ASSERT_EQ(o->effects[0]->kind == 3, !c.onlyFirst);
    Command::setEnableObject({o}, false);
    for (size_t i = 0; i < o->effects.size(); ++i) {
      EXPECT_EQ(o->effects[i]->disabled, i == 0 || !c.onlyFirst) << i;
    }
    undo->undo();
    EXPECT_EQ(disabledFlags(*o), std::vector<bool>(o->effects.size(), false));
  }
}

TEST_F(EditCommandAttributesTest, SetLockObjectLocksEveryEffect) {
  auto a = place(0, 0, 9), b = place(1, 0, 9);
  Command::setLockObject({a, b}, true);
  for (const auto& o : {a, b}) {
    for (const auto& e : o->effects) EXPECT_TRUE(e->locked);
  }
  undo->undo();
  for (const auto& e : a->effects) EXPECT_FALSE(e->locked);
  lines.clear();
  Command::setLockObject({}, true);
  EXPECT_TRUE(infoLines().empty());
}

TEST_F(EditCommandAttributesTest, AdjustLayerRangeReachesTheLowestSelectedLayer) {
  auto control = place(2, 0, 99, L"グループ制御");
  auto other = place(5, 0, 9);
  ASSERT_TRUE(control->layerRange);
  select({other});
  Command::adjustLayerRange();  // no layer-range object selected
  EXPECT_EQ(control->effects[0]->getLayerRange().value, 0);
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

TEST_F(EditCommandAttributesTest, JumpsBetweenSectionPoints) {
  auto o = place(0, 100, 200);
  place(1, 0, 500);  // keeps the scene long enough for the cursor
  Command::createSection(o, 130);
  Command::createSection(o, 160);
  scene().setFocusObject(o);
  const JumpCase cases[] = {
      {50, true, 100},   {100, true, 130},  {130, true, 160}, {160, true, 200}, {200, true, 200},
      {300, false, 200}, {160, false, 130}, {150, false, 130}, {130, false, 100}, {100, false, 100},
      {50, false, 100},
  };
  for (const JumpCase& c : cases) {
    edit->setCursorFrame(c.cursor);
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
  Edit::EditHooks::instance().lengthDialog = [](const wchar_t* title, Edit::LengthDialogValues& values) {
    EXPECT_STREQ(title, L"指定時間に移動");
    EXPECT_EQ(values.length, 30);
    values.length = 250;
    return true;
  };
  Command::jumpToTime();
  EXPECT_EQ(scene().cursorFrame, 250);
}

}  // namespace
