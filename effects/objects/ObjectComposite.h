#pragma once

#include <cstdint>
#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemReference.h"
#include "foundation/Matrix4.h"
#include "render/ControlSources.h"

namespace Effect {

// What an object composite holds for one frame of one walk: the image its objects were drawn into
// so far and the matrices of its own view. Kept in the walk's store, never in the effect, so that
// a nested walk over the same layers (a transition's before picture) keeps its own.
struct CompositeState {
  std::shared_ptr<Media::ResourceBuffer> image;
  float x = 0, y = 0, z = 0;  // the composite object's own position
  System::Matrix4 view = System::Matrix4::identity();
  System::Matrix4 camera = System::Matrix4::identity();
  System::Matrix4 world = System::Matrix4::identity();
};

// "画像合成(オブジェクト)": the objects on the layers below it (within "対象レイヤー数") are drawn
// into one picture, which then goes through this object's filters and output.
// Threads: inputVideo and prepareImage run on the object worker in the walk's order: first the
// composite's own call, then the covered objects, then the call that hands the picture over.
class ObjectComposite final : public EffectBase, public Render::CompositeSource, public Render::CompositeImageSource {
 public:
  // Neither side of the image grows beyond this.
  static constexpr uint32_t kMaxImageSize = 16384;

  ObjectComposite();
  std::shared_ptr<EffectBase> create() const override;
  std::shared_ptr<Media::ResourceBuffer> inputVideo(EffectContext& context) override;
  EffectItemInteger& getLayerRange() override { return layers; }

  std::shared_ptr<Media::ResourceBuffer> prepareImage(Render::RenderObject& context,
                                                      const Media::ResourceBuffer* picture) override;
  System::Matrix4 getWorldMatrix(const Render::RenderObject& context) const override;
  System::Matrix4 getViewMatrix(const Render::RenderObject& context) const override;
  System::Matrix4 getCameraMatrix(const Render::RenderObject& context) const override;

  // The size a w x h picture placed by the matrix needs in an image centred on the origin: twice
  // the farthest corner from the centre on each axis, plus two. Corners on the eye plane (|w| below
  // 1e-6) add nothing.
  static std::pair<uint32_t, uint32_t> neededSize(const System::Matrix4& placement, float w, float h);

  EffectItemLayerRange layers{items, L"対象レイヤー数", 0, 0, 1000};

 private:
  const CompositeState* findState(const Render::RenderObject& context) const;
};

// "直前オブジェクト": the picture the object drawn just before it left after its filters.
class BeforeObjectLoad final : public EffectBase {
 public:
  BeforeObjectLoad();
  std::shared_ptr<EffectBase> create() const override;
  std::shared_ptr<Media::ResourceBuffer> inputVideo(EffectContext& context) override;
};

}  // namespace Effect
