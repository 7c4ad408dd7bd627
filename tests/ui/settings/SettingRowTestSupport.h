#pragma once

// The rows of the settings panel under test: effects whose items cover every row kind, the
// fixtures that put them on objects of the panel's fixture, and what the row tests share: clicks,
// keys and text through XTest, the selection, the undo steps and the project file read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "effect/EffectItemButton.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemCheckSection.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemFile.h"
#include "effect/EffectItemReference.h"
#include "effect/EffectItemSelect.h"
#include "effect/ReferenceHost.h"
#include "tests/ui/settings/EveryRowItems.h"
#include "tests/ui/settings/SettingPanelTestSupport.h"
#include "ui/control/ExpressionEvaluator.h"
#include "ui/control/SliderInputControl.h"
#include "ui/settings/EffectItemBaseControl.h"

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

// A filter with every kind of check, button and colour row.
class CheckRowsEffect : public Effect::EffectBase {
 public:
  CheckRowsEffect()
      : Effect::EffectBase(L"行テスト", Effect::EffectKind::Filter, Effect::EffectMedia::Video,
                           Effect::EffectMenuClass::Video) {
    hiddenCheck.hasControl = false;
    sections.values = {false, false, false};
    for (Effect::EffectItem* item : items) item->reportsEvents = true;
  }
  std::shared_ptr<Effect::EffectBase> create() const override { return std::make_shared<CheckRowsEffect>(); }
  bool onItemEvent(Effect::EffectItemEvent& event) override {
    if (event.kind == Effect::ItemEventKind::Changed) changedItems.push_back(event.item);
    return true;
  }

  Effect::EffectItemCheck check{items, L"反転", false};
  Effect::EffectItemCheck hiddenCheck{items, L"隠し", false};
  Effect::EffectItemCheckButton left{items, L"左", false, 0.0f, 1.0f / 3};
  Effect::EffectItemCheckButton middle{items, L"中", true, 1.0f / 3, 2.0f / 3};
  Effect::EffectItemCheckButton right{items, L"右", false, 2.0f / 3, 1.0f};
  Effect::EffectItemCheckSection sections{items, L"区間"};
  Effect::EffectItemButton action{items, L"実行", nullptr, 0.0f, 0.5f};
  Effect::EffectItemButton idle{items, L"空き", nullptr, 0.5f, 1.0f};
  Effect::EffectItemColor color{items, L"色", 0x123456};
  Effect::EffectItemColor optionalColor{items, L"影色", 0xffffff, 16};
  std::vector<Effect::EffectItem*> changedItems;
};

// The choices every list row of ChoiceRowsEffect offers: values 0, 2 and 5.
inline std::shared_ptr<const Effect::EffectItemSelect::SharedList> choiceList() {
  static const auto list = [] {
    auto made = std::make_shared<Effect::EffectItemSelect::SharedList>();
    made->add(0, L"甲");
    made->add(2, L"乙");
    made->add(5, L"丙");
    return made;
  }();
  return list;
}

// A filter with every kind of file, list and scene row. The mask's fit check is shown only while a
// scene is the mask.
class ChoiceRowsEffect : public Effect::EffectBase {
 public:
  ChoiceRowsEffect()
      : Effect::EffectBase(L"選択テスト", Effect::EffectKind::Filter, Effect::EffectMedia::Video,
                           Effect::EffectMenuClass::Video) {
    wave.emptyText = L"現在のシーンの音声";
    mask.fitToObject = &fitScene;
    for (Effect::EffectItem* item : items) item->reportsEvents = true;
  }
  std::shared_ptr<Effect::EffectBase> create() const override { return std::make_shared<ChoiceRowsEffect>(); }
  bool onItemEvent(Effect::EffectItemEvent& event) override {
    if (event.kind == Effect::ItemEventKind::Changed) changedItems.push_back(event.item);
    return true;
  }

  Effect::EffectItemFile file{items, L"ファイル", L"", L"TextFile (*.txt)\0*.txt\0"};
  Effect::EffectItemFile wave{items, L"音声", L"", L"AudioFile (*.wav)\0*.wav\0"};
  Effect::EffectItemFolder folder{items, L"フォルダ", L""};
  Effect::EffectItemMediaFile media{items, L"パターン"};
  Effect::EffectItemComboFile combo{items, 15, L"図形", choiceList(), L"SvgFile (*.svg)\0*.svg\0", 2};
  Effect::EffectItemSelect select{items, L"種類", 2, choiceList()};
  Effect::EffectItemSelectButton selectButton{items, L"方向", 0, choiceList(), 0.0f, 1.0f};
  Effect::EffectItemFontSelect font{items, L"フォント", nullptr};
  Effect::EffectItemMaskSelect mask{items, L"マスク"};
  Effect::EffectItemCheck fitScene{items, L"シーンをオブジェクトに合わせる", false};
  Effect::EffectItemScene scene{items, L"シーン", 0};
  std::vector<Effect::EffectItem*> changedItems;
};

// The project's scenes as the items see them.
class ProjectScenes final : public Effect::ReferenceHost {
 public:
  ProjectScenes() { install(this); }
  ~ProjectScenes() override { install(nullptr); }
  bool hasScene(int32_t id) override { return Edit::EditService::get().findScene(id) != nullptr; }
  std::wstring getSceneName(int32_t id) override { return Edit::EditService::get().getSceneName(id); }
  std::optional<int32_t> findSceneByName(const std::wstring&) override { return std::nullopt; }
  std::optional<Duration> getSceneLastFrame(int32_t) override { return std::nullopt; }
  Duration getSceneLastFrame(const Edit::Scene&) override { return {}; }
  std::optional<Duration> getVideoLength(const std::wstring&) override { return std::nullopt; }
  std::wstring getMediaFileFilter() override { return {}; }
};

// What every row test does in the window: clicks and keys through XTest, the selection and the
// undo steps of the scene's history.
class RowInputFixture : public SettingPanelFixture {
 protected:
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
  void select(std::initializer_list<std::shared_ptr<Edit::Object>> list) {
    for (const auto& o : list) scene->selection.add(*scene, o);
  }
  // The undo steps of the scene's history.
  size_t undoSteps() const { return scene->undoGroups.size() - scene->redoCount; }

  static constexpr uint32_t kShift = 0xffe1, kControl = 0xffe3, kReturn = 0xff0d, kBackSpace = 0xff08;
};

class SettingRowFixture : public RowInputFixture {
 protected:
  void provideEffects(Effect::BuiltinEffectTable& effects) override {
    RegistryTest::provideBuiltins(effects);
    effects.provide<RowEffect>(kRowEffect);
    const auto& entries = effects.entries();
    for (size_t i = 0; i < entries.size(); ++i) {
      if (std::wstring_view(entries[i].key) != kRangeEffect) continue;
      const RegistryTest::TestEffect::Header header = RegistryTest::builtinHeader(i);
      effects.provide(
          kRangeEffect, [header] { return std::make_shared<RangeEffect>(header); }, typeid(RangeEffect));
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
};

template <class RowsEffect>
class RowsFixture : public RowInputFixture {
 protected:
  // An object of the figure with the effect after its output; the first one placed is focused.
  std::shared_ptr<Edit::Object> placeWith(int32_t layer) {
    std::shared_ptr<Edit::Object> o = place(layer, {});
    o->effects.push_back(std::make_shared<RowsEffect>());
    return o;
  }
  RowsEffect& effectOf(const Edit::Object& o) { return dynamic_cast<RowsEffect&>(*o.effects.back()); }
  Component::EffectSetting& block() { return *panel().effectSettings.back(); }
  template <class Row>
  Row& row(const Effect::EffectItem& item) {
    Component::EffectItemBaseControl* found = panel().findItemControl(block(), &item);
    EXPECT_NE(found, nullptr);
    Row* typed = dynamic_cast<Row*>(found);
    if (!typed) throw std::runtime_error("no row of that kind for the item");
    return *typed;
  }
  // One undo, with the rebuild of the panel it asks for done at once: rows taken before are gone.
  void undoStep() {
    (*undo)->undo();
    panel().runPendingRebuild();
  }
};

}  // namespace SettingTest
