#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemReference.h"

namespace Effect {

// "時間制御(オブジェクト)": the layers below it, while it is on the timeline, show another moment of
// its span: "位置" (percent of its length) says which, "繰り返し" runs through the span several
// times and "コマ落ち" holds each shown time for several frames (video only). The scene walks call
// the pre-input slots and restore the time after the last covered layer; the effect only maps it.
// Threads: both pre-input slots run on the walk's thread and change only that walk's context.
class TimeControl final : public EffectBase {
 public:
  TimeControl();
  std::shared_ptr<EffectBase> create() const override;
  // The registered prototype runs "位置" linearly from 0 to 100 over the object's length.
  void onRegister(EffectDefine& define) override;
  void preInputVideo(EffectContext& context) override;
  void preInputAudio(EffectContext& context) override;
  EffectItemInteger& getLayerRange() override { return layers; }

  // The time in frames that the context's frame maps to, for the object that is the context's
  // current one (the time control itself).
  double mapTime(const EffectContext& context, int32_t repeat, int32_t drop) const;

  EffectItemNumber position{items, L"位置", 0, 0, 100, 0.001};
  EffectItemInteger repeat{items, L"繰り返し", 1, 1, 100};
  EffectItemInteger frameDrop{items, L"コマ落ち", 1, 1, 100};
  EffectItemLayerRange layers{items, L"対象レイヤー数", 0, 0, 1000};
};

}  // namespace Effect
