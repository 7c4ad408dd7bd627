#pragma once

#include <cstdint>
#include <memory>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effects/filters/FilterBase.h"
#include "graphics/ComputeShader.h"
#include "graphics/PixelShader.h"
#include "graphics/ShaderList.h"
#include "graphics/WipeMask.h"

namespace Effect {

// The box radii of a blur of one size and aspect: h across, v down (aspect > 0 narrows v, < 0 h).
struct BlurSizes {
  int32_t h = 0;
  int32_t v = 0;
};
BlurSizes blurSizes(int32_t size, float aspect);

struct BokashiResource {
  BokashiResource();
  // Box passes, [0] transparent outside the source (modes 0 and 1, which differ only in the sizes
  // the pass is given) and [1] clamped to the edge (mode 2), as pixel passes.
  Media::PixelShader boxX[2];
  Media::PixelShader boxY[2];
  // The pixel passes as compute passes of running sums over runs of pixels, for half-float images.
  Media::ComputeShader runX[2];
  Media::ComputeShader runY[2];
  // Both box passes of an axis in one dispatch, for half-float images.
  Media::ComputeShader pairX[2];
  Media::ComputeShader pairY[2];
  // The same keeping the first pass's values of the second pass's window, for second radii up to
  // kRingRadius: a texel is read about twice instead of four times.
  Media::ComputeShader ringX[2];
  Media::ComputeShader ringY[2];
  static constexpr int32_t kRingRadius = 2;
  // The Y passes of pairY and ringY reading the straight 8-bit texels beside a picture
  // (ResourceBuffer::straightTexels) in its place.
  Media::ComputeShader straightY[2];
  Media::ComputeShader ringStraightY[2];
  // The X passes of mode 2 writing the unsharp mask of a picture over the blur (BokashiFilter::sharpen).
  Media::ComputeShader unsharpX;
  Media::ComputeShader ringUnsharpX;
  // (level) of the unsharp mask.
  Shader::ConstantBufferCopy<16> unsharpConstant;
  // (width, height, range, 1 / (2 range + 1)) of the pass's output, then the run length of the
  // run passes.
  Shader::ConstantBufferCopy<32> constant;
  // (first radius, second radius, first shift, second shift, first output length, both divisors)
  // of the two passes of an axis in one dispatch.
  Shader::ConstantBufferCopy<32> pairConstant;
};

// "ぼかし": a tent-like blur made of two box passes per axis; also the blur every effect that
// softens something calls on the registered prototype (EffectService::getDefaultEffect).
class BokashiFilter final : public ResourceFilter<BokashiFilter, BokashiResource>, public Media::MaskBlur {
 public:
  // Edge modes: the image grows by the blur on every side (outside transparent), keeps its size
  // and fades at the edges, or keeps its size with the edge texels repeated.
  enum Mode : int32_t { Grow = 0, Fade = 1, Clamp = 2 };
  // Pictures of a format other than half floats take the pixel passes below 200 (h + v, or the box
  // radius) and the running sums in half floats from there; half-float pictures always take the
  // running sums, both passes of an axis in one dispatch.
  static constexpr int32_t kComputeThreshold = 200;
  // The longest run of pixels one thread of a running-sum pass walks.
  static constexpr int32_t kLongestRun = 2048;

  // How far the picture moved right and down inside a grown result. Growth cut at the size limit
  // is cut on both sides, and by one more on the right or bottom when it is odd.
  struct Placement {
    int32_t left = 0;
    int32_t top = 0;
  };

  BokashiFilter();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  // Consumes the image; size 0 returns it unchanged. aspect in -1..1, mode as above.
  std::shared_ptr<Media::ResourceBuffer> blur(std::shared_ptr<Media::ResourceBuffer> image, int32_t size, float aspect,
                                              int32_t mode, Placement* placement = nullptr);
  // The wipe masks' blur: blur() in place.
  void blurMask(std::shared_ptr<Media::ResourceBuffer>& mask, int32_t size, float aspect, int32_t mode) override {
    mask = blur(std::move(mask), size, aspect, mode);
  }
  // The unsharp mask over blur(picture, size, 0, Clamp) of a half-float picture: picture + (picture -
  // blurred) x level, the colour kept within 0 .. alpha; its last pass writes it instead of the blur.
  // Null where the blur's last pass is not both boxes of an axis in one dispatch (size below 2, other
  // formats).
  std::shared_ptr<Media::ResourceBuffer> sharpen(const std::shared_ptr<Media::ResourceBuffer>& picture, int32_t size,
                                                 float level);
  // One box pass per axis with the full radius; radius 0 returns the image unchanged.
  std::shared_ptr<Media::ResourceBuffer> blurBox(std::shared_ptr<Media::ResourceBuffer> image, int32_t radius,
                                                 int32_t mode, Placement* placement = nullptr);

  EffectItemNumber range{items, L"範囲", 5, 0, 1000, 1};
  EffectItemNumber aspect{items, L"縦横比", 0, -100, 100, 0.01};
  EffectItemNumber light{items, L"光の強さ", 0, 0, 60, 0.1};
  EffectItemCheck fixedSize{items, L"サイズ固定", false};

 private:
  enum class Axis { X, Y };
  std::shared_ptr<Media::ResourceBuffer> boxPass(std::shared_ptr<Media::ResourceBuffer> input, Axis axis,
                                                 int32_t radius, int32_t mode, bool compute, Placement* placement);
  // The box pass of radius first, then the one of radius second (at most first), along the axis,
  // into half floats: in one dispatch what the two boxPass calls give, with one store of each pixel.
  // With `unsharp` (mode Clamp along X only) the pass writes the unsharp mask of that picture instead.
  std::shared_ptr<Media::ResourceBuffer> pairPass(std::shared_ptr<Media::ResourceBuffer> input, Axis axis,
                                                  int32_t first, int32_t second, int32_t mode, Placement* placement,
                                                  Media::ResourceBuffer* unsharp = nullptr);
};

struct BorderBlurResource {
  BorderBlurResource();
  Media::PixelShader edgeFade;
  Media::PixelShader alphaEdge;
  Media::PixelShader alphaBoxX;
  Media::PixelShader alphaBoxY;
};

// "境界ぼかし": fades the picture towards its borders, or softens the edges of its transparency.
class BorderBlurFilter final : public ResourceFilter<BorderBlurFilter, BorderBlurResource> {
 public:
  BorderBlurFilter();
  std::shared_ptr<Media::ResourceBuffer> filterVideo(EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;

  EffectItemNumber range{items, L"範囲", 5, 0, 1000, 1};
  EffectItemNumber aspect{items, L"縦横比", 0, -100, 100, 0.01};
  EffectItemCheck alphaBorder{items, L"透明度の境界をぼかす", false};
};

}  // namespace Effect
