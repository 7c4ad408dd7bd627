// The integer and layer-range rows of the settings panel under Xvfb: drags and typed values driven
// by XTest, their undo steps, the relayout of a layer range, and how each reads a typed expression.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/Singleton.h"
#include "script/ScriptService.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/settings/SettingRowTestSupport.h"
#include "ui/control/ExpressionEvaluator.h"
#include "ui/settings/EffectItemIntegerControl.h"

namespace {

using namespace SettingTest;
using Component::EffectItemIntegerControl;
using Component::EffectItemLayerRangeControl;

constexpr uint32_t kMultiply = 0xffaa;

class IntegerRowUiTest : public SettingRowFixture {
 protected:
  // Opens the row's edit box with a click, types the keys and ends with Enter.
  void typeInto(Control::SliderInputControl& slider, std::initializer_list<uint32_t> keys) {
    click(centre(slider.sliderButton));
    ASSERT_TRUE(runUntil([&] { return slider.sliderEdit.visible && slider.sliderEdit.focused; }));
    for (uint32_t k : keys) tap(k);
    tap(kReturn);
    ASSERT_TRUE(runUntil([&] { return !slider.sliderEdit.visible; }));
    moveTo(5, 5);
  }
  // The pixels a drag needs to move the slider by n steps from where it is.
  static int32_t pixelsFor(const Control::SliderInputControl& slider, int32_t n) {
    return static_cast<int32_t>(std::lround(n / slider.unitsPerPixel));
  }
};

TEST_F(IntegerRowUiTest, ADragOfAnIntegerIsOneUndoStepAndLeavesTheOtherSelectedObjects) {
  auto o = placeRows(0);
  auto other = placeRows(1);
  select({o, other});
  focus(o);
  auto* r = row<EffectItemIntegerControl>(L"個数");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->label.text, L"個数");
  EXPECT_EQ(r->label.alignment, 1) << "centred";
  EXPECT_EQ(r->slider.getValue(), 1);
  const size_t before = undoSteps();
  const int32_t dx = pixelsFor(r->slider, 6);
  drag(r->slider, dx);
  const int32_t expected = 1 + static_cast<int32_t>(std::llround(dx * r->slider.unitsPerPixel));
  ASSERT_GT(expected, 1);
  EXPECT_EQ(rowEffect(*o).count.value, expected);
  EXPECT_EQ(rowEffect(*other).count.value, 1) << "not carried to the selection";
  ASSERT_EQ(undoSteps(), before + 1);
  (*undo)->undo();
  EXPECT_EQ(rowEffect(*o).count.value, 1);
}

TEST_F(IntegerRowUiTest, TypedArithmeticIsEvaluatedByTheIntegerRowAndReadAsANumberByTheLayerRange) {
  auto o = placeRows(0);
  auto range = placeRange(1);
  struct Case {
    bool engine;
    const wchar_t* label;
    int32_t expected;
  };
  for (const Case& c :
       {Case{false, L"個数", 2}, {true, L"個数", 6}, {true, L"対象レイヤー数", 2}, {false, L"対象レイヤー数", 2}}) {
    if (c.engine) {
      // A stand-in for the script engine: "return a*b".
      Control::ExpressionEvaluator::install([](const std::string& chunk) {
        double a = 0, b = 0;
        if (std::sscanf(chunk.c_str(), "return %lf*%lf", &a, &b) != 2) throw std::runtime_error("no expression");
        return a * b;
      });
    } else {
      Control::ExpressionEvaluator::install(nullptr);
    }
    const bool isRange = c.label == std::wstring_view(L"対象レイヤー数");
    focus(isRange ? range : o);
    Effect::EffectItemInteger& item =
        isRange ? dynamic_cast<RangeEffect&>(*range->effects[0]).range : rowEffect(*o).count;
    item.value = 9;
    auto* r = row<EffectItemIntegerControl>(c.label);
    ASSERT_NE(r, nullptr);
    r->reloadValue();
    ASSERT_NO_FATAL_FAILURE(typeInto(r->slider, {'2', kMultiply, '3'}));
    EXPECT_EQ(item.value, c.expected) << "engine " << c.engine << " on " << c.label;
  }
}

// The script host's own evaluation, as the program installs it. Every half-typed text goes to the
// engine; none of them is logged, and of the texts the editing ends with only an expression that
// does not evaluate is, with one warning.
TEST_F(IntegerRowUiTest, TypingAnExpressionLogsNothingUntilTheEditEndsWithAnInvalidOne) {
  System::Singleton<Plugin::ScriptService> scripts;
  Control::ExpressionEvaluator::install(
      [](const std::string& chunk) { return Plugin::ScriptService::get().evaluateCalcChunk(chunk); });
  // The engine's library is loaded (and that logged) at the first evaluation.
  ASSERT_EQ(Plugin::ScriptService::get().evaluateCalcChunk("return 1"), 1);
  auto o = placeRows(0);
  focus(o);
  Effect::EffectItemInteger& item = rowEffect(*o).count;
  struct Case {
    std::vector<uint32_t> keys;  // typed after the ones that make "2*3"
    int32_t value;               // when the editing has ended
    const char* warning;         // the one line, or none
  };
  const Case cases[] = {
      {{}, 6, nullptr},
      {{kMultiply}, 2, "expression not evaluated: 2*3* (loadstring failed)"},
      {{kMultiply, kBackSpace}, 6, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.keys.size() << " keys after 2*3");
    item.value = 9;
    auto* r = row<EffectItemIntegerControl>(L"個数");
    ASSERT_NE(r, nullptr);
    r->reloadValue();
    TestSupport::LogCapture log;
    click(centre(r->slider.sliderButton));
    ASSERT_TRUE(runUntil([&] { return r->slider.sliderEdit.visible && r->slider.sliderEdit.focused; }));
    for (uint32_t k : {uint32_t{'2'}, kMultiply, uint32_t{'3'}}) tap(k);
    ASSERT_TRUE(runUntil([&] { return r->slider.sliderEdit.text == L"2*3"; }));
    EXPECT_EQ(item.value, 6) << "evaluated as typed";
    for (uint32_t k : c.keys) tap(k);
    runUntil([n = 0]() mutable { return ++n > 10; });
    EXPECT_EQ(log.lines().size(), 0u) << "while typing: " << (log.lines().empty() ? "" : log.last().text);
    tap(kReturn);
    ASSERT_TRUE(runUntil([&] { return !r->slider.sliderEdit.visible; }));
    moveTo(5, 5);
    EXPECT_EQ(item.value, c.value);
    EXPECT_EQ(log.count("ERROR"), 0u);
    if (c.warning) {
      EXPECT_EQ(log.texts("WARN", "Control::SliderInputControl"), std::vector<std::string>{c.warning});
    } else {
      EXPECT_EQ(log.count("WARN"), 0u);
    }
  }
}

TEST_F(IntegerRowUiTest, TheLayerRangeShowsDashesForZeroAndADragIsOneStepThatLaysTheSceneOut) {
  auto o = placeRange(0);
  focus(o);
  auto& item = dynamic_cast<RangeEffect&>(*o->effects[0]).range;
  auto* r = row<EffectItemLayerRangeControl>(L"対象レイヤー数");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->slider.zeroText, L"---");
  EXPECT_FALSE(r->slider.evaluateExpressions);
  EXPECT_EQ(r->slider.sliderEdit.inputPattern, nullptr) << "any character may be typed";
  EXPECT_EQ(r->slider.getValue(), 1);
  ASSERT_EQ(scene->layers.at(0)->ranges.size(), 1u);
  EXPECT_EQ(scene->layers[0]->ranges[0].layerCount, 1);

  const size_t before = undoSteps();
  const int32_t dx = pixelsFor(r->slider, 4);
  drag(r->slider, dx);
  const int32_t expected = 1 + static_cast<int32_t>(std::llround(dx * r->slider.unitsPerPixel));
  ASSERT_GT(expected, 1);
  EXPECT_EQ(item.value, expected);
  ASSERT_EQ(scene->layers[0]->ranges.size(), 1u);
  EXPECT_EQ(scene->layers[0]->ranges[0].layerCount, expected) << "the scene was laid out with the new range";
  ASSERT_EQ(undoSteps(), before + 1);
  (*undo)->undo();
  EXPECT_EQ(item.value, 1) << "the object's layer range is restored";

  // 0 shows the dashes in place of the number.
  item.value = 0;
  ASSERT_TRUE(runUntil([&] { return !panel().rebuildPending(); }));
  r = row<EffectItemLayerRangeControl>(L"対象レイヤー数");
  ASSERT_NE(r, nullptr);
  r->reloadValue();
  EXPECT_EQ(r->slider.position, 0);
  EXPECT_TRUE(r->slider.text.empty()) << "the number gives way to the dashes";
}

}  // namespace
