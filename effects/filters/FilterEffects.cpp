/*
 * Fills the built-in effect table with the filter effects, pairing each class with the name it is
 * provided under. The class is a template argument and the name a separate string, so a wrong
 * pairing would still compile. The video filters are listed here one by one, while the audio
 * filters come in through a function of their own.
 */
#include "effects/filters/FilterEffects.h"

#include "effect/BuiltinEffectTable.h"
#include "effect/EffectNames.h"
#include "effects/filters/AudioFilters.h"
#include "effects/filters/BasicTransform.h"
#include "effects/filters/BlurFilter.h"
#include "effects/filters/BokashiFilter.h"
#include "effects/filters/ClipFilter.h"
#include "effects/filters/ColorFilters.h"
#include "effects/filters/CompositeFilter.h"
#include "effects/filters/DisplacementFilter.h"
#include "effects/filters/DistortFilter.h"
#include "effects/filters/EdgeFilter.h"
#include "effects/filters/KeyFilters.h"
#include "effects/filters/LightFilter.h"
#include "effects/filters/LoopFilter.h"
#include "effects/filters/MaskFilter.h"
#include "effects/filters/MosaicFilters.h"
#include "effects/filters/NoiseFilters.h"
#include "effects/filters/RasterFilter.h"
#include "effects/filters/ResizeFilter.h"

namespace Effect {

void provideFilterEffects() {
  // This class also works for other filters: the drop shadow and the sharpen filter fetch its
  // default instance from EffectService.
  provideBuiltinEffect<BokashiFilter>(L"ぼかし");
  provideBuiltinEffect<BokehFilter>(L"レンズブラー");
  provideBuiltinEffect<BlurFilter>(L"放射ブラー");
  provideBuiltinEffect<BlurDirectionFilter>(L"方向ブラー");
  provideBuiltinEffect<BorderBlurFilter>(L"境界ぼかし");
  provideBuiltinEffect<BasicMove>(L"座標");
  provideBuiltinEffect<BasicScale>(L"拡大率");
  provideBuiltinEffect<BasicAlpha>(L"透明度");
  provideBuiltinEffect<BasicAngle>(L"回転");
  provideBuiltinEffect<BasicExpand>(L"領域拡張");
  provideBuiltinEffect<BasicRotate>(L"ローテーション");
  provideBuiltinEffect<BasicInvert>(L"反転");
  provideBuiltinEffect<ColorFilter>(L"色調補正");
  provideBuiltinEffect<GradationFilter>(L"グラデーション");
  provideBuiltinEffect<MonochromeFilter>(L"単色化");
  provideBuiltinEffect<ColorChangeFilter>(L"特定色域変換");
  // The name comes from a shared constant, not a literal, and its wording differs from the class
  // name.
  provideBuiltinEffect<ExpandedColorFilter>(EffectName::ExtendedColor);
  provideBuiltinEffect<ChromaKeyFilter>(L"クロマキー");
  provideBuiltinEffect<LuminanceKeyFilter>(L"ルミナンスキー");
  provideBuiltinEffect<ColorKeyFilter>(L"カラーキー");
  provideBuiltinEffect<ColorShiftFilter>(L"色ずれ");
  provideBuiltinEffect<NoiseFilter>(L"ノイズ");
  provideBuiltinEffect<MosaicFilter>(L"モザイク");
  provideBuiltinEffect<NoiseReductionFilter>(L"ノイズ除去");
  provideBuiltinEffect<DeinterlaceFilter>(L"インターレース解除");
  provideBuiltinEffect<RippleFilter>(L"波紋");
  provideBuiltinEffect<PolarFilter>(L"極座標変換");
  provideBuiltinEffect<DisplacementFilter>(L"ディスプレイスメントマップ");
  provideBuiltinEffect<ResizeFilter>(L"リサイズ");
  provideBuiltinEffect<ImageLoop>(L"画像ループ");
  provideBuiltinEffect<ObjectDivide>(L"オブジェクト分割");
  provideBuiltinEffect<FrameLineFilter>(L"枠線");
  provideBuiltinEffect<ImageComposite>(L"画像合成");
  provideBuiltinEffect<RasterFilter>(L"ラスター");
  provideBuiltinEffect<QuakeFilter>(L"振動");
  provideBuiltinEffect<ClipFilter>(L"クリッピング");
  provideBuiltinEffect<LineClipFilter>(L"斜めクリッピング");
  provideBuiltinEffect<AngleClipFilter>(L"扇クリッピング");
  provideBuiltinEffect<GlowFilter>(L"グロー");
  provideBuiltinEffect<BloomFilter>(L"発光");
  provideBuiltinEffect<FlashFilter>(L"閃光");
  provideBuiltinEffect<DiffusionFilter>(L"拡散光");
  provideBuiltinEffect<LightFilter>(L"ライト");
  // The five classes from here to ShapeFilter pass the same text to their base constructor in
  // EdgeFilter.cpp, so renaming one touches both places.
  provideBuiltinEffect<BorderFilter>(L"縁取り");
  provideBuiltinEffect<DropShadowFilter>(L"ドロップシャドウ");
  provideBuiltinEffect<BevelFilter>(L"凸エッジ");
  provideBuiltinEffect<EdgeFilter>(L"エッジ抽出");
  // Despite its class name this is the sharpen filter; it draws no shapes.
  provideBuiltinEffect<ShapeFilter>(L"シャープ");
  provideBuiltinEffect<MaskFilter>(L"マスク");
  provideBuiltinEffect<FadeFilter>(L"フェード");
  provideBuiltinEffect<WipeFilter>(L"ワイプ");
  // One call to provideFilterEffects therefore covers video and audio, and callers need not
  // provide the audio filters separately.
  provideAudioFilters();
}

}  // namespace Effect
