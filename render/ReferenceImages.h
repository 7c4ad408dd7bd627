#pragma once

#include "effect/ReferenceImageSource.h"

namespace Render {

// The pictures of the mask and media-file items from the caches of the cache service: image files
// through the image and VRAM caches, video frames and scene frames (the "*" + id sources) through
// the image cache, and "*name" temporary images of the render being drawn. Figure masks are drawn
// from the figure list, filled white at the asked size.
// Threads: the render workers (the temporary images only on the video object worker that owns
// them); the caches lock for themselves.
class ReferenceImages final : public Effect::ReferenceImageSource {
 public:
  std::shared_ptr<Media::ResourceBuffer> getMaskImage(const Effect::EffectItemMaskSelect& item,
                                                      const Effect::EffectContext& context, int32_t width,
                                                      int32_t height) override;
  void requestMaskImage(const Effect::EffectItemMaskSelect& item, const Effect::EffectContext& context) override;
  std::shared_ptr<Media::ResourceBuffer> getMediaImage(const Effect::EffectItemMediaFile& item,
                                                       const Effect::EffectContext& context, bool loop) override;
  void requestMediaImage(const Effect::EffectItemMediaFile& item, const Effect::EffectContext& context,
                         bool loop) override;
};

}  // namespace Render
