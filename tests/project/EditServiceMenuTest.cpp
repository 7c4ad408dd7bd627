/*
 * Checks which cut and group entries are offered and when splitting or changing section points is
 * possible at the cursor. Each test places objects, sets up a selection, a focus or a cursor
 * frame, and then asks the edit service. The menus are built into a recorder that keeps labels and
 * actions, so a test can compare the entries and also run one. Selected objects are the targets of
 * a command; without a selection the focused object takes their place.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project/EditCommandSections.h"
#include "project/EditHooks.h"
#include "tests/project/CommandTestSupport.h"

namespace {

using ProjectTest::CommandFixture;

// Keeps the entries as "label" or "label(greyed)" and their actions.
class RecordingMenu : public Edit::CommandMenu {
 public:
  // The action is stored and not run, for greyed entries too, so that both lists keep the same
  // indexes.
  void insertItem(const wchar_t* label, std::function<void()> action, bool enabled) override {
    std::wstring entry = label;
    if (!enabled) entry += L"(greyed)";
    entries.push_back(entry);
    actions.push_back(std::move(action));
  }
  std::vector<std::wstring> entries;
  std::vector<std::function<void()>> actions;
};

class EditServiceMenuTest : public CommandFixture {
 protected:
  std::vector<std::wstring> cutMenu() {
    RecordingMenu menu;
    edit->updateCutMenu(menu);
    return menu.entries;
  }
  std::vector<std::wstring> groupMenu() {
    RecordingMenu menu;
    edit->updateGroupMenu(menu);
    return menu.entries;
  }
};

TEST_F(EditServiceMenuTest, CutMenuFollowsTargetsAndClipboard) {
  EXPECT_EQ(cutMenu(), (std::vector<std::wstring>{L"切り取り(greyed)", L"コピー(greyed)", L"貼り付け(greyed)",
                                                  L"削除(greyed)", L"複製(greyed)"}));
  auto o = place(0, 0, 9);
  scene().setFocusObject(o);
  EXPECT_EQ(cutMenu(), (std::vector<std::wstring>{L"切り取り", L"コピー", L"貼り付け(greyed)", L"削除", L"複製"}));
  RecordingMenu menu;
  edit->updateCutMenu(menu);
  // Running the stored copy action fills the clipboard. Pasting needs only that, so it stays
  // enabled after the focus is gone and the other entries are greyed.
  menu.actions[1]();  // copy
  scene().setFocusObject(nullptr);
  EXPECT_EQ(cutMenu(), (std::vector<std::wstring>{L"切り取り(greyed)", L"コピー(greyed)", L"貼り付け", L"削除(greyed)",
                                                  L"複製(greyed)"}));
}

struct GroupCase {
  const char* name;
  int selected;        // how many of a, b, c are selected
  bool groupFirstTwo;  // a and b grouped
  bool groupAll;
  std::vector<std::wstring> entries;
};

TEST_F(EditServiceMenuTest, GroupMenuForARangeOfSelections) {
  // Grouping needs two selected objects, whether grouped or not. Ungrouping needs every selected
  // object to be in a group, so the third, ungrouped one in the fourth row greys it.
  const GroupCase cases[] = {
      {"none", 0, false, false, {L"グループ化(greyed)", L"グループ解除(greyed)"}},
      {"one ungrouped", 1, false, false, {L"グループ化(greyed)", L"グループ解除(greyed)"}},
      {"two ungrouped", 2, false, false, {L"グループ化", L"グループ解除(greyed)"}},
      {"three, one ungrouped", 3, true, false, {L"グループ化", L"グループ解除(greyed)"}},
      {"two grouped", 2, true, false, {L"グループ化", L"グループ解除"}},
      {"one grouped", 1, true, false, {L"グループ化(greyed)", L"グループ解除"}},
  };
  for (const GroupCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Objects and selection of the previous row are both dropped, or they would count in this one.
    scene().clear();
    scene().selection.clear();
    auto a = place(0, 0, 9), b = place(0, 10, 19), d = place(1, 0, 9);
    if (c.groupFirstTwo) group({a, b});
    const std::shared_ptr<Edit::Object> all[] = {a, b, d};
    // Each call adds to the selection, so the loop ends with the first c.selected objects
    // selected.
    for (int i = 0; i < c.selected; ++i) select({all[i]});
    EXPECT_EQ(groupMenu(), c.entries);
  }
}

TEST_F(EditServiceMenuTest, GroupMenuWithoutSelectionUsesThePlacedFocus) {
  auto a = place(0, 0, 9), b = place(0, 10, 19);
  group({a, b});
  scene().setFocusObject(a);
  EXPECT_EQ(groupMenu(), (std::vector<std::wstring>{L"グループ化(greyed)", L"グループ解除"}));
}

struct PointCase {
  int32_t cursor;
  bool canAdd;
  bool canDelete;
};

TEST_F(EditServiceMenuTest, SectionPointEntriesAtTheCursor) {
  auto o = place(0, 100, 199);
  place(1, 0, 500);
  // A point at 150 can be deleted only with the cursor exactly there, and no second one can be
  // added on top of it. Frame 300 lies behind the object's end at 199.
  Edit::EditCommand::createSection(o, 150);
  select({o});
  const PointCase cases[] = {
      {150, false, true},
      {151, true, false},
      // At the start deleteSection removes nothing, so its entry is greyed.
      {100, false, false},
      {120, true, false},
      {300, false, false},
  };
  for (const PointCase& c : cases) {
    edit->setCursorFrame(c.cursor);
    EXPECT_EQ(edit->canCreateSectionAtCursor(), c.canAdd) << c.cursor;
    EXPECT_EQ(edit->canDeleteSectionAtCursor(), c.canDelete) << c.cursor;
  }
}

}  // namespace

namespace {

TEST_F(EditServiceMenuTest, SplitNeedsATargetThatStartsBeforeTheCursorAndReachesIt) {
  auto o = place(0, 10, 19);
  place(1, 0, 99);  // not a target: the split test never looks past the targets
  struct Case {
    int32_t cursor;
    bool split;
  };
  // The second pass clears the selection first, so the focus alone has to supply the target.
  for (const bool bySelection : {true, false}) {
    SCOPED_TRACE(bySelection ? "selected" : "focus");
    scene().selection.clear();
    if (bySelection) {
      select({o});
    } else {
      scene().setFocusObject(o);
    }
    // The object covers 10 to 19. A cut at 10 would leave nothing on the left, one at 19 still
    // leaves a single frame on the right, and 20 is past the end.
    for (const Case& c : {Case{9, false}, {10, false}, {11, true}, {19, true}, {20, false}}) {
      edit->setCursorFrame(c.cursor);
      EXPECT_EQ(edit->canSplitAtCursor(), c.split) << c.cursor;
    }
  }
}

TEST_F(EditServiceMenuTest, ALoneSelectedObjectIsNoMultipleSelectionEvenWithAFocus) {
  auto a = place(0, 0, 9), b = place(1, 0, 9);
  scene().setFocusObject(b);
  select({a});
  EXPECT_TRUE(edit->hasTargets());
  EXPECT_FALSE(edit->hasMultipleSelection());
  // Adds b to the selected a, making two; before this, the focus on b did not count as a second
  // object.
  select({b});
  EXPECT_TRUE(edit->hasMultipleSelection());
}

}  // namespace
