#pragma once

#include <cstdint>
#include <memory>

#include "platform/gpu/GpuTypes.h"

// The objects a Device creates. They are shared: views keep their resource, the context keeps what is
// bound. When the last reference goes, the object's Vulkan handles are freed once the GPU has passed
// the last submission that may use them. Objects may be released on any thread.
namespace Platform::Gpu {

class Object : public std::enable_shared_from_this<Object> {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;
  // Unique for the life of the process; never reused.
  uint32_t id() const { return id_; }

 protected:
  Object();

 private:
  uint32_t id_;
};

class Texture2D : public Object {
 public:
  const Texture2DDesc& desc() const { return desc_; }

 protected:
  explicit Texture2D(const Texture2DDesc& desc) : desc_(desc) {}
  Texture2DDesc desc_;
};

class Buffer : public Object {
 public:
  const BufferDesc& desc() const { return desc_; }

 protected:
  explicit Buffer(const BufferDesc& desc) : desc_(desc) {}
  BufferDesc desc_;
};

// Views name the resource they were made from; a texture view covers mip 0 and slice 0.
class ShaderResourceView : public Object {
 public:
  virtual Texture2D* texture() const = 0;  // null for a buffer view
  virtual Buffer* buffer() const = 0;
};

class RenderTargetView : public Object {
 public:
  virtual Texture2D* texture() const = 0;
};

class UnorderedAccessView : public Object {
 public:
  virtual Texture2D* texture() const = 0;
  virtual Buffer* buffer() const = 0;
};

class BlendState : public Object {
 public:
  const BlendDesc& desc() const { return desc_; }

 protected:
  explicit BlendState(const BlendDesc& desc) : desc_(desc) {}
  BlendDesc desc_;
};

class SamplerState : public Object {
 public:
  const SamplerDesc& desc() const { return desc_; }

 protected:
  explicit SamplerState(const SamplerDesc& desc) : desc_(desc) {}
  SamplerDesc desc_;
};

class RasterizerState : public Object {
 public:
  const RasterizerDesc& desc() const { return desc_; }

 protected:
  explicit RasterizerState(const RasterizerDesc& desc) : desc_(desc) {}
  RasterizerDesc desc_;
};

class Shader : public Object {
 public:
  const ShaderReflection& reflection() const { return reflection_; }

 protected:
  Shader() = default;
  ShaderReflection reflection_;
};

class VertexShader : public Shader {};
class PixelShader : public Shader {};
class ComputeShader : public Shader {};

class InputLayout : public Object {};

using Texture2DPtr = std::shared_ptr<Texture2D>;
using BufferPtr = std::shared_ptr<Buffer>;
using ShaderResourceViewPtr = std::shared_ptr<ShaderResourceView>;
using RenderTargetViewPtr = std::shared_ptr<RenderTargetView>;
using UnorderedAccessViewPtr = std::shared_ptr<UnorderedAccessView>;
using BlendStatePtr = std::shared_ptr<BlendState>;
using SamplerStatePtr = std::shared_ptr<SamplerState>;
using RasterizerStatePtr = std::shared_ptr<RasterizerState>;
using VertexShaderPtr = std::shared_ptr<VertexShader>;
using PixelShaderPtr = std::shared_ptr<PixelShader>;
using ComputeShaderPtr = std::shared_ptr<ComputeShader>;
using InputLayoutPtr = std::shared_ptr<InputLayout>;

}  // namespace Platform::Gpu
