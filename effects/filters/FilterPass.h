#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "effect/EffectContext.h"
#include "effects/filters/FilterBase.h"
#include "graphics/BuiltinShaders.h"
#include "graphics/ConstantBufferCommon.h"
#include "graphics/Direct3DService.h"
#include "graphics/ShaderList.h"
#include "graphics/ShaderStateList.h"

// The small pieces of a filter pass that the built-in shader draws leave to the caller: blend and
// sampler states by their list index, and constant buffers bound for draws that take none.
namespace Effect::Filter {

// Blend states of Shader::BlendStateList used by the filters.
enum BlendIndex : size_t {
  kBlendOver = 0,        // premultiplied over
  kBlendOverInside = 3,  // over, clipped to the destination alpha (alpha kept)
  kBlendMask = 8,        // destination x source alpha
  kBlendErase = 9,       // destination x (1 - source alpha)
  kBlendAddOver = 12,    // colour added, alpha over
  kBlendAddUnder = 13,   // colour added, alpha under
  kBlendTint = 15,       // source x destination alpha
  kBlendMaskColor = 17,  // destination colour x source alpha, alpha kept
  kBlendAddInside = 19,  // colour += source x destination alpha, alpha kept
};

inline Platform::Gpu::BlendState* blendState(size_t index) {
  return (*Media::BuiltinShaders::get().blends)[index].createResource();
}

// Binds the constant buffer to pixel slot 0 for a draw that passes none.
inline void bindConstant(Platform::Gpu::Buffer* buffer) {
  Media::Direct3DService::Get().context->setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &buffer);
}

// Binds sampler state `index` to pixel slot 0 unless it is bound already.
inline void bindSampler(size_t index) {
  Media::Direct3DService& d3d = Media::Direct3DService::Get();
  Platform::Gpu::SamplerState* sampler = (*Media::BuiltinShaders::get().samplers)[index].createResource();
  if (d3d.bound.pixelSampler0 != sampler) {
    d3d.context->setSamplers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &sampler);
    d3d.bound.pixelSampler0 = sampler;
  }
}

// An image that the next pass writes whole: its zero fill would be overwritten at once.
inline std::shared_ptr<Media::ResourceBuffer> newPassImage(uint32_t width, uint32_t height,
                                                           Platform::Gpu::Format format = pixelFormat()) {
  auto image = newImage(width, height, format);
  Media::Direct3DService::Get().context->discardResource(image->texture.get());
  return image;
}

// A copy of the image in its own format, so that a half-float light image keeps its values under
// an 8-bit pixel format.
inline std::shared_ptr<Media::ResourceBuffer> copyOf(Media::ResourceBuffer& image) {
  return image.copyAs(image.format);
}

// Draws the source into the target with the source's pixel (0, 0) at (x, y) (the offset copy,
// transparent outside the source), blended by the state of that index or replacing.
inline void drawAt(Media::ResourceBuffer& target, Media::ResourceBuffer& source, int32_t x, int32_t y,
                   Platform::Gpu::BlendState* blend) {
  Shader::ConstantBufferCopy<16>& constant = sharedConstant();
  constant.set(0, -x);
  constant.set(4, -y);
  constant.upload();
  Media::BuiltinShaders::get().shaders->copyOffset.drawResourceFromResource(target, source, constant.buffer.get(),
                                                                            blend);
}

// The same offset copy over the source's rectangle only, for blends that leave the target as it is
// where the source is transparent (over, added): the viewport limits the full-target draw, so the
// rest of a large target is not drawn.
inline void drawOnto(Media::ResourceBuffer& target, Media::ResourceBuffer& source, int32_t x, int32_t y,
                     Platform::Gpu::BlendState* blend) {
  const auto span = [](int32_t at, uint32_t length, uint32_t limit) {
    const int64_t from = std::clamp<int64_t>(at, 0, limit);
    return std::array<int64_t, 2>{from, std::clamp<int64_t>(int64_t{at} + length, from, limit)};
  };
  const auto [left, right] = span(x, source.width, target.width);
  const auto [top, bottom] = span(y, source.height, target.height);
  if (left == right || top == bottom) return;
  Shader::ConstantBufferCopy<16>& constant = sharedConstant();
  constant.set(0, -x);
  constant.set(4, -y);
  constant.upload();
  bindConstant(constant.buffer.get());
  Media::Direct3DService& d3d = Media::Direct3DService::Get();
  Platform::Gpu::DeviceContext& context = *d3d.context;
  d3d.setRenderTarget(target);
  Platform::Gpu::Viewport viewport;
  viewport.topLeftX = static_cast<float>(left);
  viewport.topLeftY = static_cast<float>(top);
  viewport.width = static_cast<float>(right - left);
  viewport.height = static_cast<float>(bottom - top);
  context.setViewport(viewport);
  Platform::Gpu::ShaderResourceView* view = source.getShaderResourceView();
  context.setShaderResources(Platform::Gpu::ShaderStage::Pixel, 0, 1, &view);
  Media::PixelShader& copy = Media::BuiltinShaders::get().shaders->copyOffset;
  copy.drawFunction(copy, blend, nullptr);
  view = nullptr;
  context.setShaderResources(Platform::Gpu::ShaderStage::Pixel, 0, 1, &view);
  context.setRenderTarget(nullptr);
}

// A picture grown within the size limit may sit off the middle of the result, at (x, y): the
// view's centre moves by the difference so that it stays where it was on screen.
inline void keepOnScreen(EffectContext& context, const Media::ResourceBuffer& result, uint32_t width, uint32_t height,
                         int32_t x, int32_t y) {
  const int32_t growX = static_cast<int32_t>(result.width) - static_cast<int32_t>(width);
  const int32_t growY = static_cast<int32_t>(result.height) - static_cast<int32_t>(height);
  context.view.centerX -= static_cast<float>(growX - 2 * x) * 0.5f;
  context.view.centerY -= static_cast<float>(growY - 2 * y) * 0.5f;
}

// The source, target and constants of a compute pass, bound while it lives and unbound after, so
// that the images can be drawn into and read by the next pass.
class ComputeBinding {
 public:
  ComputeBinding(Media::ResourceBuffer& source, Media::ResourceBuffer& target, Platform::Gpu::Buffer* constant) {
    Media::Direct3DService& d3d = Media::Direct3DService::Get();
    d3d.context->setConstantBuffers(Platform::Gpu::ShaderStage::Compute, 0, 1, &constant);
    Platform::Gpu::ShaderResourceView* sources[] = {source.getShaderResourceView()};
    d3d.context->setShaderResources(Platform::Gpu::ShaderStage::Compute, 0, 1, sources);
    d3d.setComputeUav(0, target);
  }
  ~ComputeBinding() {
    Platform::Gpu::DeviceContext& context = *Media::Direct3DService::Get().context;
    Platform::Gpu::ShaderResourceView* noSource[] = {nullptr};
    context.setShaderResources(Platform::Gpu::ShaderStage::Compute, 0, 1, noSource);
    Platform::Gpu::UnorderedAccessView* noTarget[] = {nullptr};
    context.setComputeUnorderedAccessViews(0, 1, noTarget);
  }
  ComputeBinding(const ComputeBinding&) = delete;
  ComputeBinding& operator=(const ComputeBinding&) = delete;
};

template <size_t Size>
void createConstant(Shader::ConstantBufferCopy<Size>& constant) {
  Media::ConstantBufferCommon::create(constant.buffer, nullptr, Size);
}

}  // namespace Effect::Filter
