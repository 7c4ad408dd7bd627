#pragma once

#include <cstdint>
#include <memory>

#include "platform/gpu/GpuObjects.h"

namespace Media {

class RenderBuffer;
class ResourceBuffer;

// One GPU image as script shaders and pixel functions name it. The wrapper does not own the image;
// it owns at most one private copy, made for a snapshot view and released with it.
// Threads: the rendering thread of the object, as the whole graphics layer.
class ShaderBufferInstance {
 public:
  virtual ~ShaderBufferInstance();
  // The image as the only render target, with a viewport of its size.
  virtual void setRenderTarget() = 0;
  virtual Platform::Gpu::ShaderResourceView* getShaderResourceView() = 0;
  // Made on first use.
  virtual Platform::Gpu::UnorderedAccessView* getUnorderedAccessView() = 0;
  // A view of a copy of the image as it is now (the copy replaces an older one).
  Platform::Gpu::ShaderResourceView* getSnapshotView();
  virtual uint32_t getWidth() const = 0;
  virtual uint32_t getHeight() const = 0;
  // The wrapped image's identity.
  virtual const void* getBuffer() const = 0;

 protected:
  virtual std::unique_ptr<ResourceBuffer> makeSnapshot() = 0;

 private:
  std::unique_ptr<ResourceBuffer> snapshot_;
};

// An image of the object or of the temporary image cache.
class ShaderResourceBuffer final : public ShaderBufferInstance {
 public:
  explicit ShaderResourceBuffer(std::shared_ptr<ResourceBuffer> buffer);
  ~ShaderResourceBuffer() override;
  void setRenderTarget() override;
  Platform::Gpu::ShaderResourceView* getShaderResourceView() override;
  Platform::Gpu::UnorderedAccessView* getUnorderedAccessView() override;
  uint32_t getWidth() const override;
  uint32_t getHeight() const override;
  const void* getBuffer() const override { return buffer_.get(); }
  ResourceBuffer& buffer() const { return *buffer_; }

 protected:
  std::unique_ptr<ResourceBuffer> makeSnapshot() override;

 private:
  std::shared_ptr<ResourceBuffer> buffer_;
};

// The scene frame.
class ShaderRenderBuffer final : public ShaderBufferInstance {
 public:
  explicit ShaderRenderBuffer(RenderBuffer& frame) : frame_(frame) {}
  ~ShaderRenderBuffer() override;
  void setRenderTarget() override;
  Platform::Gpu::ShaderResourceView* getShaderResourceView() override;
  Platform::Gpu::UnorderedAccessView* getUnorderedAccessView() override;
  uint32_t getWidth() const override;
  uint32_t getHeight() const override;
  const void* getBuffer() const override { return &frame_; }

 protected:
  std::unique_ptr<ResourceBuffer> makeSnapshot() override;

 private:
  RenderBuffer& frame_;
};

}  // namespace Media
