#pragma once

#include <cstdint>
#include <memory>

#include "effect/EffectItemButton.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/EffectItemSelect.h"
#include "effects/anchor/AnchorEffects.h"
#include "effects/objects/OutputShaderEffect.h"

namespace Effect {

// The deterministic random sequence of the particles: a seed per (layer, start frame, particle
// number), successor states, and each state's unit value in [0, 1]. Wrapping 64-bit arithmetic.
namespace ParticleRandom {
uint64_t seed(int32_t layer, int32_t startFrame, int64_t particle);
uint64_t next(uint64_t state);
float unit(uint64_t state);
}  // namespace ParticleRandom

// "パーティクル出力": the picture drawn as a stream of particles emitted at a steady rate from the
// object's position. Stateless: every frame recomputes each living particle (at most the newest
// 10000) from the object's time and its random sequence, so any frame renders alone and alike.
// All particles go into one vertex list drawn with one drawObject. The X, Y, Z group and the zoom
// are the emitter's handles on the edit preview.
class ParticleOutput final : public MoveEffect, public OutputShaderEffect {
 public:
  static constexpr int32_t kMaxParticles = 10000;

  ParticleOutput();
  std::shared_ptr<EffectBase> create() const override;
  void outputVideo(EffectContext& context, Media::RenderBuffer& frame,
                   const std::shared_ptr<Media::ResourceBuffer>& picture) override;
  OutputView getOutputView(EffectContext& context) override;
  // The figure object "図形" of the registry; null while it is not registered.
  const EffectDefine* getDefaultFigure() const override;

  EffectItemGroupLabel particleLabel{items, L"パーティクル"};
  EffectItemNumber x{items, L"X", 0, -100000, 100000, 0.01};
  EffectItemNumber y{items, L"Y", 0, -100000, 100000, 0.01};
  EffectItemNumber z{items, L"Z", 0, -100000, 100000, 0.01};
  EffectItemNumberGroup position{items, L"Group", {&x, &y, &z}};
  EffectItemNumber frequency{items, L"出力頻度", 20, 0, 500, 0.1};
  EffectItemNumber speed{items, L"出力速度", 400, 0, 20000, 0.1};
  EffectItemNumber acceleration{items, L"加速度", 0, -20000, 20000, 0.1};
  EffectItemNumber direction{items, L"出力方向", 0, -3600, 3600, 0.01};
  EffectItemNumber spread{items, L"拡散角度", 30, 0, 360, 0.01};
  EffectItemNumber transparency{items, L"透過率", 0, 0, 100, 0.01};
  EffectItemNumber transparencySpeed{items, L"透過速度", 0, -200, 200, 0.01};
  EffectItemNumber scale{items, L"拡大率", 100, 0, 10000, 0.001};
  EffectItemNumber scaleSpeed{items, L"拡大速度", 0, -1000, 1000, 0.001};
  EffectItemNumber rotation{items, L"回転角", 0, -3600, 3600, 0.01};
  EffectItemNumber rotationSpeed{items, L"回転速度", 0, -10, 10, 0.01};
  EffectItemNumber gravity{items, L"重力", 0, -2000, 2000, 0.01};
  EffectItemNumber lifetime{items, L"生存時間", 0, 0, 600, 0.1};
  EffectItemNumber endAdjust{items, L"出力終了調整", 0, 0, 600, 0.1};
  EffectItemSelect blendMode;
  EffectItemCheck randomOrigin{items, L"移動範囲の座標からランダムに出力", false};
  EffectItemCheck directionByMovement{items, L"出力方向の基準を移動方向にする", false};
  EffectItemCheck rotationByMovement{items, L"回転角の基準を移動方向にする", false};
  EffectItemCheck randomRotation3D{items, L"3Dランダム回転", false};

 private:
  // Appends particle n, emitted at frame tn and age seconds old, to the list; nothing when it is
  // no longer alive.
  void addParticle(const EffectContext& context, Media::VertexList& particles, const Media::VertexList& geometry,
                   int64_t n, double tn, double age) const;
};

}  // namespace Effect
