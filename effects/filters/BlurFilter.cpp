#include "effects/filters/BlurFilter.h"

#include <algorithm>
#include <cmath>

#include "effect/EffectContext.h"
#include "effects/filters/FilterShaders.h"
#include "graphics/ConstantBufferCommon.h"

namespace Effect {

namespace {

constexpr int32_t kMaxSize = static_cast<int32_t>(Media::ResourceBuffer::kMaxSize);

std::shared_ptr<Media::ResourceBuffer> copyOf(Media::ResourceBuffer& image) { return image.clone(); }

template <size_t Size>
void createConstant(Shader::ConstantBufferCopy<Size>& constant) {
  Media::ConstantBufferCommon::create(constant.buffer, nullptr, Size);
}

}  // namespace

RadialBlurResource::RadialBlurResource() {
  FilterShaders::load(radial, "radialBlur");
  createConstant(constant);
}

BlurFilter::BlurFilter() : ResourceFilter(L"放射ブラー") {
  filterObject = true;
  label = L"ぼかし";
}

std::shared_ptr<Media::ResourceBuffer> BlurFilter::filterVideo(EffectContext& context,
                                                               std::shared_ptr<Media::ResourceBuffer> picture) {
  const float atY = static_cast<float>(y.getValue(context));
  const float atX = static_cast<float>(x.getValue(context));
  const float r = static_cast<float>(range.getValue(context));
  return radialBlur(*picture, context.view, r, atX, atY, fixedSize.value || context.singleObject);
}

std::shared_ptr<Media::ResourceBuffer> BlurFilter::radialBlur(Media::ResourceBuffer& image, OutputView& view,
                                                              float r, float x, float y, bool fixed) {
  if (r <= 0) return copyOf(image);
  const int32_t w = static_cast<int32_t>(image.width);
  const int32_t h = static_cast<int32_t>(image.height);
  const float cx = static_cast<float>(w) * 0.5f + x;
  const float cy = static_cast<float>(h) * 0.5f + y;
  const float stretch = 100.0f / (100.0f - r);
  // The blurred picture reaches from the centre stretch times as far as the picture does.
  int32_t left = std::min(static_cast<int32_t>(cx - stretch * cx - 0.5f), 0);
  int32_t top = std::min(static_cast<int32_t>(cy - stretch * cy - 0.5f), 0);
  int32_t right = std::max(w, static_cast<int32_t>(cx - (cx - static_cast<float>(w)) * stretch + 0.5f));
  int32_t bottom = std::max(h, static_cast<int32_t>(cy - (cy - static_cast<float>(h)) * stretch + 0.5f));
  const int32_t gx = std::max(-left, right - w);
  const int32_t gy = std::max(-top, bottom - h);
  const int32_t samples =
      std::max(static_cast<int32_t>(std::hypot(static_cast<float>(std::min(gx, w)), static_cast<float>(std::min(gy, h)))), 10);
  const float sampleStep = r * 0.01f / static_cast<float>(samples);
  if (fixed) {
    left = top = 0;
    right = w;
    bottom = h;
  } else {
    right = std::min(right, left + kMaxSize);
    bottom = std::min(bottom, top + kMaxSize);
    view.centerX -= static_cast<float>(right - w + left) * 0.5f;
    view.centerY -= static_cast<float>(bottom - h + top) * 0.5f;
  }
  RadialBlurResource& res = resource();
  res.constant.set(0, samples);
  res.constant.set(4, sampleStep);
  res.constant.set(8, cx);
  res.constant.set(12, cy);
  res.constant.set(16, static_cast<float>(left));
  res.constant.set(20, static_cast<float>(top));
  res.constant.upload();
  auto output = Filter::newImage(static_cast<uint32_t>(right - left), static_cast<uint32_t>(bottom - top));
  res.radial.drawResourceFromResource(*output, image, res.constant.buffer.get(), nullptr);
  return output;
}

DirectionalBlurResource::DirectionalBlurResource() {
  FilterShaders::load(directional, "directionalBlur");
  createConstant(constant);
}

BlurDirectionFilter::BlurDirectionFilter() : ResourceFilter(L"方向ブラー") {
  filterObject = true;
  label = L"ぼかし";
}

std::shared_ptr<Media::ResourceBuffer> BlurDirectionFilter::filterVideo(
    EffectContext& context, std::shared_ptr<Media::ResourceBuffer> picture) {
  return directionalBlur(*picture, static_cast<float>(range.getValue(context)),
                         static_cast<float>(angle.getValue(context)), 1.0f, fixedSize.value || context.singleObject);
}

std::shared_ptr<Media::ResourceBuffer> BlurDirectionFilter::directionalBlur(Media::ResourceBuffer& image, float r,
                                                                            float a, float ratio, bool fixed) {
  if (r <= 0) return copyOf(image);
  const float theta = a * 0.017453292f;
  const float dx = -std::sin(theta) * r;
  const float dy = std::cos(theta) * r;
  const float w = static_cast<float>(image.width);
  const float h = static_cast<float>(image.height);
  uint32_t width = image.width;
  uint32_t height = image.height;
  if (!fixed) {
    width += 2 * static_cast<uint32_t>(std::ceil(std::abs(dx)));
    height += 2 * static_cast<uint32_t>(std::ceil(std::abs(dy)));
  }
  const int32_t samples = std::max(static_cast<int32_t>(std::ceil(std::min(r, std::hypot(w, h)))), 5);
  // The offsets come from the output as made, which the size limit may have cut: the picture then
  // stays in its middle.
  auto output = Filter::newImage(width, height);
  DirectionalBlurResource& res = resource();
  res.constant.set(0, static_cast<float>(static_cast<int32_t>(image.width) - static_cast<int32_t>(output->width)) * 0.5f);
  res.constant.set(4, static_cast<float>(static_cast<int32_t>(image.height) - static_cast<int32_t>(output->height)) * 0.5f);
  res.constant.set(8, dx / static_cast<float>(samples));
  res.constant.set(12, dy / static_cast<float>(samples));
  res.constant.set(16, ratio);
  res.constant.set(20, samples);
  res.constant.upload();
  res.directional.drawResourceFromResource(*output, image, res.constant.buffer.get(), nullptr);
  return output;
}

}  // namespace Effect
