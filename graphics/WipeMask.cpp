#include "graphics/WipeMask.h"

#include <algorithm>
#include <mutex>

#include "effect/EffectBase.h"
#include "effect/EffectService.h"
#include "foundation/Exception.h"
#include "foundation/Text.h"
#include "graphics/BuiltinShaders.h"
#include "graphics/Direct2DService.h"
#include "graphics/ImageBuffer.h"
#include "graphics/RenderTargetDirect3D.h"
#include "graphics/ResourceBrush.h"

namespace Media {

namespace {

std::mutex g_sourceMutex;
TransitionImageSource g_imageSource;

std::shared_ptr<ImageBuffer> transitionImage(const std::wstring& path) {
  TransitionImageSource source;
  {
    std::lock_guard lock(g_sourceMutex);
    source = g_imageSource;
  }
  return source ? source(path) : nullptr;
}

// The registered prototype of the built-in effect, as the interface the mask needs.
template <typename Interface>
Interface& defaultEffect(const wchar_t* name) {
  if (Effect::EffectService* service = Effect::EffectService::instance()) {
    const auto found = service->effects().find(std::wstring_view(name));
    if (found != service->effects().end()) {
      if (auto* effect = dynamic_cast<Interface*>(found->second.prototype().get())) return *effect;
    }
  }
  throw System::makeException("Effect::EffectService::getDefaultEffect", "default effect not found",
                              System::toNarrow(name).c_str());
}

std::shared_ptr<ResourceBuffer> makeMask(uint32_t width, uint32_t height, const float clear[4]) {
  auto mask = std::make_shared<ResourceBuffer>(width, height, Direct3DService::Get().maskFormat);
  mask->clear(clear);
  return mask;
}

std::shared_ptr<ResourceBuffer> imageMask(const Resource::TransitionEntry& entry, uint32_t width, uint32_t height,
                                          float progress, int32_t blur, bool fit) {
  const std::shared_ptr<ImageBuffer> picture = transitionImage(entry.imagePath);
  if (!picture || picture->width == 0 || picture->height <= 0) return nullptr;
  ResourceBuffer image(*picture, YUVParameters{});
  auto mask = std::make_shared<ResourceBuffer>(width, height, Direct3DService::Get().maskFormat);
  const float band = static_cast<float>(blur + 16) / 384.0f;
  const float centre = 1.0f - (2.0f * band + 1.0f) * progress + band;
  float scale[2] = {1.0f, 1.0f};
  if (fit) {
    const float m = (static_cast<float>(height) * static_cast<float>(image.width)) /
                    (static_cast<float>(width) * static_cast<float>(image.height));
    if (m >= 1) {
      scale[0] = 1.0f / m;
    } else {
      scale[1] = m;
    }
  }
  const BuiltinShaders& builtins = BuiltinShaders::get();
  Shader::ConstantBufferCopy<16>& constant = builtins.shaders->constant16;
  constant.set(0, centre - band);
  constant.set(4, centre + band);
  constant.set(8, scale);
  constant.upload();
  Direct3DService& d3d = Direct3DService::Get();
  Gpu::SamplerState* sampler = (*builtins.samplers)[1].createResource();
  if (d3d.bound.pixelSampler0 != sampler) {
    d3d.context->setSamplers(Gpu::ShaderStage::Pixel, 0, 1, &sampler);
    d3d.bound.pixelSampler0 = sampler;
  }
  builtins.shaders->luminanceMask.drawResourceFromResource(*mask, image, constant.buffer.get(), nullptr);
  return mask;
}

void drawShape(ResourceBuffer& mask, const Resource::PathData& shape, uint32_t width, uint32_t height, float progress,
               float scale, bool fit) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  float boxW, boxH;
  if (fit) {
    boxW = boxH = progress * std::max(w, h) * scale;
  } else {
    boxW = progress * scale * w;
    boxH = progress * scale * h;
  }
  // The drawing replaces the whole mask, cleared to transparent first.
  RenderTargetDirect3D target(mask);
  RenderTargetDirect3D::DrawScope scope(target);
  if (boxW > 0 && boxH > 0) {
    const auto geometry = shape.createPathGeometry((w - boxW) * 0.5f, (h - boxH) * 0.5f, boxW, boxH);
    const auto white = Resource::ColorBrush::create(System::ColorRGBA{1, 1, 1, 1});
    target.context().fillGeometry(*geometry, *white);
  }
  scope.end();
}

}  // namespace

void setTransitionImageSource(TransitionImageSource source) {
  std::lock_guard lock(g_sourceMutex);
  g_imageSource = std::move(source);
}

std::shared_ptr<ResourceBuffer> createWipeMask(const Resource::TransitionEntry& entry, uint32_t width, uint32_t height,
                                               float progress, int32_t blur, bool fit) {
  if (width == 0 || height == 0) return nullptr;
  if (!entry.shape) return imageMask(entry, width, height, progress, blur, fit);
  static constexpr float kOpaque[4] = {0, 0, 0, 1};
  static constexpr float kClear[4] = {0, 0, 0, 0};
  switch (entry.kind) {
    case Resource::TransitionEntry::Clock: {
      MaskFanClip& clip = defaultEffect<MaskFanClip>(L"扇クリッピング");
      auto mask = makeMask(width, height, kOpaque);
      clip.clipFan(*mask, 90.0f, (1.0f - progress) * -360.0f, 0.0f, 0.0f, blur, false);
      return mask;
    }
    case Resource::TransitionEntry::Horizontal:
    case Resource::TransitionEntry::Vertical: {
      MaskLineClip& clip = defaultEffect<MaskLineClip>(L"斜めクリッピング");
      auto mask = makeMask(width, height, kOpaque);
      if (entry.kind == Resource::TransitionEntry::Horizontal) {
        clip.clipLine(*mask, -90.0f, 0.0f, (progress - 0.5f) * static_cast<float>(width), 0.0f, blur);
      } else {
        clip.clipLine(*mask, 0.0f, 0.0f, 0.0f, (progress - 0.5f) * static_cast<float>(height), blur);
      }
      return mask;
    }
    default: {
      auto mask = makeMask(width, height, kClear);
      drawShape(*mask, *entry.shape, width, height, progress, entry.scale, fit);
      if (blur > 0) defaultEffect<MaskBlur>(L"ぼかし").blurMask(mask, blur, 0.0f, 2);
      return mask;
    }
  }
}

}  // namespace Media
