/*
 * Scales a picture by separate horizontal and vertical factors, given as percentages or as a size
 * in pixels and both multiplied by the zoom. Nearest sampling does it in one draw; otherwise
 * axisPass handles one axis after the other and skips an axis whose factor is 1. An unchanged size
 * returns the input itself, and a size that vanishes returns null, which callers must expect.
 */
#include "effects/filters/ResizeFilter.h"

#include <algorithm>
#include <cmath>

#include "effects/filters/FilterPass.h"

namespace Effect {

namespace {

constexpr size_t kSamplerNearestClamped = 6;

// One axis pass of the registry's resampling shaders into a new image of the given size.
std::shared_ptr<Media::ResourceBuffer> axisPass(Media::ResourceBuffer& image, bool horizontal, double scale,
                                                uint32_t width, uint32_t height) {
  Shader::ShaderList& shaders = *Media::BuiltinShaders::get().shaders;
  Shader::ConstantBufferCopy<16>& constant = Filter::sharedConstant();
  // The step in source pixels per output pixel, and below it the last valid source index: halving
  // a width of 640 gives 2 and 639.
  constant.set(0, static_cast<float>(1.0 / scale));
  constant.set(4, static_cast<int32_t>(horizontal ? image.width : image.height) - 1);
  constant.upload();
  Media::PixelShader& pass = horizontal ? (scale > 1 ? shaders.stretchLinearX : shaders.shrinkAreaX)
                                        : (scale > 1 ? shaders.stretchLinearY : shaders.shrinkAreaY);
  auto output = Filter::newImage(width, height, image.format);
  pass.drawResourceFromResource(*output, image, constant.buffer.get(), nullptr);
  return output;
}

}  // namespace

ResizeFilter::ResizeFilter() : VideoFilter(L"リサイズ") { label = L"変形"; }

std::shared_ptr<Media::ResourceBuffer> ResizeFilter::filterVideo(EffectContext& context,
                                                                 std::shared_ptr<Media::ResourceBuffer> picture) {
  const double w = picture->width;
  const double h = picture->height;
  const double s = zoom.getValue(context) * 0.01;
  // A pixel size is turned into a factor, so the zoom applies to it as well: 320 pixels on a width
  // of 640 is 0.5, and 50% zoom makes it 0.25, or 160 pixels.
  double sx = pixelSize.value ? std::round(static_cast<float>(x.getValue(context))) / w : x.getValue(context) * 0.01;
  double sy = pixelSize.value ? std::round(static_cast<float>(y.getValue(context))) / h : y.getValue(context) * 0.01;
  sx *= s;
  sy *= s;
  if (sx == 1 && sy == 1) return picture;
  if (sx <= 0 || sy <= 0) return nullptr;
  const double width = std::round(sx * w);
  const double height = std::round(sy * h);
  // A positive factor can still round to no pixels: 0.4 of a pixel becomes 0.
  if (width < 1 || height < 1) return nullptr;
  // The limit is applied in double, before the conversion, so a huge product can't overflow 32
  // bits.
  const auto outW = static_cast<uint32_t>(std::min(width, double{Media::ResourceBuffer::kMaxSize}));
  const auto outH = static_cast<uint32_t>(std::min(height, double{Media::ResourceBuffer::kMaxSize}));
  if (nearest.value) {
    auto output = Filter::newImage(outW, outH, picture->format);
    Filter::bindSampler(kSamplerNearestClamped);
    Media::BuiltinShaders::get().shaders->sampleCopy.drawResourceFromResource(*output, *picture, nullptr, nullptr);
    return output;
  }
  if (sx != 1) picture = axisPass(*picture, true, sx, outW, picture->height);
  // The width is read from the picture as it now stands: outW after a horizontal pass, the
  // original width if that was skipped.
  if (sy != 1) picture = axisPass(*picture, false, sy, picture->width, outH);
  return picture;
}

}  // namespace Effect
