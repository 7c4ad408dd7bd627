/*
 * Gives two kinds of GPU image, a shared resource buffer and the scene frame, one interface for
 * binding as a target, reading and unordered access. Callers ask the base class for a snapshot
 * view, and it calls back into the subclass's makeSnapshot for the copy. The views are handed out
 * as raw pointers, so the caller owns none of them.
 */
#include "graphics/ShaderBufferInstance.h"

#include "graphics/Direct3DService.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"

namespace Media {

// Defined here because the header only forward-declares ResourceBuffer, and destroying the
// snapshot's unique_ptr needs the complete type.
ShaderBufferInstance::~ShaderBufferInstance() = default;

Platform::Gpu::ShaderResourceView* ShaderBufferInstance::getSnapshotView() {
  // The new copy is made before the old one is released, so both exist for a moment. Do not keep a
  // view pointer from an earlier call past this line.
  snapshot_ = makeSnapshot();
  if (!snapshot_) return nullptr;
  if (!snapshot_->shaderResourceView) snapshot_->createShaderResourceView();
  return snapshot_->shaderResourceView.get();
}

ShaderResourceBuffer::ShaderResourceBuffer(std::shared_ptr<ResourceBuffer> buffer) : buffer_(std::move(buffer)) {}
ShaderResourceBuffer::~ShaderResourceBuffer() = default;

void ShaderResourceBuffer::setRenderTarget() { Direct3DService::Get().setRenderTarget(*buffer_); }

Platform::Gpu::ShaderResourceView* ShaderResourceBuffer::getShaderResourceView() {
  if (!buffer_->shaderResourceView) buffer_->createShaderResourceView();
  return buffer_->shaderResourceView.get();
}

Platform::Gpu::UnorderedAccessView* ShaderResourceBuffer::getUnorderedAccessView() {
  if (!buffer_->unorderedAccessView) buffer_->createUnorderedAccessView();
  return buffer_->unorderedAccessView.get();
}

uint32_t ShaderResourceBuffer::getWidth() const { return buffer_->width; }
uint32_t ShaderResourceBuffer::getHeight() const { return buffer_->height; }
std::unique_ptr<ResourceBuffer> ShaderResourceBuffer::makeSnapshot() { return buffer_->clone(); }

ShaderRenderBuffer::~ShaderRenderBuffer() = default;

void ShaderRenderBuffer::setRenderTarget() { Direct3DService::Get().setRenderTarget(frame_); }
Platform::Gpu::ShaderResourceView* ShaderRenderBuffer::getShaderResourceView() {
  return frame_.createShaderResourceView();
}
Platform::Gpu::UnorderedAccessView* ShaderRenderBuffer::getUnorderedAccessView() {
  return frame_.createUnorderedAccessView();
}
uint32_t ShaderRenderBuffer::getWidth() const { return frame_.width; }
uint32_t ShaderRenderBuffer::getHeight() const { return frame_.height; }
std::unique_ptr<ResourceBuffer> ShaderRenderBuffer::makeSnapshot() { return frame_.createResourceBuffer(true); }

}  // namespace Media
