/*
 * Builds the mask of a transition at a given progress. An entry without a shape takes its mask
 * from the brightness of a picture, clock and straight wipes are cut by built-in effects, and the
 * remaining shapes are filled and then blurred. Pictures come from a function that must be
 * registered beforehand; without it an image transition gives null. Its registration is guarded by
 * a mutex, while the shader constants and the device context used here are shared with other
 * drawing.
 */
#include "graphics/WipeMask.h"

#include <algorithm>
#include <cmath>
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
  // The function is copied under the lock and called after its release, so loading a picture does
  // not block registration, and the function may itself register another one.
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
  // Returns the registered prototype itself, so all callers work with one object. A missing
  // service, an unknown name and an effect without the interface all end in the same exception.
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
  // Half the width of the soft edge in brightness. Even with blur 0 it is 16 / 384, about 0.04, so
  // the edge is never a hard step and its two limits never coincide.
  const float band = static_cast<float>(blur + 16) / 384.0f;
  // The centre runs from 1 + band at progress 0 to -band at progress 1, so at both ends the edge
  // lies wholly outside the brightness range 0 to 1. With blur 80 the band is 0.25 and the centre
  // goes from 1.25 through 0.5 to -0.25.
  const float centre = 1.0f - (2.0f * band + 1.0f) * progress + band;
  float scale[2] = {1.0f, 1.0f};
  if (fit) {
    // The picture's aspect ratio divided by the mask's. A square picture on a 1920 x 1080 mask
    // gives 0.5625, which becomes scale[1]; a ratio of 2 gives scale[0] = 0.5. The other factor
    // stays 1, so neither exceeds 1.
    const float m = (static_cast<float>(height) * static_cast<float>(image.width)) /
                    (static_cast<float>(width) * static_cast<float>(image.height));
    if (m >= 1) {
      scale[0] = 1.0f / m;
    } else {
      scale[1] = m;
    }
  }
  const BuiltinShaders& builtins = BuiltinShaders::get();
  // This buffer belongs to the shared shader list, so all its values are set anew before the
  // upload: the edge's limits at bytes 0 and 4 and the two scales at 8.
  Shader::ConstantBufferCopy<16>& constant = builtins.shaders->constant16;
  constant.set(0, centre - band);
  constant.set(4, centre + band);
  constant.set(8, scale);
  constant.upload();
  Direct3DService& d3d = Direct3DService::Get();
  Gpu::SamplerState* sampler = (*builtins.samplers)[1].createResource();
  // The service's record avoids setting the same sampler twice; it must be updated along with the
  // context.
  if (d3d.bound.pixelSampler0 != sampler) {
    d3d.context->setSamplers(Gpu::ShaderStage::Pixel, 0, 1, &sampler);
    d3d.bound.pixelSampler0 = sampler;
  }
  builtins.shaders->luminanceMask.drawResourceFromResource(*mask, image, constant.buffer.get(), nullptr);
  return mask;
}

// The shape at the progress, in its box in the middle of a width x height mask; null when the box
// is empty.
std::shared_ptr<Platform::Draw::PathGeometry> shapeGeometry(const Resource::PathData& shape, uint32_t width,
                                                            uint32_t height, float progress, float scale, bool fit) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  float boxW, boxH;
  // With fit the box is a square on the longer side, otherwise it keeps the mask's proportions.
  // For a 200 x 100 mask at progress 0.5 and scale 1, that is 100 x 100 at (50, 0) or 100 x 50 at
  // (50, 25).
  if (fit) {
    boxW = boxH = progress * std::max(w, h) * scale;
  } else {
    boxW = progress * scale * w;
    boxH = progress * scale * h;
  }
  // Written as a negation so that NaN counts as empty too.
  if (!(boxW > 0 && boxH > 0)) return nullptr;
  return shape.createPathGeometry((w - boxW) * 0.5f, (h - boxH) * 0.5f, boxW, boxH);
}

// Fills the shape, moved by offset, into the mask: the drawing replaces the whole mask, cleared to
// transparent first.
void drawShape(ResourceBuffer& mask, const Platform::Draw::PathGeometry* geometry,
               const Platform::Draw::Point& offset = {}) {
  RenderTargetDirect3D target(mask);
  RenderTargetDirect3D::DrawScope scope(target);
  // Without geometry the scope still runs, which leaves a fully transparent mask.
  if (geometry) {
    const auto white = Resource::ColorBrush::create(System::ColorRGBA{1, 1, 1, 1});
    target.context().fillGeometry(*geometry, *white, offset);
  }
  scope.end();
}

// The blurred mask of a shape that covers a small part of it: the shape is drawn and blurred in a
// piece around it, far enough from the shape that the blur, clamped at the piece's edges, reads
// only transparent texels there, as it does in the whole mask; the whole mask is transparent
// around the piece. Null when the piece would be most of the mask (above three quarters).
std::shared_ptr<ResourceBuffer> blurredPiece(const Platform::Draw::PathGeometry& geometry, uint32_t width,
                                             uint32_t height, int32_t blur) {
  const Platform::Draw::Rect bounds = geometry.getBounds();
  // The edge's antialiased texels reach one texel past the bounds; the blur reaches blur texels.
  const double margin = static_cast<double>(blur) + 2;
  const auto clampTo = [](double v, uint32_t length) {
    // Clamped before the conversion, because a double outside the integer's range has no defined
    // result.
    return static_cast<int64_t>(std::clamp(v, 0.0, static_cast<double>(length)));
  };
  const int64_t x0 = clampTo(std::floor(bounds.left - margin), width);
  const int64_t y0 = clampTo(std::floor(bounds.top - margin), height);
  const int64_t x1 = clampTo(std::ceil(bounds.right + margin), width);
  const int64_t y1 = clampTo(std::ceil(bounds.bottom + margin), height);
  // The first two tests catch a shape that lies outside the mask. The third compares areas in
  // 64-bit integers: in a 1000 x 1000 mask a piece of 870 x 870 gives 3,027,600 against 3,000,000
  // and is refused.
  if (x1 <= x0 || y1 <= y0 || 4 * (x1 - x0) * (y1 - y0) > 3 * static_cast<int64_t>(width) * height) return nullptr;
  static constexpr float kClear[4] = {0, 0, 0, 0};
  std::shared_ptr<ResourceBuffer> piece =
      makeMask(static_cast<uint32_t>(x1 - x0), static_cast<uint32_t>(y1 - y0), kClear);
  // The negative offset moves the shape from mask coordinates to those of the piece, whose origin
  // is (x0, y0).
  drawShape(*piece, &geometry, {static_cast<float>(-x0), static_cast<float>(-y0)});
  defaultEffect<MaskBlur>(L"ぼかし").blurMask(piece, blur, 0.0f, 2);
  // The piece is pasted back at (x0, y0), which is right only if the blur has kept its size;
  // otherwise the caller blurs the whole mask.
  if (piece->width != x1 - x0 || piece->height != y1 - y0) return nullptr;
  // Takes the piece's format, since a region copy needs compatible formats on both sides.
  auto mask = std::make_shared<ResourceBuffer>(width, height, piece->format);
  // The copy below writes the box alone, so the rest has to be cleared first.
  mask->clear(kClear);
  const Gpu::Box box{0, 0, 0, piece->width, piece->height, 1};
  Direct3DService::Get().context->copySubresourceRegion(mask->texture.get(), static_cast<uint32_t>(x0),
                                                        static_cast<uint32_t>(y0), piece->texture.get(), &box);
  return mask;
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
  // The clipping effects cut away from a mask that starts opaque, while shapes are filled into one
  // that starts transparent.
  static constexpr float kOpaque[4] = {0, 0, 0, 1};
  static constexpr float kClear[4] = {0, 0, 0, 0};
  switch (entry.kind) {
    case Resource::TransitionEntry::Clock: {
      MaskFanClip& clip = defaultEffect<MaskFanClip>(L"扇クリッピング");
      auto mask = makeMask(width, height, kOpaque);
      // The angle shrinks from -360 degrees at progress 0 to 0 at progress 1; at 0.25 it is -270.
      clip.clipFan(*mask, 90.0f, (1.0f - progress) * -360.0f, 0.0f, 0.0f, blur, false);
      return mask;
    }
    case Resource::TransitionEntry::Horizontal:
    case Resource::TransitionEntry::Vertical: {
      MaskLineClip& clip = defaultEffect<MaskLineClip>(L"斜めクリッピング");
      auto mask = makeMask(width, height, kOpaque);
      if (entry.kind == Resource::TransitionEntry::Horizontal) {
        // The line's offset is measured from the middle and runs over the full width: for 1920 it
        // goes from -960 to 960, and at progress 0.25 it is -480. The vertical case does the same
        // with the height.
        clip.clipLine(*mask, -90.0f, 0.0f, (progress - 0.5f) * static_cast<float>(width), 0.0f, blur);
      } else {
        clip.clipLine(*mask, 0.0f, 0.0f, 0.0f, (progress - 0.5f) * static_cast<float>(height), blur);
      }
      return mask;
    }
    default: {
      const std::shared_ptr<Platform::Draw::PathGeometry> geometry =
          shapeGeometry(*entry.shape, width, height, progress, entry.scale, fit);
      // The piece is tried first because blurring a small area is less work. Null from it is no
      // failure: the code below draws and blurs the whole mask instead.
      if (geometry && blur > 0) {
        if (std::shared_ptr<ResourceBuffer> mask = blurredPiece(*geometry, width, height, blur)) return mask;
      }
      auto mask = makeMask(width, height, kClear);
      // At progress 0 the geometry is null and the mask stays transparent.
      drawShape(*mask, geometry.get());
      if (blur > 0) defaultEffect<MaskBlur>(L"ぼかし").blurMask(mask, blur, 0.0f, 2);
      return mask;
    }
  }
}

}  // namespace Media
