// The slider input and the button with an edit box in the real main window on an X server, driven
// by XTest: drags (also endless), arrow keys during a drag, the wheel, the edit box with a typed
// expression, the repeating step buttons, and the button input's click, typing and Escape.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/ui/control/TestClientSupport.h"
#include "tests/ui/window/PopupTestSupport.h"
#include "ui/control/ButtonInputControl.h"
#include "ui/control/ExpressionEvaluator.h"
#include "ui/control/SliderInputControl.h"
#include "ui/control/TextControl.h"

namespace {

namespace Input = Platform::SyntheticInput;
using Control::SliderInputControl;
using Control::SliderSettings;

// The same RGB value that SetUp writes to the style as "00c0ff"; the two must change together or
// the border check looks for the wrong colour.
constexpr uint32_t kBorderFocus = 0x00c0ff;
// X keysyms as Input::key takes them. Letters and digits need no constant, because their keysyms
// equal their character codes.
constexpr uint32_t kControl = 0xffe3, kRight = 0xff53, kReturn = 0xff0d, kEscape = 0xff1b, kMultiply = 0xffaa;

// Takes the wheel wherever nothing above it does.
class WheelCatcher : public Window::WindowControlRenderTarget {
 public:
  explicit WheelCatcher(Window::WindowControlList& list) : WindowControlRenderTarget(list, 0, 0, 0, 0) {
    wantsWheel = true;
  }
  void paint() override {}
  void onWheel(int32_t, int32_t, int32_t) override { ++wheels; }
  int wheels = 0;
};

// A slider of 300 x 20 at (20, 60) and a button input of 120 x 24 at (20, 120).
class InputClient : public ControlTest::TestClient {
 public:
  // Members are built in declaration order, so box must stay declared before slider and row before
  // button, since each is passed to the control placed in it.
  InputClient()
      : TestClient(L"Inputs", "Window.test.inputs", Window::WindowKind::Docked),
        catcher(list),
        box(list, 20, 60, 300, 20),
        slider(box, 0, 0, 20),
        row(list, 20, 120, 120, 24),
        button(row, 0, 0) {
    slider.onChange = [this](SliderInputControl& s) { values.push_back(s.position); };
    slider.onBeginChange = [this](SliderInputControl&) { ++begins; };
    slider.onEndChange = [this](SliderInputControl&) { ++ends; };
    button.onChange = [this](Control::ButtonInputControl& b) { texts.push_back(b.text); };
  }
  WheelCatcher catcher;
  Control::LayoutControl box;
  SliderInputControl slider;
  Control::LayoutControl row;
  Control::ButtonInputControl button;
  std::vector<int32_t> values;
  std::vector<std::wstring> texts;
  int begins = 0, ends = 0;
};

class SliderUiTest : public PopupTest::PopupFixture {
 protected:
  void SetUp() override {
    // A fatal failure inside the base SetUp leaves only that function; the wrapper stops this one
    // as well, before it uses a window that may not exist.
    ASSERT_NO_FATAL_FAILURE(PopupFixture::SetUp());
    ASSERT_TRUE(Input::available());
    (*settings)->styleConf.getOrAddValue("Color", "BorderFocus").text = "00c0ff";
    (*settings)->userSettings().removeSection("Window.test.inputs");
    // The slider settings are shared by the whole process, so they go back to defaults here and
    // again in TearDown, and one test's mode or step does not reach the next.
    SliderSettings::shared() = SliderSettings{};
    SliderSettings::shared().sliderMoveMode = 2;
    client = std::make_unique<InputClient>();
    (*service)->updateLayout();
    slider().setRange(0, 0, 1000, 1);
    client->paint();
  }
  void TearDown() override {
    // The client was created after the base fixture's set-up, so it goes before the base tears
    // down.
    client.reset();
    SliderSettings::shared() = SliderSettings{};
    Control::ExpressionEvaluator::install(nullptr);
    PopupFixture::TearDown();
  }
  SliderInputControl& slider() { return client->slider; }
  Platform::Point screen(int32_t x, int32_t y) const { return Platform::clientToScreen(window, {x, y}); }
  void pointer(int32_t x, int32_t y) {
    const Platform::Point p = screen(x, y);
    Input::movePointer(p.x, p.y);
  }
  // Waits for a number of polls instead of a condition: the counter makes the predicate true on
  // its eleventh call.
  void settle() {
    runUntil([n = 0]() mutable { return ++n > 10; });
  }
  // Starts at the first step and not at x0, so the caller must already have put the pointer there.
  // From 100 to 200 in 20 steps it visits 105, 110 and so on; multiplying before dividing makes
  // the last step land exactly on x1.
  void glide(int32_t x0, int32_t y, int32_t x1, int steps) {
    for (int i = 1; i <= steps; ++i) {
      pointer(x0 + (x1 - x0) * i / steps, y);
      settle();
    }
  }
  // Presses the keys in order and releases them in reverse, so a modifier given first stays down
  // around the others.
  void press(std::initializer_list<uint32_t> keys) {
    for (uint32_t k : keys) Input::key(k, true);
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) Input::key(*it, false);
    settle();
  }
  bool shows(int32_t x, int32_t y, uint32_t rgb) {
    const Platform::Point p = screen(x, y);
    return screenShows(p.x, p.y, rgb);
  }

  std::unique_ptr<InputClient> client;
};

TEST_F(SliderUiTest, AHundredPixelDragMovesByUnitsPerPixelWithOneBeginAndEnd) {
  SliderInputControl& s = slider();
  ASSERT_TRUE(s.buttonBack.visible);
  // The slider button is 20 narrower than the control, yet the units per pixel below come from the
  // full 300.
  ASSERT_EQ(s.sliderButton.controlRect.width, 280);
  EXPECT_FLOAT_EQ(s.unitsPerPixel, 1000.0f / 300) << "the range over the whole control's width";
  pointer(100, 70);
  Input::button(1, true);
  glide(100, 70, 200, 20);
  Input::button(1, false);
  settle();
  ASSERT_FALSE(client->values.empty());
  // 100 pixels at 1000 / 300 units each give 333.33, rounded to 333. Dividing by the button's 280
  // would give 357.
  EXPECT_EQ(s.position, std::lround(100 * s.unitsPerPixel));
  EXPECT_EQ(client->begins, 1);
  EXPECT_EQ(client->ends, 1);
  EXPECT_FALSE(s.sliderEdit.visible) << "a drag opens no edit";
}

TEST_F(SliderUiTest, TheEndlessDragPutsThePointerBackWhileTheValueGrows) {
  SliderInputControl& s = slider();
  s.endlessDrag = true;
  pointer(100, 70);
  const Platform::Point start = Platform::getCursorPos();
  Input::button(1, true);
  settle();
  // Each move starts from where the pointer is now, because the slider may have put it back in the
  // meantime; fixed targets would not add up to a longer drag.
  for (int i = 0; i < 10; ++i) {
    const Platform::Point now = Platform::getCursorPos();
    Input::movePointer(now.x + 10, now.y);
    settle();
  }
  EXPECT_TRUE(runUntil([&] { return Platform::getCursorPos() == start; })) << "the pointer stays where it was pressed";
  EXPECT_GT(s.position, 100) << "while the value grows";
  // Right during the drag nudges the value by one.
  const int32_t before = s.position;
  press({kRight});
  EXPECT_TRUE(runUntil([&] { return s.position == before + 1; }));
  Input::button(1, false);
  settle();
  // The key nudge happened within the drag, so one end covers both.
  EXPECT_EQ(client->ends, 1);
}

TEST_F(SliderUiTest, CtrlWheelStepsAndAPlainWheelGoesToTheContainer) {
  SliderInputControl& s = slider();
  s.setValue(500);
  pointer(150, 70);
  settle();
  // Button 5 is the wheel turned down in X, and one press with its release is one notch.
  Input::button(5, true);
  Input::button(5, false);
  // Waiting for the catcher first proves that the notch was delivered before the slider is checked
  // for not having moved.
  EXPECT_TRUE(runUntil([&] { return client->catcher.wheels == 1; })) << "no Ctrl: not the slider's";
  EXPECT_EQ(s.position, 500);
  // The wheel stays with its last target for a double-click time.
  const auto start = std::chrono::steady_clock::now();
  // Without this pause the Ctrl notch below could still go to the catcher.
  runUntil([&] { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(700); });
  Input::key(kControl, true);
  settle();
  Input::button(5, true);
  Input::button(5, false);
  EXPECT_TRUE(runUntil([&] { return s.position == 501; })) << "one wheel step of 1.0";
  // The X server keeps a synthetic key down until it is released, so a held Ctrl would leak into
  // later input.
  Input::key(kControl, false);
  settle();
}

TEST_F(SliderUiTest, AClickOpensTheEditWhereATypedExpressionIsEvaluated) {
  SliderInputControl& s = slider();
  // Accepts one exact chunk and throws on others, so a result of 6 also proves that the slider put
  // "return " before the typed text.
  Control::ExpressionEvaluator::install([](const std::string& chunk) {
    if (chunk != "return 2*3") throw std::runtime_error("not an expression");
    return 6.0;
  });
  s.evaluateExpressions = true;
  s.sliderEdit.pattern = SliderInputControl::kExpressionPattern;
  pointer(150, 70);
  // Press and release without a move between them make a click, which opens the edit; the drag
  // test expects the opposite.
  Input::button(1, true);
  Input::button(1, false);
  ASSERT_TRUE(runUntil([&] { return s.sliderEdit.visible && s.sliderEdit.focused; }));
  EXPECT_TRUE(shows(31, 70, kBorderFocus)) << "the edit's border";
  EXPECT_FALSE(Platform::isImeEnabled(window)) << "numbers are typed without the input method";
  press({'2'});
  press({kMultiply});
  press({'3'});
  ASSERT_TRUE(runUntil([&] { return s.sliderEdit.text == L"2*3"; }));
  press({kReturn});
  EXPECT_TRUE(runUntil([&] { return !s.sliderEdit.visible; }));
  EXPECT_EQ(s.position, 6);
  EXPECT_TRUE(s.sliderButton.visible);
}

TEST_F(SliderUiTest, HeldStepButtonsRepeat) {
  SliderInputControl& s = slider();
  (*settings)->keyRepeatDelay = 200;
  (*settings)->keyRepeatInterval = 40;
  SliderSettings::shared().sliderButtonStep = 1;
  s.setValue(100);
  // The control spans x 20 to 320, so 315 lies 5 pixels inside its right edge, on the step button
  // that raises the value.
  pointer(20 + 305 - 10, 70);
  Input::button(1, true);
  const auto start = std::chrono::steady_clock::now();
  // With a delay of 200 ms and an interval of 40 ms, 600 ms leave room for about ten repeats. The
  // check below asks for the first click and two repeats, which leaves slack for a slow machine.
  ASSERT_TRUE(runUntil([&] { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(600); }));
  Input::button(1, false);
  settle();
  EXPECT_GE(s.position, 103) << "the first click and repeats after the delay";
  // The whole hold counts as one change, however many steps it made.
  EXPECT_EQ(client->begins, 1);
  EXPECT_EQ(client->ends, 1);
}

TEST_F(SliderUiTest, TheButtonInputOpensOnAClickTakesTypingAndEscapeCloses) {
  Control::ButtonInputControl& b = client->button;
  // Assigning the text directly does not call onChange, so "ab" is absent from the recorded texts
  // at the end.
  b.text = L"ab";
  b.paint();
  // The middle of the row: 20 + 120 / 2 and 120 + 24 / 2.
  pointer(80, 132);
  Input::button(1, true);
  Input::button(1, false);
  ASSERT_TRUE(runUntil([&] { return b.edit.visible && b.edit.focused; }));
  EXPECT_FALSE(b.button.visible);
  press({'x'});
  press({'y'});
  EXPECT_TRUE(runUntil([&] { return b.text == L"xy"; }));
  press({kEscape});
  EXPECT_TRUE(runUntil([&] { return !b.edit.visible; }));
  EXPECT_TRUE(b.button.visible);
  // The first key replaced "ab" instead of extending it, both keys were reported as typed, and
  // closing with Escape reported nothing more.
  EXPECT_EQ(client->texts, (std::vector<std::wstring>{L"x", L"xy"}));
}

}  // namespace
