/*
 * Holds a frame's GPU texture, hands out views and auxiliary images made on first request, and
 * carries finished pixels to other frames or to CPU memory. The constructors make no texture, so
 * createTexture2D() comes before views, copies or read-backs. Format conversions draw through the
 * shared built-in shaders into a second frame, which is then copied to a staging buffer and
 * mapped. The scaling passes share one constant buffer, so one pass is drawn before the next is
 * set up.
 */
#include "graphics/RenderBuffer.h"

#include <cstring>

#include "foundation/Exception.h"
#include "graphics/BuiltinShaders.h"
#include "graphics/CpuAccessBuffer.h"
#include "graphics/GpuCall.h"
#include "graphics/ImageBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "graphics/ResourceConvert.h"

namespace Media {

namespace {

void clearDepth(ResourceBuffer& buffer) {
  const float zero[4] = {0, 0, 0, 0};
  buffer.Direct3D.context->clearUnorderedAccessViewFloat(buffer.getUnorderedAccessView(), zero);
}

void clearWork(ResourceBuffer& buffer) {
  const float transparent[4] = {0, 0, 0, 0};
  buffer.clear(transparent);
}

// Normals with alpha -1: nothing drawn there.
void clearNormals(ResourceBuffer& buffer) {
  const float empty[4] = {0, 0, 0, -1};
  buffer.clear(empty);
}

void clearShadow(ResourceBuffer& buffer) {
  const float farthest[4] = {1, 1, 1, 1};
  buffer.Direct3D.context->clearUnorderedAccessViewFloat(buffer.getUnorderedAccessView(), farthest);
}

// The staging copy of a frame, mapped while it lives.
struct MappedFrame {
  CpuAccessBuffer staging;
  Gpu::MappedSubresource mapped;
  CpuAccessBuffer::unmap scope;

  // Members are initialised in declaration order, and the comma expression copies the texture
  // before mapping, so the mapping sees the new pixels. Destruction runs backwards: `scope` goes
  // before the staging buffer it was made from.
  MappedFrame(RenderBuffer& frame, Gpu::Texture2D* texture, Gpu::Format format)
      : staging(frame.width, frame.height, format),
        mapped((staging.copyFrom(texture), staging.map())),
        scope(staging) {}
};

}  // namespace

RenderBuffer::RenderBuffer() : RenderBuffer(Direct3DService::Get().pixelFormat) {}

RenderBuffer::RenderBuffer(Gpu::Format format)
    : Direct3D(Direct3DService::Get()), format(format), sampleDesc(Direct3D.sampleDesc) {}

RenderBuffer::~RenderBuffer() { releaseResources(); }

void RenderBuffer::createTexture2D(uint32_t newWidth, uint32_t newHeight) {
  // The texture is tested too because releaseResources() leaves width and height alone: after a
  // release, or a creation that threw, the same size must still build a texture.
  if (texture && newWidth == width && newHeight == height) return;
  width = newWidth;
  height = newHeight;
  // Drops the old views with the old texture; the view getters test only their own pointer and
  // would otherwise keep returning a view of the former texture.
  releaseResources();
  Gpu::Texture2DDesc desc;
  desc.width = width;
  desc.height = height;
  desc.format = format;
  desc.sampleDesc = sampleDesc;
  desc.bindFlags = Gpu::BindRenderTarget | Gpu::BindShaderResource;
  if (format == Direct3D.pixelFormat) desc.bindFlags |= Gpu::BindUnorderedAccess;
  checkGpuCall(Direct3D.device->createTexture2D(desc, nullptr, texture), "Direct3D.device->CreateTexture2D",
               "Media::RenderBuffer::createTexture2D");
}

// The frame keeps ownership: the returned pointer is good until releaseResources(), which a size
// change also calls, so fetch it again after createTexture2D().
Gpu::RenderTargetView* RenderBuffer::createRenderTargetView() {
  if (!renderTargetView) {
    checkGpuCall(Direct3D.device->createRenderTargetView(texture, renderTargetView),
                 "Direct3D.device->CreateRenderTargetView", "Media::RenderBuffer::createRenderTargetView");
  }
  return renderTargetView.get();
}

Gpu::ShaderResourceView* RenderBuffer::createShaderResourceView() {
  if (!shaderResourceView) {
    checkGpuCall(Direct3D.device->createShaderResourceView(texture, shaderResourceView),
                 "Direct3D.device->CreateShaderResourceView", "Media::RenderBuffer::createShaderResourceView");
  }
  return shaderResourceView.get();
}

Gpu::UnorderedAccessView* RenderBuffer::createUnorderedAccessView() {
  if (!unorderedAccessView) {
    checkGpuCall(Direct3D.device->createUnorderedAccessView(texture, unorderedAccessView),
                 "Direct3D.device->CreateUnorderedAccessView", "Media::RenderBuffer::createUnorderedAccessView");
  }
  return unorderedAccessView.get();
}

void RenderBuffer::releaseResources() {
  unorderedAccessView.reset();
  shaderResourceView.reset();
  renderTargetView.reset();
  texture.reset();
}

std::unique_ptr<ResourceBuffer> RenderBuffer::createResourceBuffer(bool copyDirectly) {
  auto copy = std::make_unique<ResourceBuffer>(width, height);
  if (copyDirectly) {
    Direct3D.context->copyResource(copy->texture.get(), texture.get());
  } else {
    BuiltinShaders::get().shaders->copyOpaque.drawResourceFromRender(*copy, *this);
  }
  return copy;
}

// The slot is both cache and owner: an empty one is filled and cleared, a filled one is returned
// with whatever was drawn into it. Clearing it between frames is the job of clearBuffers().
ResourceBuffer& RenderBuffer::auxiliary(std::unique_ptr<ResourceBuffer>& slot, Gpu::Format auxiliaryFormat,
                                        void (*clearIt)(ResourceBuffer&)) {
  if (!slot) {
    slot = std::make_unique<ResourceBuffer>(width, height, auxiliaryFormat);
    clearIt(*slot);
  }
  return *slot;
}

ResourceBuffer& RenderBuffer::getDepthBuffer() { return auxiliary(depthBuffer, Gpu::Format::R32_FLOAT, clearDepth); }
ResourceBuffer& RenderBuffer::getWorkBuffer() { return auxiliary(workBuffer, format, clearWork); }
ResourceBuffer& RenderBuffer::getDepthBuffer2() { return auxiliary(depthBuffer2, Gpu::Format::R32_FLOAT, clearDepth); }
ResourceBuffer& RenderBuffer::getFloatBuffer() {
  return auxiliary(floatBuffer, Gpu::Format::R16G16B16A16_FLOAT, clearNormals);
}
ResourceBuffer& RenderBuffer::getFloatBuffer2() {
  return auxiliary(floatBuffer2, Gpu::Format::R16G16B16A16_FLOAT, clearNormals);
}

ResourceBuffer& RenderBuffer::getShadowBuffer(size_t index) {
  // Both lists are checked because clearLights() empties the lights but keeps the shadow slots.
  // With three lights in one frame and one in the next, slots 0 to 2 exist but index 1 throws.
  if (index >= lights.size() || index >= shadowBuffers.size()) {
    throw System::makeException("Media::RenderBuffer::getShadowBuffer", "invalid vector subscript");
  }
  std::unique_ptr<ResourceBuffer>& slot = shadowBuffers[index];
  if (!slot) {
    const auto size = static_cast<uint32_t>(Direct3D.shadowBufferSize);
    slot = std::make_unique<ResourceBuffer>(size, size, Gpu::Format::R32G32_FLOAT);
    clearShadow(*slot);
  }
  return *slot;
}

void RenderBuffer::addLight(const LightRecord& light) {
  lights.push_back(light);
  // Slots grow to the largest number of lights seen and do not shrink: after three lights, a later
  // frame with two adds none, while a fourth light adds an empty slot that getShadowBuffer() fills
  // on demand.
  if (shadowBuffers.size() < lights.size()) shadowBuffers.emplace_back();
}

void RenderBuffer::clearBuffers() {
  if (depthBuffer) clearDepth(*depthBuffer);
  if (workBuffer) clearWork(*workBuffer);
  if (depthBuffer2) clearDepth(*depthBuffer2);
  if (floatBuffer) clearNormals(*floatBuffer);
  if (floatBuffer2) clearNormals(*floatBuffer2);
  for (auto& shadow : shadowBuffers) {
    if (shadow) clearShadow(*shadow);
  }
}

namespace {

// The axis pass from source size `from` to `to` (ratio and limit in the shared constant).
PixelShader& axisPass(Shader::ShaderList& shaders, bool horizontal, uint32_t from, uint32_t to) {
  // The constant is shared by the four passes and overwritten here, so the returned pass must be
  // drawn before the next call. From 1920 to 1280 it holds the ratio 1.5 and the last source index
  // 1919.
  Shader::ConstantBufferCopy<16>& constant = shaders.constant16;
  constant.set(0, static_cast<float>(from) / static_cast<float>(to));
  constant.set(4, static_cast<int32_t>(from) - 1);
  constant.upload();
  if (horizontal) return to > from ? shaders.stretchLinearX : shaders.shrinkAreaX;
  return to > from ? shaders.stretchLinearY : shaders.shrinkAreaY;
}

}  // namespace

void RenderBuffer::resampleFrom(RenderBuffer& source) {
  if (source.width == width && source.height == height) {
    Direct3D.context->copyResource(texture.get(), source.texture.get());
    return;
  }
  Shader::ShaderList& shaders = *BuiltinShaders::get().shaders;
  Gpu::Buffer* constant = shaders.constant16.buffer.get();
  if (source.width == width || source.height == height) {
    const bool horizontal = source.width != width;
    PixelShader& pass =
        horizontal ? axisPass(shaders, true, source.width, width) : axisPass(shaders, false, source.height, height);
    // This draw call takes no constant, so the buffer is bound to pixel slot 0 by hand; the
    // two-pass draws below receive it as an argument.
    Direct3D.context->setConstantBuffers(Gpu::ShaderStage::Pixel, 0, 1, &constant);
    pass.drawRenderFromView(*this, source.createShaderResourceView(), nullptr);
    return;
  }
  // The intermediate has the new width and the old height: 1920x1080 to 1280x720 goes through
  // 1280x1080.
  ResourceBuffer columns(width, source.height, format);
  axisPass(shaders, true, source.width, width).drawResourceFromRenderConstant(columns, source, constant);
  axisPass(shaders, false, source.height, height).drawRenderFromResource(*this, columns, constant, nullptr);
}

std::shared_ptr<ImageBuffer> RenderBuffer::readToImageBuffer() {
  MappedFrame frame(*this, texture.get(), format);
  auto image = ImageBuffer::create(static_cast<int32_t>(format), width, static_cast<int32_t>(height),
                                   static_cast<int32_t>(frame.mapped.rowPitch));
  // The image keeps the mapping's row pitch, so a single copy takes all rows with any padding at
  // their ends; readers must step by the pitch, not by width times pixel size.
  std::memcpy(image->data(), frame.mapped.data, static_cast<size_t>(height) * frame.mapped.rowPitch);
  return image;
}

std::shared_ptr<ImageBuffer> RenderBuffer::readImage(Gpu::Format imageFormat, bool straightAlpha) {
  const auto number = static_cast<int32_t>(imageFormat);
  if (number == 107 || number == 13) return ResourceConvert().convert(*this, imageFormat);
  Shader::ShaderList& builtins = *BuiltinShaders::get().shaders;
  PixelShader* shader = &builtins.copy;
  if (imageFormat == Gpu::Format::R8G8B8A8_UNORM || imageFormat == Gpu::Format::B8G8R8A8_UNORM) {
    shader = straightAlpha ? &builtins.unpremultiply : &builtins.clampPremultiplied;
  } else if (imageFormat == Gpu::Format::B8G8R8X8_UNORM) {
    shader = &builtins.copyOpaque;
  }
  RenderBuffer converted(imageFormat);
  converted.createTexture2D(width, height);
  shader->drawRenderFromView(converted, createShaderResourceView(), nullptr);
  return converted.readToImageBuffer();
}

void RenderBuffer::copyToRGBA(void* destination) {
  if (format != Gpu::Format::R8G8B8A8_UNORM && format != Gpu::Format::B8G8R8A8_UNORM) {
    throw System::makeException("Media::RenderBuffer::copyToRGBA", "invalid pixel format.");
  }
  MappedFrame frame(*this, texture.get(), format);
  auto* out = static_cast<uint8_t*>(destination);
  const auto* in = static_cast<const uint8_t*>(frame.mapped.data);
  // Rows are written without gaps while the mapped ones may be padded, hence a copy per row: width
  // 100 writes 400 bytes, then steps the source by the pitch, say 512. Bytes keep the frame's own
  // channel order.
  const size_t row = static_cast<size_t>(width) * 4;
  for (uint32_t y = 0; y < height; ++y) {
    std::memcpy(out, in, row);
    out += row;
    in += frame.mapped.rowPitch;
  }
}

void readBackRenderBuffer(RenderBuffer& frame, std::mutex& mutex, ImageBuffer& image) {
  RenderBuffer bytes(Gpu::Format::R8G8B8A8_UNORM);
  bytes.createTexture2D(frame.width, frame.height);
  BuiltinShaders::get().shaders->copy.drawRenderFromView(bytes, frame.createShaderResourceView(), nullptr);
  MappedFrame mapped(bytes, bytes.texture.get(), bytes.format);
  // The draw, staging copy and mapping are done before locking, so a reader waits only for the
  // resize and the memory copy. Format, size and pixels change under one lock, so a reader holding
  // it never sees them mixed.
  std::lock_guard lock(mutex);
  image.format = static_cast<int32_t>(Gpu::Format::R8G8B8A8_UNORM);
  image.resize(frame.width, static_cast<int32_t>(frame.height), static_cast<int32_t>(mapped.mapped.rowPitch));
  std::memcpy(image.data(), mapped.mapped.data, static_cast<size_t>(frame.height) * mapped.mapped.rowPitch);
}

}  // namespace Media
