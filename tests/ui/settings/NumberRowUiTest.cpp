// The number rows of the settings panel under Xvfb: the sliders each section display shows, drags,
// wheel notches and typed values driven by XTest with their undo steps and the copy to the other
// selected objects, the project file after a typed value, and the movement menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "effect/EffectItemTimeRangeConverter.h"
#include "effect/MovementDefine.h"
#include "platform/window/Menu.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/settings/SettingRowTestSupport.h"
#include "ui/settings/EffectItemNumberControl.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/ToolTips.h"

namespace {

using namespace SettingTest;
using Component::EffectItemNumberControl;

// Opaque red, the form in which pixel() reports the "ff2020" that SetUp writes to the style
// settings. The two have to change together, or the marker check in the typing test looks for a
// colour that is not drawn.
constexpr uint32_t kSliderCursor = 0xff2020;

class NumberRowUiTest : public SettingRowFixture {
 protected:
  // The base fixture goes first, and a fatal failure there returns at once, so the settings are
  // touched only after it has set them up. The cursor colour is in place before a test focuses an
  // object.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SettingRowFixture::SetUp());
    (*settings)->styleConf.getOrAddValue("Color", "SliderCursor").text = "ff2020";
  }
  // Finds the row by its label at each call. After a rebuild the tests call this again instead of
  // keeping the reference they had before it.
  EffectItemNumberControl& numberRow(const wchar_t* label) {
    EffectItemNumberControl* r = row<EffectItemNumberControl>(label);
    if (!r) ADD_FAILURE() << "no number row";
    return *r;
  }
  // A request alone does not bring the rows up to date: events are pumped until the pending mark
  // clears. Changes to the mode, the value count or the movement are therefore made before this
  // call and the rows read after it.
  void rebuild() {
    panel().requestRebuild();
    ASSERT_TRUE(runUntil([&] { return !panel().rebuildPending(); }));
  }
  const Effect::MovementDefine& movement(const wchar_t* name) { return (*registry)->findMovement(name); }
  // The entries of the row's movement menu: text and check mark, and the command of each.
  struct Entry {
    std::wstring text;
    bool checked;
    int32_t id;
  };
  // Walks the command ids upwards from the first one and stops at the first id without a command.
  // Separators have no command and so do not appear here; a test that counts them compares with
  // the menu's own item count.
  std::vector<Entry> menuEntries(Window::PopupMenu& menu) {
    std::vector<Entry> entries;
    for (int32_t id = Window::PopupMenu::kFirstCommandId; menu.commands.count(id); ++id) {
      std::wstring text;
      Platform::getMenuItemText(menu.menu(), static_cast<uint32_t>(id), text);
      const int32_t state = Platform::getMenuItemState(menu.menu(), static_cast<uint32_t>(id));
      entries.push_back({text, (state & Platform::MenuChecked) != 0, id});
    }
    return entries;
  }
  // The movements the item allows head its menu, the one in use checked; returns how many.
  size_t expectMovementList(const std::vector<Entry>& entries, const wchar_t* current) {
    size_t count = 0;
    // Counts the unbroken run of movement names at the head of the menu. The first other text,
    // such as 加速, ends it, so the count is also the index of the first option.
    while (count < entries.size() && movementNames().count(entries[count].text)) {
      EXPECT_EQ(entries[count].checked, entries[count].text == current) << entries[count].text;
      ++count;
    }
    EXPECT_GT(count, 1u) << "the movements are listed";
    return count;
  }
  // Serves only to tell movements from options, and not each name has to be in a menu. A listed
  // movement whose name is absent from this set would end the count early and be taken for an
  // option.
  std::set<std::wstring> movementNames() {
    std::set<std::wstring> names;
    for (const wchar_t* name : {L"移動無し", L"直線移動", L"直線移動(時間制御)", L"補間移動", L"補間移動(時間制御)",
                                L"ランダム移動", L"瞬間移動", L"移動量指定"})
      names.insert(name);
    return names;
  }
};

TEST_F(NumberRowUiTest, TheSliderCountFollowsTheSectionDisplayAndTheValueCount) {
  auto o = placeRows();
  focus(o);
  struct Case {
    int32_t mode;
    size_t values;
    bool two;
  };
  // Mode 0 keeps one slider whatever the count, mode 1 shows two only for exactly two values, and
  // mode 2 shows two as soon as there is a second value. A single value gets one slider in each
  // mode.
  for (const Case& c : {Case{0, 1, false},
                        {0, 2, false},
                        {0, 3, false},
                        {1, 1, false},
                        {1, 2, true},
                        {1, 3, false},
                        {2, 1, false},
                        {2, 2, true},
                        {2, 3, true}}) {
    // Only the number of values matters to this loop; the stored 100 is 1.00, as the item counts
    // in steps of 0.01.
    rowEffect(*o).zoom.values.assign(c.values, 100);
    panel().SectionViewMode = c.mode;
    rebuild();
    EffectItemNumberControl& r = numberRow(L"拡大率");
    EXPECT_EQ(r.twoSliders(), c.two) << "mode " << c.mode << ", " << c.values << " values";
    EXPECT_EQ(r.rightSlider.visible, c.two);
    if (c.two) {
      EXPECT_GT(r.rightSlider.controlRect.width, 1);
      EXPECT_EQ(r.leftSlider.controlRect.width, r.rightSlider.controlRect.width);
      EXPECT_LT(r.leftSlider.controlRect.left + r.leftSlider.controlRect.width, r.rightSlider.controlRect.left);
    } else {
      // Hiding the right slider is not enough: it also gives up its width, and the left one
      // stretches to the right edge of the slider area.
      EXPECT_EQ(r.rightSlider.controlRect.width, 0) << "out of reach";
      EXPECT_EQ(r.leftSlider.controlRect.left + r.leftSlider.controlRect.width,
                r.sliderArea.controlRect.left + r.sliderArea.controlRect.width);
    }
  }

  // In the last section both sliders show its two ends: the next-to-last and the last value.
  rowEffect(*o).zoom.values = {10000, 20000, 30000};
  panel().SectionViewMode = 2;
  rebuild();
  // Three values make two sections, 0 and 1. Point 2 is the end of the last section and starts
  // none, so the row stays at section 1 and shows values[1] = 20000 as 200 on the left and
  // values[2] = 30000 as 300 on the right.
  panel().shownPoint = 2;
  panel().updateItemValues();
  EffectItemNumberControl& r = numberRow(L"拡大率");
  EXPECT_EQ(r.sectionIndex, 1);
  EXPECT_DOUBLE_EQ(r.leftSlider.getValue(), 200);
  EXPECT_DOUBLE_EQ(r.rightSlider.getValue(), 300);
  EXPECT_FALSE(r.leftSlider.leftMarked);
  EXPECT_TRUE(r.rightSlider.rightMarked) << "the right one shows the end point";
  // One slider in the last section shows the last value.
  panel().SectionViewMode = 0;
  rebuild();
  panel().shownPoint = 2;
  panel().updateItemValues();
  // A lone slider follows the point and not the start of the section: at point 2 it reads
  // values[2], 300, where the left one of two sliders read 200.
  EXPECT_DOUBLE_EQ(numberRow(L"拡大率").leftSlider.getValue(), 300);
  EXPECT_TRUE(numberRow(L"拡大率").leftSlider.rightMarked);
}

TEST_F(NumberRowUiTest, ADragOfXOverThreeSelectedObjectsIsOneUndoStepAndSkipsObjectsThatDoNotMatch) {
  auto o = placeRows(0);
  auto same1 = placeRows(1), same2 = placeRows(2);
  auto otherMovement = placeRows(3), otherCount = placeRows(4);
  // Each of these two objects differs from the dragged one in a single respect, the movement here
  // and the number of values on the next line, so each condition for copying is tested by itself.
  rowEffect(*otherMovement).x.movement = movement(L"直線移動").movement().get();
  rowEffect(*otherCount).x.values = {0, 0};
  select({o, same1, same2, otherMovement, otherCount});
  focus(o);
  EffectItemNumberControl& r = numberRow(L"X");
  Control::SliderInputControl& slider = r.leftSlider;
  ASSERT_GT(slider.sliderButton.visibleRect.width, 100);
  const size_t before = undoSteps();
  drag(slider, 60);
  // The drag is first rounded to whole units of 0.01 and then cut to a multiple of the coarse
  // step. With 1234 units and a coarse step of 100, the remainder 34 is dropped and 1200 units, or
  // 12.00, are left.
  const int64_t b = std::llround(60.0 * slider.unitsPerPixel);
  const double expected = static_cast<double>(b - b % slider.coarseStep) / 100;
  // An expected value of 0 would equal the starting value, and the checks below would pass even if
  // the drag had done nothing.
  ASSERT_NE(expected, 0);
  EXPECT_DOUBLE_EQ(rowEffect(*o).x.valueAt(0), expected) << "what the slider's rate gives for 60 pixels";
  EXPECT_DOUBLE_EQ(slider.getValue(), expected);
  EXPECT_DOUBLE_EQ(rowEffect(*same1).x.valueAt(0), expected);
  EXPECT_DOUBLE_EQ(rowEffect(*same2).x.valueAt(0), expected);
  EXPECT_DOUBLE_EQ(rowEffect(*otherMovement).x.valueAt(0), 0) << "another movement";
  EXPECT_EQ(rowEffect(*otherCount).x.values, (std::vector<int32_t>{0, 0})) << "another value count";
  // X and Y are grouped, yet a drag moves X alone: the link carries the movement and its flags, as
  // later tests show, but not the values.
  EXPECT_DOUBLE_EQ(rowEffect(*o).y.valueAt(0), 0) << "only the dragged item";
  ASSERT_EQ(undoSteps(), before + 1) << "the whole drag";
  (*undo)->undo();
  for (const auto& s : {o, same1, same2}) EXPECT_DOUBLE_EQ(rowEffect(*s).x.valueAt(0), 0);
}

TEST_F(NumberRowUiTest, TypingAHundredAndEnterStoresItShowsItSavesItAndOneUndoRestoresIt) {
  auto o = placeRows();
  focus(o);
  Control::SliderInputControl& slider = numberRow(L"X").leftSlider;
  const size_t before = undoSteps();
  click(centre(slider.sliderButton));
  // The keys go to whatever has the focus, so typing waits until the box is both visible and
  // focused.
  ASSERT_TRUE(runUntil([&] { return slider.sliderEdit.visible && slider.sliderEdit.focused; }));
  type("100");
  tap(kReturn);
  ASSERT_TRUE(runUntil([&] { return !slider.sliderEdit.visible; }));
  // One pixel beside the centre that was clicked, so that the pointer really moves; it has to be
  // over the bar for the drawing checked below.
  const Platform::Point over = centre(slider.sliderButton);
  moveTo(over.x + 1, over.y);
  EXPECT_DOUBLE_EQ(rowEffect(*o).x.valueAt(0), 100);
  EXPECT_EQ(slider.text, L"100.00");
  EXPECT_EQ(undoSteps(), before + 1) << "the typing and its Enter are one step";

  // The bar under the pointer: the value's marker at 2100 / 4000 of the bar, the text in the middle.
  panel().paint();
  const Window::MouseRect& bar = slider.sliderButton.controlRect;
  // X runs from -2000 to 2000, so 100 lies 2100 above the minimum. On a bar 200 pixels wide the
  // marker would be 105 pixels from the left edge.
  const int32_t markerX = bar.left + static_cast<int32_t>(std::lround(2100.0 * bar.width / 4000));
  EXPECT_EQ(pixel(markerX, bar.top + 1), kSliderCursor);
  // A fifth of the way along stands for -1200. The cursor colour must be missing there, which
  // shows that it marks the value and does not fill the bar up to it.
  EXPECT_NE(pixel(bar.left + bar.width / 5, bar.top + 1), kSliderCursor);
  // The leftmost and rightmost columns holding text, with two rows left out at the top and bottom
  // of the bar. The marker is not mistaken for text: its green is 0x20, far below the 0x90 asked
  // for, and its red is 0xff.
  int32_t first = -1, last = -1;
  for (int32_t x = bar.left; x < bar.left + bar.width; ++x) {
    for (int32_t y = bar.top + 2; y < bar.top + bar.height - 2; ++y) {
      const uint32_t p = pixel(x, y);
      // The text colour (0x40e040) or its antialiased edge over the bar: green well above red and blue.
      if (((p >> 8) & 0xff) > 0x90 && ((p >> 16) & 0xff) < 0x90) {
        if (first < 0) first = x;
        last = x;
      }
    }
  }
  ASSERT_GE(first, 0) << "the value's text is drawn";
  const int32_t width = Resource::TextLayout::getSize(*slider.textFormat->get(), L"100.00");
  EXPECT_NEAR(last - first + 1, width, 3);
  EXPECT_NEAR((first + last) / 2, bar.left + bar.width / 2, 3) << "centred";

  EXPECT_TRUE(hasLine(saveAndRead(), "X=100.00"));
  (*undo)->undo();
  EXPECT_DOUBLE_EQ(rowEffect(*o).x.valueAt(0), 0);
  // Saved a second time to show that the undo reaches the project file as well as the item in
  // memory.
  EXPECT_TRUE(hasLine(saveAndRead(), "X=0.00"));
}

TEST_F(NumberRowUiTest, WheelNotchesStepByTheWheelSettingOrOneUnitWithShiftEachAsOneUndoStep) {
  auto o = placeRows();
  focus(o);
  Control::SliderInputControl& slider = numberRow(L"X").leftSlider;
  const Platform::Point at = centre(slider.sliderButton);
  moveTo(at.x, at.y);
  struct Case {
    float wheelStep;
    bool shift;
    double magnitude;
  };
  // The third row shows that a fractional setting is taken as it is, the fourth that a setting
  // below the item's unit still moves it by one unit: 0.001 acts as 0.01. Shift gives 0.01
  // although the setting is 1.
  for (const Case& c : {Case{1.0f, false, 1.0}, {1.0f, true, 0.01}, {2.5f, false, 2.5}, {0.001f, false, 0.01}}) {
    Control::SliderSettings::shared().sliderWheelStep = c.wheelStep;
    const double start = rowEffect(*o).x.valueAt(0);
    const size_t before = undoSteps();
    // Control is held around all the notches and Shift inside it. Both are released before the
    // value is read, so the next case starts with no key down.
    Input::key(kControl, true);
    if (c.shift) Input::key(kShift, true);
    settle();
    // Buttons 4 and 5 are the two wheel directions in X11. One notch one way and two the other
    // leave a net move of one: at 2.5 the value goes 2.5 away, comes back, and ends 2.5 on the
    // other side. The three notches still make three undo steps.
    for (uint32_t button : {5u, 4u, 4u}) {
      Input::button(button, true);
      Input::button(button, false);
      settle();
    }
    if (c.shift) Input::key(kShift, false);
    Input::key(kControl, false);
    settle();
    EXPECT_NEAR(std::fabs(rowEffect(*o).x.valueAt(0) - start), c.magnitude, 1e-9)
        << c.wheelStep << " shift " << c.shift;
    EXPECT_EQ(undoSteps(), before + 3) << "one step per notch";
  }
}

TEST_F(NumberRowUiTest, AnEmptyTextGivesTheDefaultAndATextThatIsNoNumberChangesNothing) {
  auto o = placeRows();
  rowEffect(*o).zoom.values = {25000};
  focus(o);
  Control::SliderInputControl& slider = numberRow(L"拡大率").leftSlider;
  struct Case {
    bool erase;  // the selected text is erased first, else replaced by the first character
    const char* typed;
    double expected;
    size_t steps;
  };
  for (const Case& c :
       {Case{false, "-", 250, 0}, {false, "..", 250, 0}, {true, "", 100, 1}, {false, "37.5", 37.5, 1}}) {
    const size_t before = undoSteps();
    click(centre(slider.sliderButton));
    ASSERT_TRUE(runUntil([&] { return slider.sliderEdit.visible && slider.sliderEdit.focused; }));
    if (c.erase) tap(kBackSpace);
    type(c.typed);
    tap(kReturn);
    ASSERT_TRUE(runUntil([&] { return !slider.sliderEdit.visible; }));
    EXPECT_DOUBLE_EQ(rowEffect(*o).zoom.valueAt(0), c.expected) << '"' << c.typed << '"';
    EXPECT_EQ(undoSteps(), before + c.steps) << '"' << c.typed << '"';
    // Put back directly, which records no undo step, so the next case again starts at 250. The
    // slider does not learn of such a write by itself, hence the reload on the next line.
    if (c.expected != 250) rowEffect(*o).zoom.values = {25000};
    numberRow(L"拡大率").reloadValue();
    moveTo(5, 5);
  }
  EXPECT_FALSE(Window::ToolTips::isShown()) << "no message for a bad text";
}

TEST_F(NumberRowUiTest, TheMovementMenuOffersTheOptionsOfTheMovementInUse) {
  auto o = placeRows();
  focus(o);
  struct Case {
    const wchar_t* movement;
    const wchar_t* label;
    std::vector<std::wstring> texts;
    int32_t separators;  // one before the flags, the parameters and the group each
  };
  // The movement list comes first; the options of the movement in use follow it.
  const Case cases[] = {
      {L"移動無し", L"拡大率", {}, 0},
      {L"直線移動", L"拡大率", {L"加速", L"減速", L"中間点無視"}, 1},
      {L"補間移動", L"拡大率", {L"加速", L"減速"}, 1},
      {L"瞬間移動", L"拡大率", {}, 0},
      {L"ランダム移動", L"拡大率", {L"設定 : 15"}, 1},
      {L"移動無し", L"X", {L"グループ化 [X,Y]"}, 1},
      {L"直線移動", L"X", {L"加速", L"減速", L"中間点無視", L"グループ化 [X,Y]"}, 2},
  };
  for (const Case& c : cases) {
    // Compared as text through a string view; two wide string literals compared directly would
    // compare addresses.
    Effect::EffectItemNumber& item = c.label == std::wstring_view(L"X") ? rowEffect(*o).x : rowEffect(*o).zoom;
    item.movement = movement(c.movement).movement().get();
    rebuild();
    Window::PopupMenu menu;
    numberRow(c.label).fillMovementMenu(menu);
    const std::vector<Entry> entries = menuEntries(menu);
    const size_t listed = expectMovementList(entries, c.movement);
    std::vector<std::wstring> texts;
    for (size_t i = listed; i < entries.size(); ++i) texts.push_back(entries[i].text);
    EXPECT_EQ(texts, c.texts) << c.movement << " on " << c.label;
    // The menu's own count includes the separators that menuEntries leaves out. For 直線移動 on X that
    // is the listed movements, four options and two separators, one before the flags and one
    // before the group.
    EXPECT_EQ(Platform::getMenuItemCount(menu.menu()), static_cast<int32_t>(listed + c.texts.size()) + c.separators)
        << c.movement << " on " << c.label;
  }
  // The group's check follows its link; the flags' checks follow the item's bits.
  rowEffect(*o).x.flags = Effect::EffectItemNumber::kDeceleration;
  rowEffect(*o).xy.linked = false;
  Window::PopupMenu menu;
  numberRow(L"X").fillMovementMenu(menu);
  const std::vector<Entry> entries = menuEntries(menu);
  std::vector<bool> checks;
  for (size_t i = expectMovementList(entries, L"直線移動"); i < entries.size(); ++i)
    checks.push_back(entries[i].checked);
  // In menu order: acceleration, deceleration, ignoring the mid-points, group. X still has 直線移動
  // from the last case of the loop, so all four are offered; only the deceleration bit is set and
  // the link is off.
  EXPECT_EQ(checks, (std::vector<bool>{false, true, false, false}));
}

TEST_F(NumberRowUiTest, IgnoringMidPointsOnAGroupedItemChangesEveryMemberInOneUndoStep) {
  auto o = placeRows();
  // Two section borders make three sections and four points, which is why X and Y get four values
  // each below.
  o->sectionOffsets = {20, 40};
  RowEffect& e = rowEffect(*o);
  e.x.movement = e.y.movement = movement(L"直線移動").movement().get();
  e.x.values = {100, 200, 300, 400};
  e.y.values = {500, 600, 700, 800};
  focus(o);
  const size_t before = undoSteps();
  Window::PopupMenu menu;
  numberRow(L"X").fillMovementMenu(menu);
  const std::vector<Entry> entries = menuEntries(menu);
  const size_t flags = expectMovementList(entries, L"直線移動");
  // The flags follow the movements in the order acceleration, deceleration, ignoring the
  // mid-points, so the third one is at offset 2. The text is checked before its command is run.
  ASSERT_EQ(entries.at(flags + 2).text, L"中間点無視");
  TestSupport::LogCapture log;
  menu.runCommand(entries[flags + 2].id);
  EXPECT_EQ(log.texts("INFO", "Component::EffectItemNumberControl::updateMovementFlag"),
            (std::vector<std::string>{"toggle move flag [4] layer=0 frame=0"}));
  EXPECT_EQ(e.x.flags, Effect::EffectItemNumber::kIgnoreSections);
  EXPECT_EQ(e.y.flags, Effect::EffectItemNumber::kIgnoreSections) << "the linked member too";
  // The two middle values are dropped and the outer ones kept: 100, 200, 300, 400 becomes 100,
  // 400.
  EXPECT_EQ(e.x.values, (std::vector<int32_t>{100, 400})) << "a start and an end value";
  EXPECT_EQ(e.y.values, (std::vector<int32_t>{500, 800}));
  EXPECT_TRUE(panel().rebuildPending()) << "the panel is built again once the menu's handler returned";
  ASSERT_TRUE(runUntil([&] { return !panel().rebuildPending(); }));
  EXPECT_EQ(numberRow(L"X").valueCount, 2);
  EXPECT_EQ(undoSteps(), before + 1);
  (*undo)->undo();
  EXPECT_EQ(e.x.flags, 0);
  EXPECT_EQ(e.y.values, (std::vector<int32_t>{500, 600, 700, 800}));
}

TEST_F(NumberRowUiTest, ChoosingAMovementSetsItOnTheGroupAndTheSameMovementStillRebuilds) {
  auto o = placeRows();
  // One border gives two sections and three points, so the interpolated movement needs three
  // values, as checked below.
  o->sectionOffsets = {30};
  auto selected = placeRows(1);
  selected->sectionOffsets = {30};
  RowEffect& e = rowEffect(*o);
  select({o, selected});
  focus(o);
  const size_t before = undoSteps();
  TestSupport::LogCapture log;
  {
    // Chosen from the row's movement menu.
    Window::PopupMenu menu;
    numberRow(L"X").fillMovementMenu(menu);
    const std::vector<Entry> entries = menuEntries(menu);
    const auto entry =
        std::find_if(entries.begin(), entries.end(), [](const Entry& x) { return x.text == L"補間移動"; });
    ASSERT_NE(entry, entries.end());
    menu.runCommand(entry->id);
  }
  EXPECT_EQ(log.texts("INFO", "Component::EffectItemNumberControl::updateMovement"),
            (std::vector<std::string>{"set move type [補間移動] layer=0 frame=0"}));
  const Effect::MovementBase* chosen = movement(L"補間移動").movement().get();
  EXPECT_EQ(e.x.movement, chosen);
  EXPECT_EQ(e.y.movement, chosen) << "the group is linked";
  EXPECT_EQ(e.x.values.size(), 3u) << "one value per point";
  EXPECT_EQ(e.x.flags, Effect::EffectItemNumber::kAcceleration | Effect::EffectItemNumber::kDeceleration)
      << "the movement's flags that are on when it is chosen";
  EXPECT_EQ(rowEffect(*selected).x.movement, chosen) << "the selected object's item too";
  EXPECT_EQ(undoSteps(), before + 1);
  // The rebuild caused by the menu has to be over first; otherwise the pending mark checked after
  // the next call could still be the old one.
  ASSERT_TRUE(runUntil([&] { return !panel().rebuildPending(); }));

  numberRow(L"X").updateMovement(o, movement(L"補間移動"));
  EXPECT_TRUE(panel().rebuildPending()) << "the same movement still rebuilds";
  EXPECT_EQ(undoSteps(), before + 1) << "but records nothing";
  ASSERT_TRUE(runUntil([&] { return !panel().rebuildPending(); }));
  (*undo)->undo();
  EXPECT_EQ(e.x.movement, movement(L"移動無し").movement().get());
  // Y of the other selected object is read here, after X was read above, so the undo is checked
  // across both the selection and the group.
  EXPECT_EQ(rowEffect(*selected).y.movement, movement(L"移動無し").movement().get());
}

TEST_F(NumberRowUiTest, APlayPositionShownByFrameIsConvertedBothWays) {
  // Seconds shown as frames at 30 per second.
  struct Frames final : Effect::EffectItemTimeRangeConverter {
    double toDisplayValue(double seconds) override { return seconds * 30; }
    double fromDisplayValue(double frames) override { return frames / 30; }
  } frames;
  auto o = placeRows();
  RowEffect& e = rowEffect(*o);
  e.position.converter = &frames;
  // 200 units of 0.01 are 2 seconds, which the converter turns into 2 * 30 = 60 frames. The
  // slider's value stays in seconds; only its text is converted.
  e.position.values = {200};
  panel().DisplayPositionByFrame = 1;
  focus(o);
  Control::SliderInputControl& slider = numberRow(L"再生位置").leftSlider;
  EXPECT_DOUBLE_EQ(slider.getValue(), 2) << "the row reads seconds";
  EXPECT_EQ(slider.text, L"60") << "whole frames shown";
  click(centre(slider.sliderButton));
  ASSERT_TRUE(runUntil([&] { return slider.sliderEdit.visible && slider.sliderEdit.focused; }));
  type("90");
  tap(kReturn);
  ASSERT_TRUE(runUntil([&] { return !slider.sliderEdit.visible; }));
  // The typed 90 goes back through the converter: 90 / 30 = 3 seconds, not 90.
  EXPECT_DOUBLE_EQ(e.position.valueAt(0), 3) << "90 frames stored as seconds";
  // Without the option the seconds show as they are.
  panel().DisplayPositionByFrame = 0;
  rebuild();
  EXPECT_EQ(numberRow(L"再生位置").leftSlider.text, L"3.00");
}

TEST_F(NumberRowUiTest, TheLabelShowsTheMovementAndItsParametersWithTheIconOfWhatCanBeSet) {
  auto o = placeRows();
  RowEffect& e = rowEffect(*o);
  e.zoom.movement = movement(L"ランダム移動").movement().get();
  e.zoom.movementParams = {2.5};
  focus(o);
  EffectItemNumberControl& zoom = numberRow(L"拡大率");
  EXPECT_EQ(zoom.label.text, L"拡大率");
  EXPECT_EQ(zoom.label.toolTipText, L"ランダム移動 : 2.5");
  EXPECT_EQ(zoom.label.iconToolTip, L"設定値を変更");
  EXPECT_NE(zoom.label.iconBitmap, nullptr);
  EffectItemNumberControl& x = numberRow(L"X");
  EXPECT_EQ(x.label.toolTipText, L"移動無し");
  // 移動無し has no parameters to set, so there is no icon, although the movement menu of X still
  // offers its group.
  EXPECT_EQ(x.label.iconBitmap, nullptr);
  EXPECT_EQ(x.leftSlider.decimals, 2);
  EXPECT_TRUE(x.leftSlider.evaluateExpressions);
  EXPECT_EQ(x.leftSlider.sliderEdit.pattern, Control::SliderInputControl::kExpressionPattern);
  // The edit boxes of a block form one Tab cycle.
  const auto& cycle = panel().effectSettings[1]->editFocusGroup;
  ASSERT_TRUE(cycle);
  // Looked for by address: the cycle holds the edit boxes themselves, and those of two different
  // rows have to be in the same one.
  EXPECT_NE(std::find(cycle->begin(), cycle->end(), &x.leftSlider.sliderEdit), cycle->end());
  EXPECT_NE(std::find(cycle->begin(), cycle->end(), &zoom.leftSlider.sliderEdit), cycle->end());
}

}  // namespace
