#include "effects/objects/ObjectEffects.h"

#include "effect/BuiltinEffectTable.h"
#include "effect/EffectNames.h"
#include "effects/objects/AudioLoad.h"
#include "effects/objects/AudioOutput.h"
#include "effects/objects/BasicOutput.h"
#include "effects/objects/ImageLoad.h"
#include "effects/objects/MotionBlurFilter.h"
#include "effects/objects/MovieLoad.h"
#include "effects/objects/ParticleOutput.h"
#include "effects/objects/SimpleOutput.h"
#include "effects/objects/TimeControl.h"

namespace Effect {

void provideObjectEffects() {
  provideBuiltinEffect<MovieLoad>(L"動画ファイル");
  provideBuiltinEffect<ImageLoad>(L"画像ファイル");
  provideBuiltinEffect<AudioLoad>(L"音声ファイル");
  provideBuiltinEffect<AudioBufferLoad>(L"オーディオバッファ");
  provideBuiltinEffect<VideoOutput>(L"標準描画");
  provideBuiltinEffect<MovieOutput>(L"映像再生");
  provideBuiltinEffect<AudioOutput>(L"音声再生");
  provideBuiltinEffect<SimpleOutput>(EffectName::SimpleOutput);
  provideBuiltinEffect<ParticleOutput>(L"パーティクル出力");
  provideBuiltinEffect<TempBufferOutput>(L"仮想バッファ出力");
  provideBuiltinEffect<TimeControl>(EffectName::TimeControl);
  // A filter, but it draws through the outputs' drawing engine above the filters.
  provideBuiltinEffect<MotionBlurFilter>(L"モーションブラー");
}

bool isBasicOutput(const EffectBase& effect) { return dynamic_cast<const BasicOutput*>(&effect) != nullptr; }

}  // namespace Effect
