#pragma once

// Effects whose items cover the panel's row kinds, placed on objects of the settings panel's
// fixture, with the helpers the row tests share.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "effect/EffectItemButton.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemCheckSection.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemFile.h"
#include "effect/EffectItemReference.h"
#include "effect/EffectItemSelect.h"
#include "effect/ReferenceHost.h"
#include "tests/ui/settings/SettingPanelTestSupport.h"
#include "ui/settings/EffectItemBaseControl.h"

namespace SettingTest {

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

template <class RowsEffect>
class RowsFixture : public SettingPanelFixture {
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
  void selectAll(std::initializer_list<std::shared_ptr<Edit::Object>> list) {
    for (const auto& o : list) scene->selection.add(*scene, o);
  }
  size_t undoSteps() const { return scene->undoGroups.size(); }
  // One undo, with the rebuild of the panel it asks for done at once: rows taken before are gone.
  void undoStep() {
    (*undo)->undo();
    panel().runPendingRebuild();
  }
};

}  // namespace SettingTest
