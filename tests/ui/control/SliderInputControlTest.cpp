// The slider input's arithmetic (range, text, drag parameters, drags, wheel, steps), its typed
// input with and without an expression engine, and the button with an edit box.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <span>
#include <string>

#include "foundation/Exception.h"
#include "foundation/Text.h"
#include "tests/ui/control/ControlTestSupport.h"
#include "ui/control/ButtonInputControl.h"
#include "ui/control/ExpressionEvaluator.h"
#include "ui/control/SliderInputControl.h"

namespace {

using namespace ControlTest;
using Control::ButtonInputControl;
using Control::ExpressionEvaluator;
using Control::SliderInputControl;
using Control::SliderSettings;
namespace VK = Platform::VirtualKey;

// The slider keeps its value as a whole number of steps, position, and the tests mostly check that
// number. The callbacks of make() count the notices, so that a change can be seen to open once,
// report each new value and close once.
class SliderInputTest : public ControlFixture {
 protected:
  // The settings are one object for the whole process, so every test starts from the defaults
  // whatever ran before it.
  SliderInputTest() { SliderSettings::shared() = SliderSettings{}; }
  ~SliderInputTest() override {
    SliderSettings::shared() = SliderSettings{};
    // The installed function holds this fixture's this pointer. It has to be removed before the
    // fixture is gone, or a later evaluation would write into a dead object.
    ExpressionEvaluator::install(nullptr);
  }
  // A slider from x 10 to x 10 + w at y 10, 20 high, counting its notices.
  std::unique_ptr<SliderInputControl> make(int32_t w = 200) {
    // The slider is given no width; it stretches to the right edge of its parent. Making the
    // parent 10 + w wide and laying it out first is what gives the slider its w pixels.
    source = {0, 0, 10 + w, 240};
    Window::WindowControl::layoutChildren(list);
    auto slider = std::make_unique<SliderInputControl>(list, 10, 10, 20);
    slider->onChange = [this](SliderInputControl&) { ++changes; };
    slider->onBeginChange = [this](SliderInputControl&) { ++begins; };
    slider->onEndChange = [this](SliderInputControl&) { ++ends; };
    return slider;
  }
  // A stand-in script engine that knows a few chunks and counts what it is given.
  void installEvaluator() {
    ExpressionEvaluator::install([this](const std::string& chunk) {
      // Recorded before the lookup, so that chunks which fail are counted too.
      chunks.push_back(chunk);
      static const std::map<std::string, double> known = {{"return 2*3", 6.0},
                                                          {"return 1.5", 1.5},
                                                          {"return 0/0", std::numeric_limits<double>::quiet_NaN()},
                                                          {"return 1/0", std::numeric_limits<double>::infinity()},
                                                          {"return 1.5+1", 2.5}};
      const auto it = known.find(chunk);
      // Stands for a syntax error in the engine. The slider has to catch it and keep its value.
      if (it == known.end()) throw System::makeException("test evaluator", "not an expression.");
      return it->second;
    });
  }

  int changes = 0, begins = 0, ends = 0;
  std::vector<std::string> chunks;
};

// A step of 0.01 gives 100 positions to one unit and two decimals, so 1.5 is kept as position 150
// and the maximum of 100 as 10000.
TEST_F(SliderInputTest, RangeAndTextFollowTheStep) {
  auto s = make();
  s->setRange(0, 0, 100, 0.01);
  EXPECT_EQ(s->scale, 100);
  EXPECT_EQ(s->decimals, 2);
  EXPECT_EQ(s->minPosition, 0);
  EXPECT_EQ(s->maxPosition, 10000);
  s->setValue(1.5);
  EXPECT_EQ(s->text, L"1.50");
  EXPECT_EQ(s->sliderEdit.text, L"1.50") << "copied into the edit";
  EXPECT_DOUBLE_EQ(s->getValue(), 1.5);
  EXPECT_EQ(changes, 0) << "setValue does not notify";
  s->minPosition = -10000;
  // At -3 the whole part is 0, so the sign has to come from the position and not from the
  // quotient. The last value has no positive counterpart in 32 bits, so it cannot be made positive
  // in that type before its digits are split.
  const struct {
    int32_t position;
    const wchar_t* text;
  } cases[] = {{5, L"0.05"},   {12, L"0.12"}, {100, L"1.00"},
               {-3, L"-0.03"}, {0, L"0.00"},  {-2147483647 - 1, L"-21474836.48"}};
  for (const auto& c : cases) {
    s->position = c.position;
    s->updateText();
    EXPECT_EQ(s->text, c.text) << c.position;
  }
  s->zeroText = L"なし";
  s->position = 0;
  s->updateText();
  EXPECT_EQ(s->text, L"") << "the bar shows the zero text";

  // 1e12 * 100 is far beyond 32 bits, so the clamping has to come before the value is turned into
  // a whole number.
  s->setValue(1e12);
  EXPECT_EQ(s->position, 10000) << "clamped into the range";
}

TEST_F(SliderInputTest, DragParametersFromTheMoveSettings) {
  // unitsPerPixel counts positions. coarseStep is its whole part, at most one unit, and fineStep
  // is a tenth of it, both at least 1: 25 gives 25 and 2, while 10000 / 1920 = 5.2 gives 5 and 1.
  // In the last row one unit is 1000 positions, which limits the coarse step to 1000.
  const struct {
    int32_t mode, ratio;
    double maximum, step;
    float unitsPerPixel;
    int32_t coarse, fine;
  } cases[] = {
      {2, 100, 100, 0.01, 50, 50, 5},                  // the range over the 200-pixel control
      {2, 50, 100, 0.01, 25, 25, 2},                   // at half the speed
      {0, 100, 100, 0.01, 100, 100, 10},               // one unit per pixel
      {1, 100, 100, 0.01, 10000.0f / 1920, 5, 1},      // over the screen width
      {2, 100, 0, 1, 0.05f, 1, 1},                     // an empty range: the slowest speed
      {2, 100, 1e6, 0.001, 1000 * 10.0f, 1000, 1000},  // capped at ten units a pixel
  };
  settings->screenWidth = 1920;
  for (const auto& c : cases) {
    // The move settings are in place before the slider is made and its range is set, and each case
    // uses a new slider.
    SliderSettings::shared().sliderMoveMode = c.mode;
    SliderSettings::shared().sliderMoveRatio = c.ratio;
    auto s = make(200);
    s->setRange(0, 0, c.maximum, c.step);
    EXPECT_FLOAT_EQ(s->unitsPerPixel, c.unitsPerPixel) << c.mode << " " << c.ratio << " " << c.maximum;
    EXPECT_EQ(s->coarseStep, c.coarse) << c.mode << " " << c.ratio << " " << c.maximum;
    EXPECT_EQ(s->fineStep, c.fine) << c.mode << " " << c.ratio << " " << c.maximum;
  }
}

TEST_F(SliderInputTest, ADragMovesByWholeCoarseStepsWithOneBeginAndEnd) {
  auto s = make(200);
  s->setRange(0, 0, 1000, 1);
  // Overrides what setRange() worked out, so the sums below do not depend on the move settings.
  s->unitsPerPixel = 1.5f;
  s->coarseStep = 5;
  down(50, 20);
  EXPECT_EQ(begins, 1);
  later();
  move(57, 20);
  EXPECT_EQ(s->position, 10) << "lround(10.5) = 11, less 11 mod 5";
  move(53, 20);
  EXPECT_EQ(s->position, 5) << "lround(4.5) = 5: one coarse step";
  // The drag is measured from the press and not from the last move: 20 * 1.5 = 30 whatever lay
  // between.
  move(50 + 20, 20);
  EXPECT_EQ(s->position, 30);
  EXPECT_TRUE(mouse->dispatchMessage(kWindow, Platform::Message::KeyDown, VK::Right, 0));
  EXPECT_EQ(s->position, 31) << "Right during the drag";
  move(50 + 21, 20);
  // The key press has restarted the drag at 31 with the pointer at 70. One more pixel is
  // lround(1.5) = 2, less than a coarse step of 5, so nothing moves.
  EXPECT_EQ(s->position, 31 + 0) << "the drag goes on from the nudged value";
  up(71, 20);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(begins, 1);
  EXPECT_FALSE(s->sliderEdit.visible) << "a drag does not open the edit";
  // The four are 10, 5, 30 and the key's 31. The last move left the value as it was and sent no
  // notice.
  EXPECT_EQ(changes, 4);

  // Shift: fine steps per pixel; Alt: the value under the pointer.
  later();
  desktop->keysDown = {VK::Shift};
  s->fineStep = 2;
  down(50, 20);
  later();
  move(60, 20);
  // With Shift the speed is not used: 10 pixels times the fine step of 2 gives 20.
  EXPECT_EQ(s->position, 31 + 20);
  up(60, 20);
  later();
  desktop->keysDown = {VK::Menu};
  down(110, 20);
  // Already the press sets the value here, without a move: x 110 is halfway between 10 and 210, so
  // 0..1000 gives 500.
  EXPECT_EQ(s->position, 500) << "the middle of the bar";
  up(110, 20);
  desktop->keysDown = {};
}

TEST_F(SliderInputTest, TheWheelStepsOnlyWithCtrlAndTheButtonsStep) {
  auto s = make(200);
  s->setRange(5, 0, 100, 0.01);
  ASSERT_TRUE(s->buttonBack.visible) << "wide enough for the buttons";
  // Each button takes 10 pixels at its end, which leaves 180 of the 200 for the bar itself.
  EXPECT_EQ(s->sliderButton.controlRect.left, 10 + 10);
  EXPECT_EQ(s->sliderButton.controlRect.width, 200 - 20);
  // Without Ctrl the wheel is refused.
  EXPECT_FALSE(s->sliderButton.acceptsWheel());
  desktop->keysDown = {VK::Control};
  EXPECT_TRUE(s->sliderButton.acceptsWheel());
  // Turning the wheel down raises the value: the start of 5 is position 500, and one unit adds
  // 100.
  wheel(100, 20, -120);
  EXPECT_EQ(s->position, 600) << "one unit of 100 steps down the wheel";
  desktop->keysDown = {VK::Control, VK::Shift};
  wheel(100, 20, 120);
  EXPECT_EQ(s->position, 599) << "Shift: one step";
  desktop->keysDown = {};
  SliderSettings::shared().sliderWheelStep = -0.001f;
  // 100 * 0.001 rounds to 0 steps, which would leave the wheel dead. The size is therefore at
  // least 1, and the sign still follows the setting, so a negative one turns the direction round.
  EXPECT_EQ(s->wheelStep(-120), -1) << "a negative step rounding to 0 keeps its sign";
  // Each turn of the wheel is a change of its own with one begin and one end. Calling wheelStep()
  // alone only computes and adds none.
  EXPECT_EQ(begins, 2);
  EXPECT_EQ(ends, 2);

  s->buttonForward.onClick(s->buttonForward);
  EXPECT_EQ(s->position, 600) << "max(1, lround(100 * 0.001))";
  // Half a unit is 50 positions, so 600 becomes 550. Shift below brings the step down to a single
  // position.
  SliderSettings::shared().sliderButtonStep = 0.5f;
  s->buttonBack.onClick(s->buttonBack);
  EXPECT_EQ(s->position, 550);
  desktop->keysDown = {VK::Shift};
  s->buttonBack.onClick(s->buttonBack);
  EXPECT_EQ(s->position, 549);
  desktop->keysDown = {};

  auto narrow = make(40);
  narrow->setRange(0, 0, 10, 1);
  EXPECT_FALSE(narrow->buttonBack.visible) << "too narrow for the buttons";
  EXPECT_EQ(narrow->sliderButton.controlRect.width, 40);
}

// With minimum and maximum equal there is no span to divide by, so thumbX() must answer 0 without
// computing a ratio.
TEST_F(SliderInputTest, TheThumbOfAnEmptyRangeSitsAtZero) {
  auto s = make(200);
  s->showThumb = true;
  s->setRange(3, 3, 3, 1);
  EXPECT_EQ(s->sliderButton.thumbX(), 0);
  move(20 + 2, 20);
  // The pointer is 2 pixels from x 0 of the bar, close enough for a real thumb, as the 3 pixels
  // further down show. The refusal comes from the empty range.
  EXPECT_FALSE(s->sliderButton.nearThumb) << "no thumb to be near";
  s->setRange(0, 0, 100, 1);
  s->setValue(50);
  const int32_t thumb = s->sliderButton.thumbX();
  // The bar between the two buttons is 180 wide, and 50 of 100 is its middle.
  EXPECT_EQ(thumb, 90);
  move(s->sliderButton.controlRect.left + thumb + 3, 20);
  EXPECT_TRUE(s->sliderButton.nearThumb);
  EXPECT_EQ(mouse->requestedCursor, &Window::WindowMouseService::CursorHand);
}

// A press that is released without a move opens the edit. The press itself has already begun a
// change, which must be closed before typing begins the next one.
TEST_F(SliderInputTest, AClickOpensTheEditAndEnterClosesIt) {
  auto s = make(200);
  s->setRange(0, 0, 100, 1);
  s->setValue(7);
  // The second value arrives while the edit is hidden, so a layout kept from the first text would
  // show the wrong width once it opens.
  s->setValue(42);  // while the edit is closed
  down(100, 20);
  up(100, 20);
  ASSERT_TRUE(s->sliderEdit.visible);
  EXPECT_FALSE(s->sliderButton.visible);
  EXPECT_TRUE(s->sliderEdit.focused);
  EXPECT_EQ(s->sliderEdit.selectEnd, 2) << "the whole text selected";
  EXPECT_EQ(s->sliderEdit.textWidth, s->sliderEdit.textFormat->getTextWidth(L"42")) << "laid out as it opened";
  EXPECT_FALSE(mouse->imeState.associated) << "numbers are typed without the input method";
  EXPECT_EQ(ends, 1) << "the press's change ends as the editing begins";
  s->sliderEdit.onChar(L'4');
  // The first character replaces the selected 42 and is applied at once, without waiting for
  // Enter.
  EXPECT_EQ(s->position, 4);
  EXPECT_EQ(begins, 2);
  s->sliderEdit.onChar(L'x');
  EXPECT_EQ(s->sliderEdit.text, L"4") << "the pattern keeps letters out";
  EXPECT_TRUE(mouse->dispatchMessage(kWindow, Platform::Message::KeyDown, VK::Return, 0));
  EXPECT_FALSE(s->sliderEdit.visible);
  EXPECT_TRUE(s->sliderButton.visible);
  EXPECT_EQ(ends, 2);
  EXPECT_EQ(mouse->focusTarget, nullptr);
}

TEST_F(SliderInputTest, TypedTextWithAndWithoutAnExpressionEngine) {
  struct Case {
    const wchar_t* typed;
    int32_t offset;
    double expected;  // NaN: unchanged
  };
  // NaN cannot be an expected result here, as the slider refuses it, so it is free to mark the
  // rows where the value must stay. It compares unequal to itself, hence the test with isnan()
  // below.
  const double unchanged = std::numeric_limits<double>::quiet_NaN();
  // A comma is read as a decimal point. The offset counts steps, so 2*3 with 100 is 6 + 100 * 0.01
  // = 7. An empty text gives the default of 0.25. A result that is not finite leaves the value
  // alone, as does an error thrown by the engine.
  const Case withEngine[] = {
      {L"2*3", 0, 6},         {L"1.5", 0, 1.5},       {L"1,5", 0, 1.5}, {L"1,5+1", 0, 2.5},
      {L"0/0", 0, unchanged}, {L"1/0", 0, unchanged}, {L"2*3", 100, 7}, {L"abc", 0, unchanged},
      {L"", 0, 0.25},         {L"(", 0, unchanged},   {L"4x", 0, 4},
  };
  // Without an engine the leading number is used, so 2*3 gives 2. 1e999 does not fit into a double
  // and changes nothing.
  const Case withoutEngine[] = {
      {L"1.5", 0, 1.5},       {L"2*3", 0, 2}, {L"1,5", 0, 1.5},
      {L"abc", 0, unchanged}, {L"", 0, 0.25}, {L"1e999", 0, unchanged},
  };
  for (bool engine : {true, false}) {
    if (engine)
      installEvaluator();
    else
      ExpressionEvaluator::install(nullptr);
    for (const Case& c : engine ? std::span<const Case>(withEngine) : std::span<const Case>(withoutEngine)) {
      auto s = make();
      s->evaluateExpressions = true;
      // The first argument is also the default value, which an empty text falls back to.
      // setValue() then moves away from it, so falling back and staying at 9 can be told apart.
      s->setRange(0.25, -1000, 1000, 0.01);
      s->setValue(9);
      changes = 0;
      s->applyText(c.typed, c.offset);
      const std::string name = (engine ? "engine: " : "none: ") + System::toNarrow(c.typed);
      if (std::isnan(c.expected)) {
        EXPECT_DOUBLE_EQ(s->getValue(), 9) << name;
        EXPECT_EQ(changes, 0) << name;
      } else {
        EXPECT_DOUBLE_EQ(s->getValue(), c.expected) << name;
      }
      // This holds for rejected text too: applyText() opens the change before it knows whether the
      // text is usable.
      EXPECT_TRUE(s->changing) << name << ": the change lasts until the editing ends";
    }
  }
  // The eight are all the rows of the engine's table but abc, 4x and the empty text. Plain numbers
  // go through the engine as well, and the rows without an engine add nothing.
  EXPECT_EQ(chunks.size(), 8u) << "every text with an operator went to the engine, and only those";
  for (const std::string& chunk : chunks) EXPECT_EQ(chunk.find_first_of("abcx,"), std::string::npos) << chunk;

  // evaluate() itself throws when nothing is installed; it is applyText() that manages without an
  // engine.
  EXPECT_THROW(
      {
        ExpressionEvaluator::install(nullptr);
        ExpressionEvaluator::evaluate("return 1");
      },
      std::runtime_error);
}

TEST_F(SliderInputTest, TheLargestValueWithAnOffsetDoesNotOverflow) {
  auto s = make();
  // The range covers every 32-bit value, so adding an offset at either end would overflow in that
  // type. The sum has to be made in a wider type and clamped afterwards.
  s->setRange(0, -2147483648.0, 2147483647.0, 1);
  s->applyText(L"2147483647", 1);
  EXPECT_EQ(s->position, 2147483647);
  s->applyText(L"-99999999999", -1);
  EXPECT_EQ(s->position, -2147483647 - 1);
  s->applyText(L"5", 0);
  // The edit's text is set by hand, because the wheel over the edit starts from what is typed
  // there and not from the stored position.
  s->sliderEdit.text = L"5";
  s->sliderEdit.onWheel(5, 5, -120);
  EXPECT_EQ(s->position, 6) << "the edit's wheel applies its text plus one step";
  EXPECT_EQ(s->sliderEdit.text, L"6");
}

TEST_F(SliderInputTest, ConversionFunctionsSeeTheFlagOfARightMarkedSlider) {
  auto s = make();
  std::vector<bool> flags;
  // Set before setRange(), which already calls the conversion with the flag.
  s->rightMarked = true;
  s->setConversion(
      [&](double v, bool flag) {
        // Only the forward conversion records its flag, so getValue() further down adds nothing to
        // the list.
        flags.push_back(flag);
        return v * 10;
      },
      [](double v, bool) { return v / 10; }, 1);
  s->setRange(1, 0, 10, 0.1);
  EXPECT_EQ(s->maxPosition, 100);
  EXPECT_EQ(s->position, 10);
  // Position 10 goes back through the second function, so the two have to be inverse to each other
  // or a value would change on being read.
  EXPECT_DOUBLE_EQ(s->getValue(), 1);
  // The default and the minimum are converted with false and the maximum with true. The value
  // itself also gets true, because the slider is right marked.
  EXPECT_EQ(flags, (std::vector<bool>{false, false, true, true})) << "default, minimum, maximum, then setValue's own";
}

// ---- the button with an edit box ----

class ButtonInputTest : public ControlFixture {
 protected:
  // onChange stores the text as it is at the moment of the notice, so seen shows every state in
  // between and not just the last one.
  std::unique_ptr<ButtonInputControl> make() {
    auto b = std::make_unique<ButtonInputControl>(list, 10, 100);
    b->onChange = [this](ButtonInputControl& c) { seen.push_back(c.text); };
    b->onBeginChange = [this](ButtonInputControl&) { ++begins; };
    b->onEndChange = [this](ButtonInputControl&) { ++ends; };
    return b;
  }
  std::vector<std::wstring> seen;
  int begins = 0, ends = 0;
};

TEST_F(ButtonInputTest, InputTakesTheFirstGroupOfAWholeMatch) {
  auto b = make();
  const std::wstring pattern = L"\\s*([0-9]+)\\s*";
  // The control holds the address and no copy, so the string has to stay alive while the control
  // may still match against it.
  b->pattern = &pattern;
  b->defaultText = L"0";
  // The whole input has to match: the spaces around 12 are part of the pattern but outside its
  // group, while 12a has a rest that nothing matches and falls back to the default.
  const struct {
    const wchar_t* input;
    const wchar_t* text;
  } cases[] = {{L" 12 ", L"12"}, {L"12a", L"0"}, {L"", L"0"}};
  for (const auto& c : cases) {
    EXPECT_TRUE(b->inputText(c.input, true, false));
    EXPECT_EQ(b->text, c.text) << c.input;
    EXPECT_EQ(b->edit.text, c.text);
  }
  const std::wstring noGroup = L"[a-z]+";
  b->pattern = &noGroup;
  b->inputText(L"abc", false, true);
  // The text does match, so the default is not used, but there is no group to take a result from.
  EXPECT_EQ(b->text, L"") << "no group: empty";
  // Only the last call passed true as its third argument. The calls in the loop changed the text
  // without a notice.
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(ButtonInputTest, TypingAppliesMatchesOnlyAndAnEmptyEditTakesTheDefault) {
  auto b = make();
  // The star lets an empty text match, and that is what makes the two notices after the backspace
  // possible.
  const std::wstring pattern = L"([0-9]*)";
  b->pattern = &pattern;
  b->defaultText = L"5";
  b->text = L"1";
  b->setEditing(true);
  ASSERT_TRUE(b->edit.focused);
  EXPECT_TRUE(mouse->imeState.associated) << "the default input method";
  b->edit.onChar(L'x');
  // The change begins with the first key even though its character is turned down, and it stays
  // open until Escape: there is one begin and one end for the whole editing.
  EXPECT_EQ(begins, 1);
  EXPECT_TRUE(seen.empty()) << "x matches only in part: rejected";
  EXPECT_EQ(b->text, L"1");
  b->edit.onChar(8);
  // The edit stays empty although the default was applied a moment before, so the user can go on
  // typing without having to delete it.
  EXPECT_EQ(b->edit.text, L"");
  EXPECT_EQ(seen, (std::vector<std::wstring>{L"5", L""})) << "the default, then the empty text, which matches";
  b->edit.onChar(L'4');
  EXPECT_EQ(b->text, L"4");
  EXPECT_TRUE(mouse->dispatchMessage(kWindow, Platform::Message::KeyDown, VK::Escape, 0));
  EXPECT_FALSE(b->edit.visible);
  EXPECT_TRUE(b->button.visible);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(begins, 1);
}

// The pattern pointer keeps its initial value here, so the control must check it before matching.
TEST_F(ButtonInputTest, WithoutAPatternAnyTextIsTaken) {
  auto b = make();
  down(50, 20);
  up(50, 20);
  ASSERT_TRUE(b->edit.visible) << "a click on the button opens the edit";
  EXPECT_TRUE(b->edit.focused);
  b->edit.onChar(L'z');
  EXPECT_EQ(b->text, L"z");
  EXPECT_EQ(seen, (std::vector<std::wstring>{L"z"}));
  // Stands for the user clicking elsewhere. The editing has to close by the same path as Escape,
  // with a single end notice and the typed text kept.
  mouse->releaseFocus(nullptr);
  EXPECT_FALSE(b->edit.visible) << "losing the focus ends the editing";
  EXPECT_EQ(ends, 1);
}

}  // namespace
