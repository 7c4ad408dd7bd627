#pragma once

#include <cmath>
#include <cstdint>
#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectContext.h"
#include "effect/EffectItemNumber.h"
#include "effects/anchor/AnchorEffects.h"
#include "foundation/Exception.h"
#include "graphics/BuiltinShaders.h"
#include "graphics/ResourceBuffer.h"
#include "project/Scene.h"

namespace Effect {

// The definition side every built-in video filter shares: the header of a filter for video and
// create(). The class sets its label after building its items.
template <typename Derived>
class VideoFilter : public EffectBase {
 public:
  std::shared_ptr<EffectBase> create() const override { return std::make_shared<Derived>(); }

 protected:
  explicit VideoFilter(const wchar_t* name)
      : EffectBase(name, EffectKind::Filter, EffectMedia::Video, EffectMenuClass::Video) {}
};

// A video filter whose "X" and "Y" are a point on the picture with a move handle.
template <typename Derived>
class AnchorVideoFilter : public MoveXYAnchorEffect {
 public:
  std::shared_ptr<EffectBase> create() const override { return std::make_shared<Derived>(); }

 protected:
  explicit AnchorVideoFilter(const wchar_t* name)
      : MoveXYAnchorEffect(name, EffectKind::Filter, EffectMedia::Video, EffectMenuClass::Video) {}
};

// A video filter with GPU resources of its own: one Resource per class (its shaders and constant
// buffers), made on the prototype by createResource when the effect is registered and shared with
// every instance that the registry makes from it, so that shaders are created once per class.
// Resource is built on the UI thread with the Direct3D service present.
template <typename Derived, typename Resource, typename Base = VideoFilter<Derived>>
class ResourceFilter : public Base {
 public:
  using CommonResource = Resource;

  void createResource() override { resource_ = std::make_shared<Resource>(); }
  void shareResource(const EffectBase& prototype) override {
    if (const auto* source = dynamic_cast<const Derived*>(&prototype)) resource_ = source->resource_;
  }
  // The shared resource; "filter resource not created." before createResource or shareResource.
  Resource& resource() const {
    if (!resource_) throw System::makeException("Effect::ResourceFilter::resource", "filter resource not created.");
    return *resource_;
  }
  const std::shared_ptr<Resource>& sharedResource() const { return resource_; }

 protected:
  using Base::Base;

 private:
  std::shared_ptr<Resource> resource_;
};

namespace Filter {

// Sizes and counts read from items are rounded half away from zero.
inline int32_t roundedValue(const EffectItemNumber& item, const EffectContext& context) {
  return static_cast<int32_t>(std::lround(item.getValue(context)));
}

// The shared 16-byte constant buffer of the built-in shaders, for passes with small parameters.
inline Shader::ConstantBufferCopy<16>& sharedConstant() { return Media::BuiltinShaders::get().shaders->constant16; }

// The formats the filters draw into: the device's pixel format, or half floats where sums of
// exponential colours need the range.
inline Media::Gpu::Format pixelFormat() { return Media::Direct3DService::Get().pixelFormat; }
constexpr Media::Gpu::Format kHalfFloat = Media::Gpu::Format::R16G16B16A16_FLOAT;

// The built-in shader list.
inline Shader::ShaderList& builtinShaders() { return *Media::BuiltinShaders::get().shaders; }
// Seconds from the object's first frame to the context's (fractional) time.
inline double secondsIntoObject(const EffectContext& context) {
  const Edit::Scene& scene = *context.scene;
  return (context.time - context.object->start) * scene.videoScale / scene.videoRate;
}

inline std::shared_ptr<Media::ResourceBuffer> newImage(uint32_t width, uint32_t height) {
  return std::make_shared<Media::ResourceBuffer>(width, height);
}
inline std::shared_ptr<Media::ResourceBuffer> newImage(uint32_t width, uint32_t height, Media::Gpu::Format format) {
  return std::make_shared<Media::ResourceBuffer>(width, height, format);
}

}  // namespace Filter

}  // namespace Effect
