// A parameter change of the focus object carried over to the matching effects of the selection.
#include "project/EditCommandSelection.h"

#include <gtest/gtest.h>

#include "tests/project/CommandTestSupport.h"

namespace {

using Edit::Object;
using ObjectPtr = std::shared_ptr<Object>;
using Values = std::vector<int32_t>;

class EditCommandSelectionTest : public ProjectTest::CommandFixture {
 protected:
  ObjectPtr make(int32_t layer, std::initializer_list<const wchar_t*> filters) {
    ObjectPtr o = place(layer, 0, 10);
    for (const wchar_t* f : filters) o->replaceEffect(f, nullptr);
    return o;
  }
  static Effect::EffectItemNumber& x(const Object& o, size_t effect) {
    return ProjectTest::asTest(*o.effects[effect]).x;
  }
};

TEST_F(EditCommandSelectionTest, TheChangeReachesTheSameEffectAtTheSamePlace) {
  ObjectPtr focus = make(0, {L"ぼかし"});
  ObjectPtr same = make(1, {L"ぼかし"});
  ObjectPtr shifted = make(2, {L"汎用", L"ぼかし"});  // its blur stands one place further on
  ObjectPtr loose = make(3, {L"ぼかし"});             // not selected
  select({focus, same, shifted});
  scene().setFocusObject(focus);
  {
    Edit::UpdateSection scope = edit->beginEdit();
    scope.beginUndo();
    undo->pushEffectUpdate(focus->effects[2]);
    x(*focus, 2).values = {70};
    Edit::EditCommand::carryItemChange(*focus, *focus->effects[2], x(*focus, 2));
  }
  EXPECT_EQ(x(*same, 2).values, (Values{70}));
  EXPECT_EQ(x(*shifted, 3).values, (Values{0}));
  EXPECT_EQ(x(*shifted, 2).values, (Values{0}));
  EXPECT_EQ(x(*loose, 2).values, (Values{0}));
  // One undo takes the change back on every object.
  ASSERT_EQ(scene().undoGroups.size(), 1u);
  undo->undo();
  EXPECT_EQ(x(*focus, 2).values, (Values{0}));
  EXPECT_EQ(x(*same, 2).values, (Values{0}));
}

TEST_F(EditCommandSelectionTest, AnItemOfAnotherLabelIsLeftAlone) {
  ObjectPtr focus = make(0, {L"ぼかし"});
  ObjectPtr other = make(1, {L"ぼかし"});
  select({focus, other});
  x(*other, 2).label = L"強さ";
  Edit::UpdateSection scope = edit->beginEdit();
  scope.beginUndo();
  x(*focus, 2).values = {30};
  Edit::EditCommand::carryItemChange(*focus, *focus->effects[2], x(*focus, 2));
  EXPECT_EQ(x(*other, 2).values, (Values{0}));
  // Nothing selected: nothing carried, even to the effect at the same place.
  scene().selection.clear();
  x(*other, 2).label = L"X";
  Edit::EditCommand::carryItemChange(*focus, *focus->effects[2], x(*focus, 2));
  EXPECT_EQ(x(*other, 2).values, (Values{0}));
}

}  // namespace
