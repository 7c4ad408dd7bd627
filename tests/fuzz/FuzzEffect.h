#pragma once

// The effects of the fuzz targets' media objects: an input with a number and a text, and its
// output, of one class.
#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemText.h"

namespace FuzzSupport {

class FuzzEffect : public Effect::EffectBase {
 public:
  FuzzEffect(const wchar_t* name, Effect::EffectKind kind)
      : EffectBase(name, kind, Effect::EffectMedia::Video, Effect::EffectMenuClass::Video) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return std::make_shared<FuzzEffect>(name, kind); }

  Effect::EffectItemNumber x{items, L"X", 0, -10000, 10000, 0.1};
  Effect::EffectItemString text{items, L"テキスト", L""};
};

}  // namespace FuzzSupport
