#pragma once

#include <cstdint>
#include <memory>

namespace Media {
class ResourceBuffer;
}

namespace Effect {

class EffectItemMaskSelect;
class EffectItemMediaFile;
struct EffectContext;

// Where the mask and media-file items get their pictures: the renderer's caches and the render's
// temporary images. The renderer installs it at start-up; without it the items give no picture.
// Threads: the render workers, under the model's shared lock.
class ReferenceImageSource {
 public:
  virtual ~ReferenceImageSource() = default;

  virtual std::shared_ptr<Media::ResourceBuffer> getMaskImage(const EffectItemMaskSelect& item,
                                                              const EffectContext& context, int32_t width,
                                                              int32_t height) = 0;
  virtual void requestMaskImage(const EffectItemMaskSelect& item, const EffectContext& context) = 0;
  virtual std::shared_ptr<Media::ResourceBuffer> getMediaImage(const EffectItemMediaFile& item,
                                                               const EffectContext& context, bool loop) = 0;
  virtual void requestMediaImage(const EffectItemMediaFile& item, const EffectContext& context, bool loop) = 0;

  static void install(ReferenceImageSource* source);
  static ReferenceImageSource* current();
};

}  // namespace Effect
