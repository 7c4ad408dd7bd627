/*
 * Registers the object-level effects, among them media inputs, outputs, controls and camera
 * settings, under the names they are provided by, and answers whether a given effect is a basic
 * output. Each registration ties one class to one name, so a new effect needs its header included
 * above and a line in provideObjectEffects().
 */
#include "effects/objects/ObjectEffects.h"

#include "effect/BuiltinEffectTable.h"
#include "effect/EffectNames.h"
#include "effects/objects/AudioLoad.h"
#include "effects/objects/AudioOutput.h"
#include "effects/objects/BasicOutput.h"
#include "effects/objects/CameraControl.h"
#include "effects/objects/CameraLights.h"
#include "effects/objects/FigureLoad.h"
#include "effects/objects/FilterObject.h"
#include "effects/objects/GroupControl.h"
#include "effects/objects/ImageLoad.h"
#include "effects/objects/ModelLoad.h"
#include "effects/objects/MotionBlurFilter.h"
#include "effects/objects/MovieLoad.h"
#include "effects/objects/ObjectComposite.h"
#include "effects/objects/ParticleOutput.h"
#include "effects/objects/SceneChange.h"
#include "effects/objects/SceneLoad.h"
#include "effects/objects/SimpleOutput.h"
#include "effects/objects/TempDraw.h"
#include "effects/objects/TimeControl.h"
#include "effects/objects/WaveImageInput.h"

namespace Effect {

void provideObjectEffects() {
  // This literal also stands in MovieLoad's constructor, so a rename has to change both places.
  provideBuiltinEffect<MovieLoad>(L"動画ファイル");
  provideBuiltinEffect<ImageLoad>(L"画像ファイル");
  provideBuiltinEffect<AudioLoad>(L"音声ファイル");
  provideBuiltinEffect<AudioBufferLoad>(L"オーディオバッファ");
  provideBuiltinEffect<ModelLoad>(L"モデルファイル");
  provideBuiltinEffect<FigureLoad>(L"図形");
  provideBuiltinEffect<SceneLoad>(L"シーン");
  provideBuiltinEffect<FrameLoad>(L"フレームバッファ");
  // The class shares ObjectComposite.h with the composite, and its constructor repeats this
  // literal.
  provideBuiltinEffect<BeforeObjectLoad>(L"直前オブジェクト");
  provideBuiltinEffect<WaveImageInput>(L"音声波形表示");
  provideBuiltinEffect<VideoOutput>(EffectName::VideoOutput);
  provideBuiltinEffect<MovieOutput>(EffectName::MovieOutput);
  provideBuiltinEffect<AudioOutput>(L"音声再生");
  provideBuiltinEffect<SimpleOutput>(EffectName::SimpleOutput);
  provideBuiltinEffect<ParticleOutput>(L"パーティクル出力");
  provideBuiltinEffect<TempBufferOutput>(L"仮想バッファ出力");
  provideBuiltinEffect<GroupControl>(EffectName::GroupControl);
  provideBuiltinEffect<GroupAudioControl>(EffectName::GroupAudioControl);
  provideBuiltinEffect<CameraControl>(EffectName::CameraControl);
  provideBuiltinEffect<TimeControl>(EffectName::TimeControl);
  // The constructor passes the same EffectName constant to EffectBase, so here the two names
  // cannot drift apart.
  provideBuiltinEffect<ObjectComposite>(EffectName::ObjectComposite);
  provideBuiltinEffect<PartEffect>(EffectName::PartFilter);
  provideBuiltinEffect<FilterObject>(L"フィルタオブジェクト");
  provideBuiltinEffect<SceneChange>(L"シーンチェンジ");
  provideBuiltinEffect<TempDraw>(L"オフスクリーン描画");
  provideBuiltinEffect<CameraLight>(L"並行光源(カメラ制御)");
  provideBuiltinEffect<CameraLightAmbient>(L"環境光(カメラ制御)");
  provideBuiltinEffect<CameraLightBloom>(L"ライトブルーム(カメラ制御)");
  provideBuiltinEffect<MaterialSetting>(L"材質設定(カメラ制御)");
  provideBuiltinEffect<CameraOption>(L"カメラ制御オプション");
  // A filter, but it draws through the outputs' drawing engine above the filters.
  provideBuiltinEffect<MotionBlurFilter>(L"モーションブラー");
}

// Classes derived from BasicOutput count as well. The pointer form of the cast yields null on a
// mismatch, where the reference form would throw.
bool isBasicOutput(const EffectBase& effect) { return dynamic_cast<const BasicOutput*>(&effect) != nullptr; }

}  // namespace Effect
