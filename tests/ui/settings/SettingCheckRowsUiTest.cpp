// The check, check-section, check-button, button and colour rows of the settings panel, docked in
// a real window under Xvfb: what they show, what a click or typing writes into the focus object and
// the other selected objects, and how many undo steps a gesture makes.
#include <gtest/gtest.h>

#include "foundation/ColorText.h"
#include "project/EditService.h"
#include "tests/ui/settings/SettingRowTestSupport.h"
#include "ui/settings/EffectItemButtonControl.h"
#include "ui/settings/EffectItemCheckButtonControl.h"
#include "ui/settings/EffectItemCheckControl.h"
#include "ui/settings/EffectItemCheckSectionControl.h"
#include "ui/settings/EffectItemColorControl.h"
#include "ui/window/WindowMouseService.h"

namespace {

using namespace SettingTest;
using Component::EffectItemColorControl;

// Each test starts with one object that has the focus and whose effect supplies one item for each
// kind of row under test. Tests that need copies place further objects and select them together
// with this one; the expectations then compare what reached the shown effect with what reached the
// others.
class CheckRowsUiTest : public RowsFixture<CheckRowsEffect> {
 protected:
  void SetUp() override {
    RowsFixture::SetUp();
    o = placeWith(0);
    focus(o);
    // A fatal failure here makes gtest skip the test body, so no test looks up rows while the
    // panel shows some other object.
    ASSERT_EQ(panel().targetObject, o);
  }
  // The effect is fetched from the object on every call, so expectations after an undo or a
  // rebuild do not lean on a reference taken earlier.
  CheckRowsEffect& shown() { return effectOf(*o); }
  // The none flag wins over the components, so a colour that is none compares as "none" whatever
  // red, green and blue still hold. Otherwise the result is six lowercase hex digits, such as
  // "ff8000" for 255, 128, 0.
  std::string colorOf(const Effect::EffectItemColor& c) {
    return c.none ? "none" : System::toColorHexText(c.red, c.green, c.blue);
  }

  std::shared_ptr<Edit::Object> o;
};

TEST_F(CheckRowsUiTest, ChecksWithoutAShownFlagGetNoRowAndCheckButtonsShareOneLine) {
  EXPECT_EQ(panel().findItemControl(block(), &shown().hiddenCheck), nullptr);
  auto& left = row<Component::EffectItemCheckButtonControl>(shown().left);
  auto& middle = row<Component::EffectItemCheckButtonControl>(shown().middle);
  auto& right = row<Component::EffectItemCheckButtonControl>(shown().right);
  EXPECT_EQ(middle.controlRect.top, left.controlRect.top);
  EXPECT_EQ(right.controlRect.top, left.controlRect.top);
  const auto& sectionRow = row<Component::EffectItemCheckSectionControl>(shown().sections);
  EXPECT_GE(sectionRow.controlRect.top, left.controlRect.top + left.controlRect.height) << "the next line";
  // The middle button starts exactly where the left one ends, and the right one ends at the edge
  // of the full-width section row, so the three fill the line without gaps at those places.
  EXPECT_EQ(middle.controlRect.left, left.controlRect.left + left.controlRect.width);
  EXPECT_EQ(right.controlRect.left + right.controlRect.width,
            sectionRow.controlRect.left + sectionRow.controlRect.width);
  // Only the button that starts the line keeps the left margin.
  EXPECT_EQ(left.button.controlRect.left, left.controlRect.left + left.marginWidth);
  EXPECT_EQ(middle.button.controlRect.left, middle.controlRect.left);
  EXPECT_EQ(right.button.controlRect.left, right.controlRect.left);
  EXPECT_FALSE(left.button.checked);
  EXPECT_TRUE(middle.button.checked);
  EXPECT_EQ(middle.button.text, L"中");
}

TEST_F(CheckRowsUiTest, AClickedCheckSetsTheSameStateOnEverySelectedObjectInOneStep) {
  auto a = placeWith(1), b = placeWith(2);
  // This object starts out on while the other two are off. Were each object toggled by itself, the
  // click would switch this one off; writing the shown object's new state leaves it on. It also
  // lets the undo prove that each object gets back its own former value.
  effectOf(*a).check.value = true;
  select({o, a, b});
  auto& check = row<Component::EffectItemCheckControl>(shown().check);
  EXPECT_EQ(check.label.text, L"反転");
  const size_t steps = undoSteps();
  // A press on the label, not the box: the row's action clicks the box.
  click(centre(check.label));
  EXPECT_TRUE(shown().check.value);
  EXPECT_TRUE(check.checkBox.checked);
  EXPECT_TRUE(effectOf(*a).check.value) << "set, not toggled";
  EXPECT_TRUE(effectOf(*b).check.value);
  EXPECT_EQ(shown().changedItems, std::vector<Effect::EffectItem*>{&shown().check});
  EXPECT_TRUE(effectOf(*a).changedItems.empty()) << "the copies are not notified";
  EXPECT_EQ(undoSteps(), steps + 1);
  undoStep();
  EXPECT_FALSE(shown().check.value);
  EXPECT_TRUE(effectOf(*a).check.value);
  EXPECT_FALSE(effectOf(*b).check.value);
  // The box itself toggles too, and a check button writes the same way.
  auto& again = row<Component::EffectItemCheckControl>(shown().check);
  EXPECT_FALSE(again.checkBox.checked);
  click(centre(again.checkBox));
  EXPECT_TRUE(shown().check.value);
  auto& middle = row<Component::EffectItemCheckButtonControl>(shown().middle);
  click(centre(middle.button));
  // The middle button starts checked, so this click covers the direction from on to off, again on
  // the other selected object too.
  EXPECT_FALSE(shown().middle.value);
  EXPECT_FALSE(effectOf(*a).middle.value);
  EXPECT_FALSE(middle.button.checked);
}

TEST_F(CheckRowsUiTest, ASectionCheckShowsAndTogglesTheLastBitBeyondTheListAndCopiesNothing) {
  auto a = placeWith(1);
  select({o, a});
  auto& sections = row<Component::EffectItemCheckSectionControl>(shown().sections);
  // The list is written straight into the item without a rebuild; updateSection() in the loop has
  // to pick up both these values and the new shown point.
  shown().sections.values = {false, true, false};
  struct Case {
    int32_t shownPoint, bit;
    bool checked;
  };
  // The bit is the smaller of the shown point and the last index. With three values, point 1 gives
  // bit 1, which is on, while point 4 is cut to bit 2, which is off.
  for (const Case& c : {Case{0, 0, false}, {1, 1, true}, {4, 2, false}, {2, 2, false}}) {
    panel().shownPoint = c.shownPoint;
    sections.updateSection();
    EXPECT_EQ(sections.bitIndex, c.bit) << c.shownPoint;
    EXPECT_EQ(sections.checkBox.checked, c.checked) << c.shownPoint;
  }
  // The shown point has to be set before updateSection(), which derives bitIndex from it. Point 4
  // again lands on bit 2, so the click turns {false, true, false} into {false, true, true}.
  panel().shownPoint = 4;
  sections.updateSection();
  const size_t steps = undoSteps();
  click(centre(sections.label));
  EXPECT_EQ(shown().sections.values, (std::vector<bool>{false, true, true}));
  EXPECT_TRUE(sections.checkBox.checked);
  EXPECT_EQ(effectOf(*a).sections.values, (std::vector<bool>{false, false, false})) << "not copied";
  EXPECT_EQ(shown().changedItems, std::vector<Effect::EffectItem*>{&shown().sections});
  EXPECT_EQ(undoSteps(), steps + 1);
}

TEST_F(CheckRowsUiTest, ASectionCheckWithoutABitStaysOffAfterAClickAndStoresNothing) {
  // With an empty list there is no last index to cut to, and the row marks that with a bitIndex of
  // -1.
  shown().sections.values.clear();
  panel().requestRebuild();
  panel().runPendingRebuild();
  auto& sections = row<Component::EffectItemCheckSectionControl>(shown().sections);
  EXPECT_EQ(sections.bitIndex, -1);
  EXPECT_FALSE(sections.checkBox.checked);
  const size_t steps = undoSteps();
  click(centre(sections.checkBox));
  EXPECT_FALSE(sections.checkBox.checked) << "the box shows what is stored";
  EXPECT_TRUE(shown().sections.values.empty());
  EXPECT_EQ(shown().changedItems, std::vector<Effect::EffectItem*>{&shown().sections}) << "still notified";
  EXPECT_EQ(undoSteps(), steps) << "a record without a change makes no step";
  // The list shrinking under a row that counted more bits writes nothing past its end either.
  shown().sections.values = {true, true};
  panel().requestRebuild();
  panel().runPendingRebuild();
  auto& rebuilt = row<Component::EffectItemCheckSectionControl>(shown().sections);
  panel().shownPoint = 1;
  rebuilt.updateSection();
  // The order matters: the row has settled on bit 1 of two values, and the list shrinks to one
  // value with no updateSection() after it. The handler therefore runs with an index equal to the
  // list's size and must leave the list as it is.
  shown().sections.values = {true};
  // The handler is called directly, so no mouse handling comes between the shrinking of the list
  // and the write.
  rebuilt.checkBox.onClick(rebuilt.checkBox);
  EXPECT_EQ(shown().sections.values, std::vector<bool>{true});
  EXPECT_FALSE(rebuilt.checkBox.checked);
}

TEST_F(CheckRowsUiTest, AButtonRunsItsActionWithItsRowAndOneWithoutAnActionDoesNothing) {
  // The rows are rebuilt with the action set, as an effect sets it before the panel shows it.
  std::vector<Component::EffectItemBaseControl*> calls;
  shown().action.onClick = [&](Component::EffectItemBaseControl& control) { calls.push_back(&control); };
  panel().requestRebuild();
  panel().runPendingRebuild();
  auto& action = row<Component::EffectItemButtonControl>(shown().action);
  auto& idle = row<Component::EffectItemButtonControl>(shown().idle);
  EXPECT_EQ(idle.controlRect.top, action.controlRect.top);
  EXPECT_EQ(action.button.text, L"実行");
  click(centre(action.button));
  // The callback receives the row control, not the button inside it, and runs once for the click.
  EXPECT_EQ(calls, std::vector<Component::EffectItemBaseControl*>{&action});
  // The edit counter is compared as well as the undo steps, because an edit that changes nothing
  // could leave the step count alone and still move the counter.
  const uint64_t edits = Edit::EditService::editCounter();
  const size_t steps = undoSteps();
  click(centre(idle.button));
  EXPECT_EQ(Edit::EditService::editCounter(), edits) << "no scope";
  EXPECT_EQ(undoSteps(), steps);
  // The row outside the button takes no press.
  EXPECT_FALSE(static_cast<bool>(action.rowAction));
}

TEST(ColorRowTextTest, TypedTextsAreReadPairByPairFromTheirLeadingHexDigits) {
  struct Case {
    const wchar_t* text;
    std::optional<EffectItemColorControl::Rgb> rgb;
  };
  using Rgb = EffectItemColorControl::Rgb;
  // Each pair is read up to its first character that is not a hex digit, so "1g" is 1 and "1g2h3k"
  // is 1, 2, 3. A pair without a leading digit, as in "gg0000" or "00gg00", or a missing third
  // pair, as in "ff80", rejects the whole text. Spaces around the six digits do not shift the
  // pairs.
  for (const Case& c : {Case{L"ff8000", Rgb{255, 128, 0}},
                        {L"FF8000", Rgb{255, 128, 0}},
                        {L"1g2h3k", Rgb{1, 2, 3}},
                        {L"gg0000", std::nullopt},
                        {L"00gg00", std::nullopt},
                        {L"", std::nullopt},
                        {L"ff80", std::nullopt},
                        {L" 0a0b0c ", Rgb{10, 11, 12}}}) {
    // The wide text is narrowed character by character for the failure message, which is enough
    // for these ASCII cases.
    EXPECT_EQ(EffectItemColorControl::parseTypedColor(c.text), c.rgb) << std::string(c.text, c.text + wcslen(c.text));
  }
}

TEST(ColorRowTextTest, TheSwatchOutlineContrastsWithinItsLimits) {
  struct Case {
    float r, g, b, grey;
  };
  // The outline lies 0.66 away from the fill, held between 0.2 and 0.8. White gives 1 - 0.66 =
  // 0.34 and 0.1 gives 0.76, while 0.2 would reach 0.86 and stops at 0.8. The middle grey 0.5
  // counts as light: it would fall to -0.16 and stops at 0.2.
  for (const Case& c : {Case{1, 1, 1, 0.34f},
                        {0, 0, 0, 0.66f},
                        {0.5f, 0.5f, 0.5f, 0.2f},
                        {0.1f, 0.1f, 0.1f, 0.76f},
                        {0.2f, 0.2f, 0.2f, 0.8f}}) {
    EXPECT_NEAR(EffectItemColorControl::outlineGrey(c.r, c.g, c.b), c.grey, 1e-5) << c.r << "," << c.g << "," << c.b;
  }
}

TEST_F(CheckRowsUiTest, TypedColourTextsSetWhatParsesAndLeaveTheRestAlone) {
  auto& color = row<EffectItemColorControl>(shown().color);
  auto& optional = row<EffectItemColorControl>(shown().optionalColor);
  EXPECT_EQ(color.hexBox.text, L"123456");
  // The decimal text is the same colour by component: 0x12 is 18, 0x34 is 52 and 0x56 is 86.
  EXPECT_EQ(color.decimalText.text, L"18,52,86");
  EXPECT_EQ(optional.hexBox.placeholderText, L"未指定");
  EXPECT_TRUE(color.hexBox.placeholderText.empty());
  // The swatch: the colour inside a contrasting outline (0.8, the limit, over this dark blue).
  const Window::MouseRect& swatch = color.swatch.visibleRect;
  EXPECT_EQ(pixel(swatch.left + swatch.width / 2, swatch.top + swatch.height / 2), 0x123456u);
  // The leftmost column of the swatch belongs to the outline: 0.8 of 255 is 204, or 0xcc in each
  // component.
  EXPECT_EQ(pixel(swatch.left, swatch.top + swatch.height / 2), 0xccccccu);
  struct Case {
    EffectItemColorControl* row;
    const Effect::EffectItemColor* item;
    const wchar_t* text;
    const char* stored;
  };
  // The cases build on one another, so their order matters: "gg0000" leaves the ff8000 stored by
  // the case before it. An empty text is ignored by the plain colour but sets the optional one to
  // none, and a valid text ends that state again.
  for (const Case& c : {Case{&color, &shown().color, L"ff8000", "ff8000"},
                        {&color, &shown().color, L"gg0000", "ff8000"},
                        {&color, &shown().color, L"1g2h3k", "010203"},
                        {&color, &shown().color, L"", "010203"},
                        {&optional, &shown().optionalColor, L"", "none"},
                        {&optional, &shown().optionalColor, L"00ff00", "00ff00"}}) {
    c.row->beginTyping();
    c.row->inputColorText(c.text);
    c.row->endTyping();
    EXPECT_EQ(colorOf(*c.item), c.stored) << std::string(c.text, c.text + wcslen(c.text));
  }
  // The case before left 00ff00 in this row, so the empty boxes below result from this call.
  optional.inputColorText(L"");
  EXPECT_TRUE(optional.hexBox.text.empty());
  EXPECT_TRUE(optional.decimalText.text.empty());
  EXPECT_TRUE(shown().changedItems.empty()) << "typing does not notify";
}

TEST_F(CheckRowsUiTest, SixKeystrokesIntoTheHexBoxAreOneUndoStepOnEverySelectedObject) {
  auto a = placeWith(1), b = placeWith(2);
  select({o, a, b});
  auto& color = row<EffectItemColorControl>(shown().color);
  const size_t steps = undoSteps();
  click(centre(color.hexBox));
  // The keys typed next go to whatever has the focus, so the test stops here if the click did not
  // open the edit.
  ASSERT_TRUE(color.hexBox.edit.focused) << "the box turned into an edit";
  // The typed text replaces the old 123456 instead of being added to it. At the sixth character
  // the pairs are 00, ff and "0z", and the last one reads as 0.
  type("00ff0z");
  EXPECT_EQ(color.hexBox.edit.text, L"00ff0z");
  EXPECT_EQ(colorOf(shown().color), "00ff00") << "'z' is taken as a character but ends no hex pair";
  tap(kBackSpace);
  EXPECT_EQ(colorOf(shown().color), "00ff00") << "five characters are no colour";
  type("a");
  EXPECT_EQ(colorOf(shown().color), "00ff0a");
  // The other selected objects follow while typing is still going on, before Return ends it.
  EXPECT_EQ(colorOf(effectOf(*a).color), "00ff0a");
  tap(kReturn);
  EXPECT_FALSE(color.typing);
  EXPECT_EQ(color.hexBox.text, L"00ff0a");
  // Two different colours were stored on the way, 00ff00 and 00ff0a, yet the whole typing session
  // counts as one step, and its undo goes back to the colour from before the first key.
  EXPECT_EQ(undoSteps(), steps + 1);
  undoStep();
  for (const auto& s : {o, a, b}) EXPECT_EQ(colorOf(effectOf(*s).color), "123456");
}

TEST_F(CheckRowsUiTest, APresetColourIsOneStepOnEverySelectedObject) {
  auto a = placeWith(1), b = placeWith(2);
  select({o, a, b});
  auto& color = row<EffectItemColorControl>(shown().optionalColor);
  // Only the shown object is set to none, and before the steps are counted. The preset has to
  // clear that flag, and the undo has to bring back none here but ffffff on the other object.
  shown().optionalColor.none = true;
  const size_t steps = undoSteps();
  // Components are floats: 0.5 becomes 0x80, as 127.5 rounds up, and 1.5 is limited to ff.
  color.applyPresetColor({1.0f, 0.5f, 1.5f, 1.0f});
  for (const auto& s : {o, a, b}) EXPECT_EQ(colorOf(effectOf(*s).optionalColor), "ff80ff");
  // Unlike typing, a preset notifies the shown effect of the changed item.
  EXPECT_EQ(shown().changedItems, std::vector<Effect::EffectItem*>{&shown().optionalColor});
  EXPECT_EQ(undoSteps(), steps + 1);
  undoStep();
  EXPECT_EQ(colorOf(shown().optionalColor), "none");
  EXPECT_EQ(colorOf(effectOf(*a).optionalColor), "ffffff");
}

TEST_F(CheckRowsUiTest, TheEyedropperPicksThePixelOfAClickElsewhere) {
  auto a = placeWith(1);
  select({o, a});
  auto& color = row<EffectItemColorControl>(shown().color);
  click(centre(color.eyedropper));
  ASSERT_TRUE(color.pickMode);
  EXPECT_EQ(color.decimalText.text, L"マウスクリックで色を取得");
  EXPECT_EQ(colorOf(shown().color), "123456") << "a colour that cannot be none stays";
  // The label of the check row lies on the block's own background.
  const Window::MouseRect& spot = row<Component::EffectItemCheckControl>(shown().check).label.visibleRect;
  // The spot is 4 pixels in from the label's right edge; the comparison with kGrouping below
  // confirms that it shows plain background and not a glyph.
  const int32_t x = spot.left + spot.width - 4, y = spot.top + spot.height / 2;
  const uint32_t rgb = pixel(x, y);
  EXPECT_EQ(rgb, kGrouping);
  // Counted after the pick has started, so the single step expected below is the one made by the
  // picking click.
  const size_t steps = undoSteps();
  // Outside pick mode a press on this label would toggle the check, as the row's action does, so
  // the unchanged check below shows that the pick used up the click.
  click({x, y});
  EXPECT_FALSE(color.pickMode);
  // Six hex digits and the terminating zero need seven characters.
  char expected[8];
  std::snprintf(expected, sizeof expected, "%06x", rgb);
  EXPECT_EQ(colorOf(shown().color), expected);
  EXPECT_EQ(colorOf(effectOf(*a).color), expected);
  EXPECT_FALSE(shown().check.value) << "the picking click goes nowhere else";
  EXPECT_EQ(color.decimalText.text, L"48,32,48");
  EXPECT_EQ(undoSteps(), steps + 1);
}

TEST_F(CheckRowsUiTest, StartingAPickMakesAnOptionalColourNoneAndAClickOnTheRowKeepsItSo) {
  auto a = placeWith(1);
  select({o, a});
  auto& color = row<EffectItemColorControl>(shown().optionalColor);
  // Counted before the pick starts, because for an optional colour the start itself is the edit:
  // it stores none and makes the one step.
  const size_t steps = undoSteps();
  click(centre(color.eyedropper));
  EXPECT_EQ(colorOf(shown().optionalColor), "none");
  EXPECT_EQ(colorOf(effectOf(*a).optionalColor), "ffffff") << "only the shown object";
  EXPECT_TRUE(shown().changedItems.empty());
  EXPECT_EQ(undoSteps(), steps + 1);
  // A click on the colour's own row ends the pick without reading a pixel. The prompt disappears,
  // the colour stays none, and the step count is still the one reached when the pick started.
  click(centre(color.decimalText));
  EXPECT_FALSE(color.pickMode);
  EXPECT_EQ(colorOf(shown().optionalColor), "none");
  EXPECT_TRUE(color.decimalText.text.empty());
  EXPECT_EQ(undoSteps(), steps + 1);
}

}  // namespace
