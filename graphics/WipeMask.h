#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "graphics/ResourceBuffer.h"
#include "graphics/TransitionList.h"

namespace Media {

class ImageBuffer;

// What the clock wipe asks of the fan clipping filter ("扇クリッピング"): erase the part of the
// mask outside the fan from startAngle turning by angle degrees around the centre moved by
// (centreX, centreY), its edge softened by blur pixels.
class MaskFanClip {
 public:
  virtual ~MaskFanClip() = default;
  virtual void clipFan(ResourceBuffer& mask, float startAngle, float angle, float centreX, float centreY, int32_t blur,
                       bool centring) = 0;
};

// What the horizontal and vertical wipes ask of the line clipping filter ("斜めクリッピング"):
// erase the mask on one side of the line at angle degrees through the centre moved by
// (offsetX, offsetY), the cut widened by width and softened by blur pixels.
class MaskLineClip {
 public:
  virtual ~MaskLineClip() = default;
  virtual void clipLine(ResourceBuffer& mask, float angle, float width, float offsetX, float offsetY, int32_t blur) = 0;
};

// What the shape wipes ask of the shared blur ("ぼかし"): blur the mask by size with the aspect and
// edge mode of the blur filter; the result may be a new buffer in place of the old one.
class MaskBlur {
 public:
  virtual ~MaskBlur() = default;
  virtual void blurMask(std::shared_ptr<ResourceBuffer>& mask, int32_t size, float aspect, int32_t mode) = 0;
};

// The decoded picture of a transition image, filled by the cache service from its image cache
// while it lives; none when the file cannot be read (or nothing fills the slot).
using TransitionImageSource = std::function<std::shared_ptr<ImageBuffer>(const std::wstring& path)>;
void setTransitionImageSource(TransitionImageSource source);

// The mask of a wipe at progress 0..1: alpha is what the wipe shows, in the mask format (a blurred
// shape in the format the blur gives back). None for
// a width or height of 0, or for an image transition whose picture cannot be had. Clock and line
// wipes and blurred shapes use the built-in clipping and blur effects, raising "default effect not
// found" when the registry lacks them. Render threads; the caller owns the mask.
std::shared_ptr<ResourceBuffer> createWipeMask(const Resource::TransitionEntry& entry, uint32_t width, uint32_t height,
                                               float progress, int32_t blur, bool fit);

}  // namespace Media
