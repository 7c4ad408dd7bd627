#include "effects/filters/BokashiFilter.h"

#include <algorithm>

#include "effect/EffectContext.h"
#include "effects/filters/FilterPass.h"
#include "effects/filters/FilterShaders.h"
#include "graphics/ConstantBufferCommon.h"

namespace Effect {

namespace {

namespace Gpu = Platform::Gpu;

// The pass images of a blur: half floats for the running sums (their storage images are declared
// so) and for pictures already in half floats (the exponential colours of the light blur), the
// device's pixel format otherwise.
Gpu::Format passFormat(const Media::ResourceBuffer& input, bool compute) {
  return compute || input.format == Filter::kHalfFloat ? Filter::kHalfFloat : Filter::pixelFormat();
}

// The result keeps the input's format when the filters can draw into it.
std::shared_ptr<Media::ResourceBuffer> toFormat(std::shared_ptr<Media::ResourceBuffer> image, Gpu::Format format) {
  if (image->format == format) return image;
  auto converted = Filter::newImage(image->width, image->height, format);
  Media::BuiltinShaders::get().shaders->copy.drawResourceFromResource(*converted, *image, nullptr, nullptr);
  return converted;
}

// An image that the next pass writes whole (a full-screen draw without blending, or a run pass):
// its zero fill would be overwritten at once.
std::shared_ptr<Media::ResourceBuffer> newPassImage(uint32_t width, uint32_t height, Gpu::Format format) {
  auto image = Filter::newImage(width, height, format);
  Media::Direct3DService::Get().context->discardResource(image->texture.get());
  return image;
}

// Runs a shader whose threads each walk `run` pixels of a line of the output, in groups of 8 by 8.
void dispatchRuns(Media::ComputeShader& shader, const Media::ResourceBuffer& output, bool horizontal,
                  uint32_t run = 32) {
  constexpr uint32_t kGroup = 8;
  const uint32_t length = horizontal ? output.width : output.height;
  const uint32_t lines = horizontal ? output.height : output.width;
  shader.dispatch((lines + kGroup - 1) / kGroup, ((length + run - 1) / run + kGroup - 1) / kGroup, 1);
}

// The pixels a thread of a run pass walks when the start of its sums takes `startReads` reads:
// about as many, so that the start adds about one read a pixel whatever the radius, while enough
// runs remain along a line to fill the cores.
int32_t runLength(int32_t startReads) {
  return std::clamp((startReads + 31) / 32 * 32, 32, BokashiFilter::kLongestRun);
}

}  // namespace

BlurSizes blurSizes(int32_t size, float aspect) {
  BlurSizes s{size, size};
  if (aspect > 0) s.v = static_cast<int32_t>((1.0f - aspect) * static_cast<float>(size));
  if (aspect < 0) s.h = static_cast<int32_t>((1.0f + aspect) * static_cast<float>(size));
  s.h = std::max(s.h, 0);
  s.v = std::max(s.v, 0);
  return s;
}

BokashiResource::BokashiResource() {
  FilterShaders::load(boxX[0], "boxX");
  FilterShaders::load(boxY[0], "boxY");
  FilterShaders::load(boxX[1], "boxClampX");
  FilterShaders::load(boxY[1], "boxClampY");
  FilterShaders::load(runX[0], "boxRunX");
  FilterShaders::load(runY[0], "boxRunY");
  FilterShaders::load(runX[1], "boxRunClampX");
  FilterShaders::load(runY[1], "boxRunClampY");
  FilterShaders::load(pairX[0], "boxPairX");
  FilterShaders::load(pairY[0], "boxPairY");
  FilterShaders::load(pairX[1], "boxPairClampX");
  FilterShaders::load(pairY[1], "boxPairClampY");
  FilterShaders::load(ringX[0], "boxPairRingX");
  FilterShaders::load(ringY[0], "boxPairRingY");
  FilterShaders::load(ringX[1], "boxPairRingClampX");
  FilterShaders::load(ringY[1], "boxPairRingClampY");
  FilterShaders::load(straightY[0], "boxPairStraightY");
  FilterShaders::load(straightY[1], "boxPairStraightClampY");
  FilterShaders::load(ringStraightY[0], "boxPairRingStraightY");
  FilterShaders::load(ringStraightY[1], "boxPairRingStraightClampY");
  FilterShaders::load(unsharpX, "boxPairUnsharpX");
  FilterShaders::load(ringUnsharpX, "boxPairRingUnsharpX");
  Media::ConstantBufferCommon::create(unsharpConstant.buffer, nullptr, sizeof(unsharpConstant.data));
  Media::ConstantBufferCommon::create(constant.buffer, nullptr, sizeof(constant.data));
  Media::ConstantBufferCommon::create(pairConstant.buffer, nullptr, sizeof(pairConstant.data));
}

BokashiFilter::BokashiFilter() : ResourceFilter(L"ぼかし") {
  filterObject = true;
  label = L"ぼかし";
  readsPictureOnly = true;  // every pass writes an image of its own
}

std::shared_ptr<Media::ResourceBuffer> BokashiFilter::filterVideo(EffectContext& context,
                                                                  std::shared_ptr<Media::ResourceBuffer> picture) {
  const int32_t lightLevel = Filter::roundedValue(light, context);
  const int32_t size = Filter::roundedValue(range, context);
  const float ratio = static_cast<float>(aspect.getValue(context) * 0.01);
  const int32_t mode = fixedSize.value || context.singleObject ? Clamp : Grow;
  if (lightLevel <= 0 && size == 0) return picture;

  const uint32_t width = picture->width;
  const uint32_t height = picture->height;
  Placement placement;
  std::shared_ptr<Media::ResourceBuffer> result;
  if (lightLevel <= 0) {
    result = blur(std::move(picture), size, ratio, mode, &placement);
  } else {
    // Bright colours spread further: the blur runs on exponential colours, which reach about
    // 60000 and so are kept in half floats whatever the pixel format is.
    const float base = static_cast<float>(lightLevel) * 0.15f + 1.0f;
    const Media::BuiltinShaders& builtins = Media::BuiltinShaders::get();
    Shader::ConstantBufferCopy<16>& constant = Filter::sharedConstant();
    auto expanded = newPassImage(width, height, Filter::kHalfFloat);
    constant.set(0, base);
    constant.upload();
    builtins.shaders->expandLight.drawResourceFromResource(*expanded, *picture, constant.buffer.get(), nullptr);
    picture.reset();
    std::shared_ptr<Media::ResourceBuffer> blurred = blur(std::move(expanded), size, ratio, mode, &placement);
    result = newPassImage(blurred->width, blurred->height, Filter::pixelFormat());
    constant.set(0, 1.0f / base);
    constant.upload();
    builtins.shaders->compressLight.drawResourceFromResource(*result, *blurred, constant.buffer.get(), nullptr);
  }
  // A growth cut at the size limit can leave the picture off the middle of the image: move the
  // view's centre by the difference so that it stays where it was on screen.
  const int32_t growX = static_cast<int32_t>(result->width) - static_cast<int32_t>(width);
  const int32_t growY = static_cast<int32_t>(result->height) - static_cast<int32_t>(height);
  context.view.centerX -= static_cast<float>(growX - 2 * placement.left) * 0.5f;
  context.view.centerY -= static_cast<float>(growY - 2 * placement.top) * 0.5f;
  return result;
}

std::shared_ptr<Media::ResourceBuffer> BokashiFilter::blur(std::shared_ptr<Media::ResourceBuffer> image, int32_t size,
                                                           float aspect, int32_t mode, Placement* placement) {
  if (size == 0 || !image) return image;
  const BlurSizes s = blurSizes(size, aspect);
  const bool compute = s.h + s.v >= kComputeThreshold;
  const Gpu::Format format = passFormat(*image, false);
  // Two boxes per axis, the first with the larger half: together a tent reaching h and v.
  if (compute || format == Filter::kHalfFloat) {
    // Both passes of an axis at once, into half floats; the passes of the two axes commute.
    image = pairPass(std::move(image), Axis::Y, s.v - s.v / 2, s.v / 2, mode, placement);
    image = pairPass(std::move(image), Axis::X, s.h - s.h / 2, s.h / 2, mode, placement);
    return toFormat(std::move(image), format);
  }
  image = boxPass(std::move(image), Axis::Y, s.v - s.v / 2, mode, false, placement);
  image = boxPass(std::move(image), Axis::X, s.h - s.h / 2, mode, false, placement);
  image = boxPass(std::move(image), Axis::Y, s.v / 2, mode, false, placement);
  image = boxPass(std::move(image), Axis::X, s.h / 2, mode, false, placement);
  return image;
}

std::shared_ptr<Media::ResourceBuffer> BokashiFilter::sharpen(const std::shared_ptr<Media::ResourceBuffer>& picture,
                                                              int32_t size, float level) {
  const BlurSizes s = blurSizes(size, 0);
  if (!picture || picture->format != Filter::kHalfFloat || s.h / 2 <= 0) return nullptr;
  BokashiResource& r = resource();
  r.unsharpConstant.set(0, level);
  r.unsharpConstant.upload();
  // blur()'s passes, the last one with the picture beside it.
  std::shared_ptr<Media::ResourceBuffer> image = pairPass(picture, Axis::Y, s.v - s.v / 2, s.v / 2, Clamp, nullptr);
  return pairPass(std::move(image), Axis::X, s.h - s.h / 2, s.h / 2, Clamp, nullptr, picture.get());
}

std::shared_ptr<Media::ResourceBuffer> BokashiFilter::blurBox(std::shared_ptr<Media::ResourceBuffer> image,
                                                              int32_t radius, int32_t mode, Placement* placement) {
  if (radius == 0 || !image) return image;
  const bool compute = radius >= kComputeThreshold;
  const Gpu::Format format = passFormat(*image, false);
  image = boxPass(std::move(image), Axis::Y, radius, mode, compute, placement);
  image = boxPass(std::move(image), Axis::X, radius, mode, compute, placement);
  return toFormat(std::move(image), format);
}

std::shared_ptr<Media::ResourceBuffer> BokashiFilter::boxPass(std::shared_ptr<Media::ResourceBuffer> input, Axis axis,
                                                              int32_t radius, int32_t mode, bool compute,
                                                              Placement* placement) {
  if (radius <= 0) return input;
  BokashiResource& r = resource();
  const bool horizontal = axis == Axis::X;
  uint32_t width = input->width;
  uint32_t height = input->height;
  if (mode == Grow) (horizontal ? width : height) += 2 * static_cast<uint32_t>(radius);
  auto output = newPassImage(width, height, passFormat(*input, compute));
  if (placement) {
    // The pass keeps the picture at half of the growth that the size limit left.
    const int32_t shift = horizontal ? (static_cast<int32_t>(output->width) - static_cast<int32_t>(input->width)) / 2
                                     : (static_cast<int32_t>(output->height) - static_cast<int32_t>(input->height)) / 2;
    (horizontal ? placement->left : placement->top) += shift;
  }
  r.constant.set(0, static_cast<int32_t>(output->width));
  r.constant.set(4, static_cast<int32_t>(output->height));
  r.constant.set(8, radius);
  r.constant.set(12, 1.0f / static_cast<float>(2 * radius + 1));
  const int32_t run = runLength(2 * radius);
  r.constant.set(16, run);
  r.constant.upload();
  const int edge = mode == Clamp ? 1 : 0;
  // Half-float images take the passes in runs of pixels: a texel is read about twice, not 2 r + 1
  // times. Other formats cannot be storage images of the run shaders.
  if (output->format != Filter::kHalfFloat) {
    (horizontal ? r.boxX : r.boxY)[edge].drawResourceFromResource(*output, *input, r.constant.buffer.get(), nullptr);
    return output;
  }
  const Filter::ComputeBinding binding(*input, *output, r.constant.buffer.get());
  dispatchRuns((horizontal ? r.runX : r.runY)[edge], *output, horizontal, static_cast<uint32_t>(run));
  return output;
}

std::shared_ptr<Media::ResourceBuffer> BokashiFilter::pairPass(std::shared_ptr<Media::ResourceBuffer> input, Axis axis,
                                                               int32_t first, int32_t second, int32_t mode,
                                                               Placement* placement, Media::ResourceBuffer* unsharp) {
  if (second <= 0) return boxPass(std::move(input), axis, first, mode, true, placement);
  BokashiResource& r = resource();
  const bool horizontal = axis == Axis::X;
  // Each pass grows the axis by its radius on both sides (within the size limit) and keeps the
  // picture at half of the growth.
  const auto grown = [mode](uint32_t length, int32_t radius) {
    if (mode != Grow) return length;
    return std::min(length + 2 * static_cast<uint32_t>(radius), Media::ResourceBuffer::kMaxSize);
  };
  const uint32_t length = horizontal ? input->width : input->height;
  const uint32_t firstLength = grown(length, first);
  const uint32_t secondLength = grown(firstLength, second);
  const int32_t firstShift = static_cast<int32_t>(firstLength - length) / 2;
  const int32_t secondShift = static_cast<int32_t>(secondLength - firstLength) / 2;
  if (placement) (horizontal ? placement->left : placement->top) += firstShift + secondShift;
  auto output = horizontal ? newPassImage(secondLength, input->height, Filter::kHalfFloat)
                           : newPassImage(input->width, secondLength, Filter::kHalfFloat);
  r.pairConstant.set(0, first);
  r.pairConstant.set(4, second);
  r.pairConstant.set(8, firstShift);
  r.pairConstant.set(12, secondShift);
  r.pairConstant.set(16, static_cast<int32_t>(firstLength));
  r.pairConstant.set(20, 1.0f / static_cast<float>(2 * first + 1));
  r.pairConstant.set(24, 1.0f / static_cast<float>(2 * second + 1));
  // The start reads 2 first + 1 texels, then moves two first-pass sums over 2 second positions.
  const int32_t run = runLength(2 * first + 4 * second);
  r.pairConstant.set(28, run);
  r.pairConstant.upload();
  // A picture with its straight 8-bit texels beside it is read through those: they cost less to
  // fetch, and premultiplied as on upload they are the picture's texels.
  const bool straight = !horizontal && input->straightTexels;
  Media::ResourceBuffer& source = straight ? *input->straightTexels : *input;
  const Filter::ComputeBinding binding(source, *output, r.pairConstant.buffer.get());
  const bool ring = second <= BokashiResource::kRingRadius;
  Media::ComputeShader* shaders = ring ? (horizontal ? r.ringX
                                          : straight ? r.ringStraightY
                                                     : r.ringY)
                                       : (horizontal ? r.pairX
                                          : straight ? r.straightY
                                                     : r.pairY);
  Media::ComputeShader* shader = &shaders[mode == Clamp ? 1 : 0];
  Gpu::DeviceContext& context = *Media::Direct3DService::Get().context;
  if (unsharp) {
    shader = ring ? &r.ringUnsharpX : &r.unsharpX;
    Gpu::Buffer* constant = r.unsharpConstant.buffer.get();
    context.setConstantBuffers(Gpu::ShaderStage::Compute, 1, 1, &constant);
    Gpu::ShaderResourceView* sources[] = {unsharp->getShaderResourceView()};
    context.setShaderResources(Gpu::ShaderStage::Compute, 1, 1, sources);
  }
  dispatchRuns(*shader, *output, horizontal, static_cast<uint32_t>(run));
  if (unsharp) {
    Gpu::ShaderResourceView* noSource[] = {nullptr};
    context.setShaderResources(Gpu::ShaderStage::Compute, 1, 1, noSource);
  }
  return output;
}

BorderBlurResource::BorderBlurResource() {
  FilterShaders::load(edgeFade, "edgeFade");
  FilterShaders::load(alphaEdge, "alphaEdge");
  FilterShaders::load(alphaBoxX, "alphaBoxX");
  FilterShaders::load(alphaBoxY, "alphaBoxY");
}

BorderBlurFilter::BorderBlurFilter() : ResourceFilter(L"境界ぼかし") { label = L"ぼかし"; }

std::shared_ptr<Media::ResourceBuffer> BorderBlurFilter::filterVideo(EffectContext& context,
                                                                     std::shared_ptr<Media::ResourceBuffer> picture) {
  const int32_t size = Filter::roundedValue(range, context);
  const BlurSizes s = blurSizes(size, static_cast<float>(aspect.getValue(context) * 0.01));
  // A zero size fades nothing.
  if (!alphaBorder.value && s.h == 0 && s.v == 0) return picture;
  BorderBlurResource& r = resource();
  Shader::ConstantBufferCopy<16>& constant = Filter::sharedConstant();
  constant.set(0, s.h);
  constant.set(4, s.v);
  constant.set(8, 1.0f / static_cast<float>(2 * s.h + 1));
  constant.set(12, 1.0f / static_cast<float>(2 * s.v + 1));
  constant.upload();
  auto output = Filter::newImage(picture->width, picture->height);
  if (!alphaBorder.value) {
    r.edgeFade.drawResourceFromResource(*output, *picture, constant.buffer.get(), nullptr);
    return output;
  }
  r.alphaBoxY.drawResourceFromResource(*output, *picture, constant.buffer.get(), nullptr);
  auto mask = Filter::newImage(picture->width, picture->height);
  r.alphaBoxX.drawResourceFromResource(*mask, *output, constant.buffer.get(), nullptr);
  r.alphaEdge.drawResourceFromTwo(*output, *picture, *mask, nullptr);
  return output;
}

}  // namespace Effect
