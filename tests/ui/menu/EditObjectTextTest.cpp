// The Edit menu's text command over a stand-in text setting window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/project/CommandTestSupport.h"
#include "ui/menu/MainMenus.h"

namespace {

class EditObjectTextTest : public ProjectTest::CommandFixture {
 protected:
  EditObjectTextTest() {
    registry.add({L"テキスト", 1, 1, 1});
    Menu::EditMenu::ObjectTextEditor& editor = Menu::EditMenu::textEditor();
    // An object counts as text when its first effect bears the text name; one without effects does
    // not.
    editor.findTextItem = [](Edit::Object& object) {
      return !object.effects.empty() && std::wstring(object.effects[0]->name) == L"テキスト";
    };
    editor.isHidden = [this] { return hidden; };
    editor.show = [this] {
      calls.push_back("show");
      // Showing clears the flag, so the next command finds the window already open.
      hidden = false;
    };
    editor.focusEditControl = [this] { calls.push_back("focus"); };
  }
  // The callbacks capture this fixture and are shared, so they are emptied before it goes.
  ~EditObjectTextTest() override { Menu::EditMenu::textEditor() = {}; }

  bool hidden = true;
  std::vector<std::string> calls;
};

// With more than one object selected the command returns before it touches selection, focus or
// window.
TEST_F(EditObjectTextTest, TwoSelectedTextObjectsChangeNothing) {
  const auto a = place(0, 0, 9, L"テキスト");
  const auto b = place(1, 0, 9, L"テキスト");
  select({a, b});
  Menu::EditMenu::editObjectText();
  EXPECT_EQ(scene().selection.objects.size(), 2u);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(scene().focusObject(), nullptr);
}

TEST_F(EditObjectTextTest, OneSelectedImageObjectOnlyClearsTheSelection) {
  const auto a = place(0, 0, 9, L"図形");
  select({a});
  Menu::EditMenu::editObjectText();
  // The selection is cleared before the object is checked for text, so it is lost even though no
  // editing follows.
  EXPECT_TRUE(scene().selection.objects.empty());
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(scene().focusObject(), nullptr);
}

TEST_F(EditObjectTextTest, TheFocusObjectsTextIsEditedWhenNothingIsSelected) {
  const auto a = place(0, 0, 9, L"テキスト");
  edit->setFocusObject(a);
  Menu::EditMenu::editObjectText();
  EXPECT_EQ(calls, (std::vector<std::string>{"show", "focus"}));
  EXPECT_EQ(scene().focusObject(), a);
  // The window already shown is not shown again.
  calls.clear();
  Menu::EditMenu::editObjectText();
  EXPECT_EQ(calls, (std::vector<std::string>{"focus"}));
}

// A single selected object takes precedence over the focus object: the focus moves from a to b.
TEST_F(EditObjectTextTest, OneSelectedTextObjectBecomesTheFocusObject) {
  const auto a = place(0, 0, 9, L"テキスト");
  const auto b = place(1, 0, 9, L"テキスト");
  edit->setFocusObject(a);
  select({b});
  Menu::EditMenu::editObjectText();
  EXPECT_EQ(scene().focusObject(), b);
  EXPECT_TRUE(scene().selection.objects.empty());
  EXPECT_EQ(calls, (std::vector<std::string>{"show", "focus"}));
}

TEST_F(EditObjectTextTest, WithoutATextWindowTheCommandStopsAfterClearingTheSelection) {
  // Empties every callback, including the text check, so even a text object gets no focus.
  Menu::EditMenu::textEditor() = {};
  const auto a = place(0, 0, 9, L"テキスト");
  select({a});
  Menu::EditMenu::editObjectText();
  EXPECT_TRUE(scene().selection.objects.empty());
  EXPECT_EQ(scene().focusObject(), nullptr);
}

}  // namespace
