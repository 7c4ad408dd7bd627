#pragma once

// The settings panel over a registry whose colour-correction slot is an effect with an item of each
// row kind, and the helpers the tests of the rows share: finding a row by its item's label, points
// on its widgets, keys and text typed through XTest, and the project file read back.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "effect/EffectItemReference.h"
#include "tests/ui/settings/EveryRowItems.h"
#include "tests/ui/settings/SettingPanelTestSupport.h"
#include "ui/control/ExpressionEvaluator.h"
#include "ui/control/SliderInputControl.h"

namespace SettingTest {

// The registry slot the row effect takes (a video filter).
inline constexpr const wchar_t* kRowEffect = L"色調補正";

// A filter with an item of every row kind after the test effect's own four ("強さ", "サイズ",
// "固定", "リセット").
class RowEffect : public RegistryTest::TestEffect, public EveryRowItems {
 public:
  RowEffect() : TestEffect(kRowEffect, {3, 1, 1, L"色調整", true}), EveryRowItems(items) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return std::make_shared<RowEffect>(); }
};

// The group control as a layer-range object: its range is the first item.
inline constexpr const wchar_t* kRangeEffect = L"グループ制御";

class RangeEffect : public RegistryTest::TestEffect {
 public:
  explicit RangeEffect(const Header& header) : TestEffect(kRangeEffect, header), header_(header) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return std::make_shared<RangeEffect>(header_); }
  Effect::EffectItemInteger& getLayerRange() override { return range; }

  Effect::EffectItemLayerRange range{items, L"対象レイヤー数", 1, 0, 100};

 private:
  Header header_;
};

class SettingRowFixture : public SettingPanelFixture {
 protected:
  void provideEffects(Effect::BuiltinEffectTable& effects) override {
    RegistryTest::provideBuiltins(effects);
    effects.provide<RowEffect>(kRowEffect);
    const auto& entries = effects.entries();
    for (size_t i = 0; i < entries.size(); ++i) {
      if (std::wstring_view(entries[i].key) != kRangeEffect) continue;
      const RegistryTest::TestEffect::Header header = RegistryTest::builtinHeader(i);
      effects.provide(kRangeEffect, [header] { return std::make_shared<RangeEffect>(header); }, typeid(RangeEffect));
    }
  }
  // The sliders move by the range over their own width.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SettingPanelFixture::SetUp());
    Control::SliderSettings::shared() = Control::SliderSettings{};
    Control::SliderSettings::shared().sliderMoveMode = 2;
  }
  void TearDown() override {
    for (uint32_t key : {kShift, kControl}) Input::key(key, false);
    Control::ExpressionEvaluator::install(nullptr);
    // The panel writes its options back to the user settings when it goes: the defaults, for the
    // tests after this one.
    Control::SliderSettings::shared() = Control::SliderSettings{};
    if (panelHolder) {
      panel().SectionViewMode = 2;
      panel().DisplayPositionByFrame = 0;
    }
    SettingPanelFixture::TearDown();
  }

  // An object of the figure with the row effect after its output, placed. The figure's block is
  // closed, so that the row effect's rows stand in the window.
  std::shared_ptr<Edit::Object> placeRows(int32_t layer = 0) {
    std::shared_ptr<Edit::Object> o = place(layer, {kRowEffect});
    o->effects[0]->hidden = true;
    return o;
  }
  // A group control object over the layers below it, placed.
  std::shared_ptr<Edit::Object> placeRange(int32_t layer) {
    std::shared_ptr<Edit::Object> o = scene->createObject(kRangeEffect, layer, 0, 59);
    scene->relayoutObjects();
    objects.push_back(o);
    return o;
  }
  static RowEffect& rowEffect(const Edit::Object& o) { return dynamic_cast<RowEffect&>(*o.effects.at(2)); }

  // The row of the shown object whose item has the label (not one of the standard output's).
  template <class Row = Component::EffectItemBaseControl>
  Row* row(const wchar_t* label) {
    for (const auto& block : panel().effectSettings) {
      for (const auto& r : block->itemControls) {
        const Effect::EffectItem* item = r->getItem();
        if (item && item->label == label && r->effect->name != std::wstring_view(L"標準描画")) {
          return dynamic_cast<Row*>(r.get());
        }
      }
    }
    return nullptr;
  }
  // The middle of a widget, in window client coordinates.
  static Platform::Point centre(const Window::WindowControl& control) {
    const Window::MouseRect& r = control.visibleRect;
    return {r.left + r.width / 2, r.top + r.height / 2};
  }
  void click(Platform::Point at) {
    moveTo(at.x, at.y);
    Input::button(1, true);
    settle();
    Input::button(1, false);
    settle();
  }
  void tap(uint32_t keysym) {
    Input::key(keysym, true);
    Input::key(keysym, false);
    settle();
  }
  // Types the characters one key each (digits, letters and a few signs).
  void type(const std::string& text) {
    for (char c : text) tap(static_cast<unsigned char>(c));
  }
  // The drag of a slider's bar by dx pixels from its middle, in steps.
  void drag(const Control::SliderInputControl& slider, int32_t dx, int steps = 10) {
    const Platform::Point from = centre(slider.sliderButton);
    moveTo(from.x, from.y);
    Input::button(1, true);
    settle();
    for (int i = 1; i <= steps; ++i) moveTo(from.x + dx * i / steps, from.y);
    Input::button(1, false);
    settle();
  }
  // The saved project file's text.
  std::string saveAndRead() {
    const std::filesystem::path path = folder / "rows.knp2";
    EXPECT_TRUE((*edit)->saveProject(path.wstring(), true));
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Whether the text holds the line (either line end).
  static bool hasLine(const std::string& text, const std::string& line) {
    for (const char* end : {"\n", "\r\n"}) {
      if (text.find("\n" + line + end) != std::string::npos) return true;
    }
    return false;
  }
  void select(const std::shared_ptr<Edit::Object>& o) { scene->selection.add(*scene, o); }
  // The undo steps of the scene's history.
  size_t undoSteps() const { return scene->undoGroups.size() - scene->redoCount; }

  static constexpr uint32_t kShift = 0xffe1, kControl = 0xffe3, kReturn = 0xff0d, kBackSpace = 0xff08;
};

}  // namespace SettingTest
