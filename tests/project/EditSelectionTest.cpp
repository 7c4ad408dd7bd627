// The edit service's options, focus, selection and cursor moves.
#include <gtest/gtest.h>

#include "project/Group.h"
#include "project/Object.h"
#include "tests/project/EditTestSupport.h"

namespace {

namespace fs = std::filesystem;

using ProjectTest::FakeMouse;

// Turns a small number into a pointer used purely as an identity: equal numbers give equal
// pointers. No window stands behind it, so it must not be dereferenced.
Window::WindowMouse* control(int n) { return reinterpret_cast<Window::WindowMouse*>(static_cast<intptr_t>(n)); }

// Each test starts with a and b at frames 0 to 9 on layers 0 and 1, c at 20 to 29 on layer 2, and
// range at 0 to 99 on layer 3. Nothing is selected.
class EditSelectionTest : public EditTest::EditFixture {
 protected:
  EditSelectionTest() {
    Edit::EditHooks::instance().mouse = &mouse;
    Edit::EditService& s = service();
    Edit::Scene& scene = *s.currentScene;
    a = scene.createObject(L"図形", 0, 0, 9);
    b = scene.createObject(L"図形", 1, 0, 9);
    c = scene.createObject(L"図形", 2, 20, 29);
    range = scene.createObject(L"グループ制御", 3, 0, 99);
    scene.relayoutObjects();
    // The listeners are added after the objects are placed, so the setup does not show up in the
    // counts. The focus list records null as well, when the focus is taken away.
    events->selectionListeners.add(&listener, [this] { ++notified; });
    events->focusObjectListeners.add(&listener, [this](Event::EventService::ObjectRef o) { focused.push_back(o); });
  }
  // Looks up the displayed scene on every call, because each scene has its own selection.
  Edit::Selection& selection() { return service().currentScene->selection; }

  struct Listener : Event::EventInstance {
  } listener;
  FakeMouse mouse;
  std::shared_ptr<Edit::Object> a, b, c, range;
  int notified = 0;
  std::vector<std::shared_ptr<Edit::Object>> focused;
};

// Kept apart from the selection fixture, whose constructor already calls service(). The options
// test has to write its settings before the service reads them.
class EditOptionsTest : public EditTest::EditFixture {};

TEST_F(EditOptionsTest, OptionsHaveTheirDefaultsAndLiveInTheUserSettingsFile) {
  System::Singleton<Setting::UserSettingFile> file;
  // Both keys are in place before the first service() call, so 42 and 2.5 must win over the
  // defaults.
  file->getOrAddValue("Edit", "HistoryFileMax").text = "42";
  file->getOrAddValue("Edit", "CustomMoveFrameB").text = "2.5";
  Edit::EditService& s = service();
  EXPECT_EQ(s.EditResume, 0);
  EXPECT_EQ(s.AutoBackup, 1);
  EXPECT_EQ(s.AutoBackupInterval, 5);
  EXPECT_EQ(s.AutoBackupFileMax, 20);
  EXPECT_EQ(s.HistoryFileMax, 42);
  EXPECT_EQ(s.ClickLayerObjectSelectGroup, 1);
  EXPECT_EQ(s.ClickAnchorObjectSelectGroup, 0);
  EXPECT_EQ(s.CustomMoveFrameA, L"5f");
  EXPECT_EQ(s.CustomMoveFrameB, L"2.5");
  EXPECT_EQ(s.CustomMoveFrameD, L"60");
  EXPECT_EQ(s.OutputCompleteSoundFile, L"");
  EXPECT_EQ(s.MediaRotateDelta, 1);
  s.AutoBackup = 0;
  edit.reset();  // written back when the service goes
  EXPECT_EQ(file->getSection("Edit").findValue("AutoBackup").text, "0");
  // This option was never changed, yet it is in the file: defaults are written too.
  EXPECT_EQ(file->getSection("Edit").findValue("CustomMoveFrameA").text, "5f");
  std::vector<std::string> names;
  for (const auto* e : file->getSection("Edit").keys().entries()) names.push_back(e->first);
  // The count includes the two preset keys, so neither was added a second time. It is asserted
  // because the checks below index into the list.
  ASSERT_EQ(names.size(), 32u);
  // The two keys set above came first; the rest in the table's order.
  EXPECT_EQ(names[2], "EditResume");
  EXPECT_EQ(names[3], "AutoBackup");
  EXPECT_EQ(names[4], "AutoBackupInterval");
  EXPECT_EQ(names.back(), "MediaRotateDelta");
}

TEST_F(EditSelectionTest, SelectingAddsOncePerObjectAndNeverFromALockedLayer) {
  Edit::EditService& s = service();
  // The second argument says whether listeners are told. Selecting an object again returns false
  // and tells nobody, even when it is true.
  EXPECT_TRUE(s.selectObject(a, false));
  EXPECT_EQ(notified, 0);
  EXPECT_FALSE(s.selectObject(a, true));
  EXPECT_EQ(notified, 0);
  EXPECT_TRUE(s.selectObject(range, true));
  EXPECT_EQ(notified, 1);
  EXPECT_TRUE(selection().hasLayerRange);
  // The highest layer among the selected objects: a is on 0 and range on 3.
  EXPECT_EQ(selection().maxLayer, 3);
  s.currentScene->layers[1]->layer->lock = true;
  // A true result does not prove that the object was selected; only its selected flag shows that.
  EXPECT_TRUE(s.selectObject(b, true));  // told, but not selected
  EXPECT_EQ(notified, 2);
  EXPECT_FALSE(b->selected);
  EXPECT_EQ(selection().objects, (std::vector<std::shared_ptr<Edit::Object>>{a, range}));

  s.clearSelection(true);
  EXPECT_EQ(notified, 3);
  EXPECT_FALSE(a->selected);
  EXPECT_FALSE(range->selected);
  EXPECT_FALSE(selection().hasLayerRange);
  EXPECT_EQ(selection().maxLayer, 0);
  s.clearSelection(true);  // already empty: nobody is told
  EXPECT_EQ(notified, 3);
}

TEST_F(EditSelectionTest, AGroupClickSelectsTheUnlockedMembersAndTakesTheCtrlKey) {
  Edit::EditService& s = service();
  auto group = std::make_shared<Edit::Group>();
  a->joinGroup(group);
  b->joinGroup(group);
  c->joinGroup(group);
  // Locks the layer of c, so the group click may take only a and b.
  s.currentScene->layers[2]->layer->lock = true;
  s.clickSelectObject(control(1), a, true);
  EXPECT_TRUE(a->selected);
  EXPECT_TRUE(b->selected);
  EXPECT_FALSE(c->selected);
  // One notice for the whole group, not one per member.
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(mouse.holder, control(1));
  EXPECT_EQ(mouse.holdCode, 17);

  // Clicking a selected object changes nothing and takes no key.
  mouse.holder = nullptr;
  s.clickSelectObject(control(2), b, true);
  s.clickSelectObject(control(2), b, false);
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(mouse.holder, nullptr);

  // Without the group setting only the object; a key held elsewhere stays there.
  s.clearSelection(false);
  // Another control already holds a key, and the click from control 2 must not take that hold
  // away.
  mouse.setKeyHold(control(3), 0x10000);
  s.clickSelectObject(control(2), b, false);
  EXPECT_TRUE(b->selected);
  EXPECT_FALSE(a->selected);
  EXPECT_EQ(mouse.holder, control(3));
}

TEST_F(EditSelectionTest, ACtrlClickTogglesTheObjectOffWhenTheKeyHoldEnds) {
  Edit::EditService& s = service();
  // Both are selected silently, so the single notice counted later is the one for switching b off.
  s.selectObject(a, false);
  s.selectObject(b, false);
  mouse.ctrl = true;
  mouse.doubleClick = true;
  s.setSelectionFocusByCtrl(b);
  EXPECT_EQ(selection().ctrlFocus, nullptr);  // not on a double click
  mouse.doubleClick = false;
  s.setSelectionFocusByCtrl(c);  // not selected
  EXPECT_EQ(selection().ctrlFocus, nullptr);
  // The click only marks b, which stays selected until holdSelection runs. The delay is needed
  // because a drag may still follow, and it should move b along.
  s.setSelectionFocusByCtrl(b);
  EXPECT_EQ(selection().ctrlFocus, b.get());

  s.holdSelection(control(1));
  EXPECT_FALSE(b->selected);
  EXPECT_EQ(selection().objects, std::vector<std::shared_ptr<Edit::Object>>{a});
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(mouse.holder, control(1));  // holds Ctrl again
  EXPECT_EQ(mouse.holdCode, 17);

  // A drag since the click keeps the object selected.
  s.selectObject(b, false);
  s.setSelectionFocusByCtrl(b);
  mouse.dragged = true;
  s.holdSelection(control(1));
  EXPECT_TRUE(b->selected);
}

TEST_F(EditSelectionTest, WithoutCtrlTheSelectionFollowsTheKeyboardFocus) {
  Edit::EditService& s = service();
  struct Case {
    bool focus;
    Window::WindowMouse* holder;
    int32_t code;
    bool cleared;
    Window::WindowMouse* holderAfter;
    int32_t codeAfter;
  };
  // The last two rows differ in the key code alone: a hold with 0x10000 keeps the selection, one
  // with 17 lets it go. Neither takes the hold away from control 2.
  const Case cases[] = {
      {false, nullptr, 0, true, nullptr, 0},           // the focus went nowhere
      {true, nullptr, 0, false, control(1), 0x10000},  // held while the focus stays
      {true, control(2), 0x10000, false, control(2), 0x10000},
      {true, control(2), 17, true, control(2), 17},  // another kind of hold
  };
  for (const Case& k : cases) {
    s.selectObject(a, false);
    mouse.focus = k.focus;
    mouse.holder = k.holder;
    mouse.holdCode = k.code;
    s.holdSelection(control(1));
    EXPECT_EQ(!a->selected, k.cleared);
    EXPECT_EQ(mouse.holder, k.holderAfter);
    EXPECT_EQ(mouse.holdCode, k.codeAfter);
    s.clearSelection(false);
  }
  // An empty selection: nothing at all.
  mouse.holder = nullptr;
  // The focus flag is still true from the last row, so with a selection this call would take the
  // hold as in the second row. With none it must not.
  s.holdSelection(control(1));
  EXPECT_EQ(mouse.holder, nullptr);
}

TEST_F(EditSelectionTest, FocusAndTheSectionShownInTheSettingsPanel) {
  Edit::EditService& s = service();
  s.setFocusObject(a);
  // Setting the same object again is not reported, but taking the focus away is, which makes two
  // entries.
  s.setFocusObject(a);
  EXPECT_EQ(focused, std::vector<std::shared_ptr<Edit::Object>>{a});
  EXPECT_EQ(s.currentScene->focusObject(), a);
  s.setFocusObject(nullptr);
  EXPECT_EQ(focused.size(), 2u);

  Edit::Object& o = *range;  // 0..99
  // The offsets divide frames 0 to 99 into sections starting at 0, 10 and 40.
  o.sectionOffsets = {10, 40};
  s.setFocusObject(range);
  int32_t shownSection = 0;
  std::vector<int32_t> frames;
  Edit::EditHooks::instance().settingPanelSection = [&] { return shownSection; };
  Edit::EditHooks::instance().showSettingFrame = [&](int32_t f) { frames.push_back(f); };
  // Traced: -1 and 0 show nothing, 1 gives 10 and 2 gives 40. Indexes past the last section, 3 and
  // 7, give the end frame 99, and -2 gives the start frame 0.
  for (const int32_t index : {-1, 0, 1, 2, 3, 7, -2}) s.setFocusObjectSection(range, index);
  EXPECT_EQ(frames, (std::vector<int32_t>{10, 40, 99, 99, 0}));  // 0 is shown already; -1 is none
  frames.clear();
  s.setFocusObjectSection(a, 1);  // not the focus object
  EXPECT_TRUE(frames.empty());
}

TEST_F(EditSelectionTest, CursorMovesByText) {
  Edit::EditService& s = service();
  Edit::Scene& scene = *s.currentScene;
  // A long object makes the scene reach frame 10000, leaving room for the moves and fixing the
  // upper limit: 1000 seconds from 9990 stop at 10000.
  scene.createObject(L"図形", 5, 0, 10000);
  scene.relayoutObjects();
  struct Case {
    const wchar_t* text;
    int32_t direction;
    int32_t from;
    int32_t to;
  };
  // A trailing f means frames, otherwise seconds at 30 frames each: 1.5 from 100 gives 145. Where
  // the target equals the start, the text has no effect: a sign, a fraction of a frame, a dot
  // without digits on both sides, a space or a number too large. Moving 2f back from 1 stops at 0.
  const Case cases[] = {
      {L"5f", 1, 100, 105},          {L"5f", -1, 100, 95}, {L"1", 1, 100, 130},       {L"1.5", 1, 100, 145},
      {L"30", -1, 1000, 100},        {L"f", 1, 100, 100},  {L"1.5f", 1, 100, 100},    {L"-5", 1, 100, 100},
      {L"1.", 1, 100, 100},          {L"", 1, 100, 100},   {L"5 f", 1, 100, 100},     {L"999999999999f", 1, 100, 100},
      {L"99999999999", 1, 100, 100}, {L"2f", -1, 1, 0},    {L"1000", 1, 9990, 10000}, {L".5", 1, 100, 100},
  };
  for (const Case& k : cases) {
    scene.cursorFrame = k.from;
    s.moveCursorByText(k.text, k.direction);
    EXPECT_EQ(scene.cursorFrame, k.to) << System::toNarrow(k.text);
  }
  scene.videoRate = 24000;
  scene.videoScale = 1001;
  scene.cursorFrame = 0;
  s.moveCursorByText(L"10", 1);
  // 10 * 24000 / 1001 is cut off, not rounded; rounding would give 240.
  EXPECT_EQ(scene.cursorFrame, 239);  // 239.76 frames
}

}  // namespace
