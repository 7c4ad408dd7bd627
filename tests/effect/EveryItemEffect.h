/*
 * Supplies a filter effect whose members cover the item kinds, for tests that walk a whole
 * section. The members are constructed in declaration order and each is given the base class's
 * item list, so rearranging them can change the order in which items are met. Fresh instances come
 * from create(), and all of them share one choice list.
 */
#pragma once

// An effect with one item of every kind that an effect section stores or skips.
#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemButton.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemCheckSection.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemData.h"
#include "effect/EffectItemFile.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/EffectItemSelect.h"
#include "effect/EffectItemText.h"

namespace EffectTest {

inline std::shared_ptr<const Effect::EffectItemSelect::SharedList> blendList() {
  // Built on first use, which the language makes safe between threads, and kept until the program
  // ends. Both select items below receive this same list, not copies.
  static const auto list = [] {
    auto l = std::make_shared<Effect::EffectItemSelect::SharedList>();
    l->add(0, L"通常");
    l->add(1, L"加算");
    l->add(2, L"減算");
    return l;
  }();
  return list;
}

// One item of every kind that a section stores.
class EveryItemEffect : public Effect::EffectBase {
 public:
  EveryItemEffect()
      : EffectBase(L"全項目", Effect::EffectKind::Filter, Effect::EffectMedia::Video, Effect::EffectMenuClass::Video) {}
  // Gives a new effect with the defaults below; values set on this instance are not carried over.
  std::shared_ptr<Effect::EffectBase> create() const override { return std::make_shared<EveryItemEffect>(); }

  Effect::EffectItemInteger count{items, L"個数", 3, 0, 100};
  Effect::EffectItemInteger hiddenNumber{items, L"内部", 0, 0, 10, 200};
  Effect::EffectItemCheck check{items, L"反転", false};
  Effect::EffectItemCheckButton checkButton{items, L"左", false, 0, 0.5f};
  Effect::EffectItemCheckSection sections{items, L"区間"};
  Effect::EffectItemText text{items, L"テキスト", L""};
  Effect::EffectItemString string{items, L"名前", L""};
  Effect::EffectItemFile file{items, L"ファイル", L"", nullptr};
  Effect::EffectItemFolder folder{items, L"フォルダ", L""};
  Effect::EffectItemColor color{items, L"色", 0xffffff};
  Effect::EffectItemColor optionalColor{items, L"影の色", 0x000000, 16};
  Effect::EffectItemSelect blend{items, L"合成", 0, blendList()};
  Effect::EffectItemSelectButton align{items, L"配置", 0, blendList(), 0, 1};
  Effect::EffectItemNumber x{items, L"X", 0, -10000, 10000, 0.1};
  Effect::EffectItemNumber y{items, L"Y", 0, -10000, 10000, 0.1};
  // Declared after x and y, because it takes their addresses and they should already be
  // constructed when it receives them.
  Effect::EffectItemNumberGroup position{items, L"位置", {&x, &y}};
  Effect::EffectItemData data{items, L"データ", 4, nullptr};
  Effect::EffectItemButton button{items, L"初期化", nullptr, 0, 1};
  Effect::EffectItemGroupLabel heading{items, L"詳細"};
  Effect::EffectItemInteger unlabelled{items, L"", 9, 0, 10};
};

}  // namespace EffectTest
