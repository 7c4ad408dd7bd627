#include "effect/BuiltinEffectTable.h"

#include "effect/EffectNames.h"

#include "foundation/Exception.h"
#include "foundation/Text.h"

namespace Effect {

namespace {

// Registration order; the providing class of each key is named beside it.
const wchar_t* const kBuiltinKeys[] = {
    // inputs
    L"動画ファイル",        // MovieLoad
    L"画像ファイル",        // ImageLoad
    L"音声ファイル",        // AudioLoad
    L"モデルファイル",      // ModelLoad
    L"テキスト",            // TextInput
    L"図形",                // FigureLoad
    L"シーン",              // SceneLoad
    L"フレームバッファ",    // FrameLoad
    L"オーディオバッファ",  // AudioBufferLoad
    L"直前オブジェクト",    // BeforeObjectLoad
    // outputs
    EffectName::VideoOutput,   // VideoOutput
    L"音声再生",               // AudioOutput
    EffectName::MovieOutput,   // MovieOutput
    EffectName::SimpleOutput,  // SimpleOutput
    L"パーティクル出力",       // ParticleOutput
    L"仮想バッファ出力",       // TempBufferOutput
    // object control
    EffectName::GroupControl,       // GroupControl
    EffectName::GroupAudioControl,  // GroupAudioControl
    EffectName::CameraControl,      // CameraControl
    EffectName::TimeControl,        // TimeControl
    EffectName::ObjectComposite,    // ObjectComposite
    EffectName::PartFilter,         // PartEffect
    L"音声波形表示",                // WaveImageInput
    // colour
    L"色調補正",                // ColorFilter
    L"グラデーション",          // GradationFilter
    L"単色化",                  // MonochromeFilter
    L"特定色域変換",            // ColorChangeFilter
    EffectName::ExtendedColor,  // ExpandedColorFilter
    // clipping
    L"クリッピング",      // ClipFilter
    L"斜めクリッピング",  // LineClipFilter
    L"扇クリッピング",    // AngleClipFilter
    L"マスク",            // MaskFilter
    // blur
    L"ぼかし",            // BokashiFilter
    L"レンズブラー",      // BokehFilter
    L"放射ブラー",        // BlurFilter
    L"方向ブラー",        // BlurDirectionFilter
    L"モーションブラー",  // MotionBlurFilter
    L"境界ぼかし",        // BorderBlurFilter
    // light
    L"グロー",  // GlowFilter
    L"発光",    // BloomFilter
    L"閃光",    // FlashFilter
    L"拡散光",  // DiffusionFilter
    L"ライト",  // LightFilter
    L"色ずれ",  // ColorShiftFilter
    // decoration
    L"縁取り",            // BorderFilter
    L"枠線",              // FrameLineFilter
    L"ドロップシャドウ",  // DropShadowFilter
    L"凸エッジ",          // BevelFilter
    // keys
    L"クロマキー",      // ChromaKeyFilter
    L"ルミナンスキー",  // LuminanceKeyFilter
    L"カラーキー",      // ColorKeyFilter
    L"エッジ抽出",      // EdgeFilter
    // deformation
    L"波紋",                        // RippleFilter
    L"ラスター",                    // RasterFilter
    L"極座標変換",                  // PolarFilter
    L"ディスプレイスメントマップ",  // DisplacementFilter
    L"リサイズ",                    // ResizeFilter
    // processing
    L"画像合成",            // ImageComposite
    L"シャープ",            // ShapeFilter
    L"ノイズ除去",          // NoiseReductionFilter
    L"インターレース解除",  // DeinterlaceFilter
    L"ノイズ",              // NoiseFilter
    L"モザイク",            // MosaicFilter
    L"オフスクリーン描画",  // TempDraw
    // layout
    L"画像ループ",        // ImageLoop
    L"オブジェクト分割",  // ObjectDivide
    // transitions
    L"フェード",        // FadeFilter
    L"ワイプ",          // WipeFilter
    L"シーンチェンジ",  // SceneChange
    // animation
    L"振動",            // QuakeFilter
    L"スクリプト制御",  // ScriptEdit
    // camera
    L"並行光源(カメラ制御)",        // CameraLight
    L"環境光(カメラ制御)",          // CameraLightAmbient
    L"ライトブルーム(カメラ制御)",  // CameraLightBloom
    L"材質設定(カメラ制御)",        // MaterialSetting
    L"カメラ制御オプション",        // CameraOption
    // basic
    L"座標",            // BasicMove
    L"拡大率",          // BasicScale
    L"透明度",          // BasicAlpha
    L"回転",            // BasicAngle
    L"領域拡張",        // BasicExpand
    L"ローテーション",  // BasicRotate
    L"反転",            // BasicInvert
    // audio
    L"音量フェード",  // AudioFadeFilter
    L"モノラル化",    // AudioMonoFilter
    L"音量調整",      // AudioVolume
    // the object that carries filters
    L"フィルタオブジェクト",  // FilterObject
};

}  // namespace

BuiltinEffectTable::BuiltinEffectTable() {
  entries_.reserve(std::size(kBuiltinKeys));
  for (const wchar_t* key : kBuiltinKeys) entries_.push_back(Entry{key, nullptr, nullptr});
}

BuiltinEffectTable& BuiltinEffectTable::instance() {
  static BuiltinEffectTable table;
  return table;
}

void BuiltinEffectTable::provide(std::wstring_view key, Factory make, const std::type_info& type) {
  for (Entry& entry : entries_) {
    if (key == entry.key) {
      entry.make = std::move(make);
      entry.type = &type;
      return;
    }
  }
  throw System::makeException("Effect::BuiltinEffectTable::provide", "unknown builtin effect.",
                              System::toNarrow(key).c_str());
}

const wchar_t* BuiltinEffectTable::keyOf(const std::type_info& type) const {
  for (const Entry& entry : entries_) {
    if (entry.type && *entry.type == type) return entry.key;
  }
  return nullptr;
}

}  // namespace Effect
