#pragma once

// An item of every kind that has a row in the settings panel, appended to an effect's list: the
// row tests' effect and the panel benchmarks' carry it.
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemCheckSection.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemFile.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/EffectItemReference.h"
#include "effect/EffectItemSelect.h"
#include "effect/EffectItemText.h"
#include "tests/effect/EveryItemEffect.h"

namespace SettingTest {

// "X" and "Y" (steps of 0.01, grouped), "拡大率", a play position in seconds, an integer, a layer range, a one-line and
// a multi-line text, then the check, colour, file, choice, scene and reference kinds.
struct EveryRowItems {
  // The mask starts as no figure: the figure names are not installed where these run, and a
  // figure's name is what the project file stores.
  explicit EveryRowItems(Effect::EffectItemList& items) : list(items) { mask.figure = -1; }

  Effect::EffectItemList& list;
  Effect::EffectItemNumber x{list, L"X", 0, -2000, 2000, 0.01};
  Effect::EffectItemNumber y{list, L"Y", 0, -2000, 2000, 0.01};
  Effect::EffectItemNumberGroup xy{list, L"", {&x, &y}};
  Effect::EffectItemNumber zoom{list, L"拡大率", 100, 0, 5000, 0.01};
  Effect::EffectItemTimeRangeNumber position{list, L"再生位置", 0, 0, 3600, 0.01};
  Effect::EffectItemInteger count{list, L"個数", 1, 0, 100};
  Effect::EffectItemLayerRange range{list, L"範囲", 0, 0, 100};
  Effect::EffectItemString title{list, L"名前", L""};
  Effect::EffectItemText text{list, L"テキスト", L""};
  Effect::EffectItemCheckSection sectionCheck{list, L"区間"};
  Effect::EffectItemCheckButton leftButton{list, L"左", false, 0.0f, 0.5f};
  Effect::EffectItemCheckButton rightButton{list, L"右", false, 0.5f, 1.0f};
  Effect::EffectItemColor color{list, L"色", 0xff8000};
  Effect::EffectItemFile file{list, L"ファイル", L"", L"*.*"};
  Effect::EffectItemFolder folder{list, L"フォルダ", L""};
  Effect::EffectItemSelect blend{list, L"合成モード", 0, EffectTest::blendList()};
  Effect::EffectItemSelectButton mode{list, L"モード", 0, EffectTest::blendList(), 0.0f, 1.0f};
  Effect::EffectItemScene sceneItem{list, L"シーン", 0};
  Effect::EffectItemMaskSelect mask{list, L"マスク"};
  Effect::EffectItemMediaFile mediaFile{list, L"参照ファイル"};
};

}  // namespace SettingTest
