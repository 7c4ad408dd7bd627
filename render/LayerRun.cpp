#include "render/LayerRun.h"

#include <array>

#include "graphics/BuiltinShaders.h"
#include "graphics/Direct3DService.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "graphics/ShaderList.h"

namespace Render {

namespace Gpu = Platform::Gpu;

void LayerRun::add(std::shared_ptr<Media::ResourceBuffer> picture, float alpha) {
  items_.push_back({std::move(picture), alpha, {}, 0, 0});
  if (++trailingLayers_ == kLayersPerPass) draw();
}

void LayerRun::addCopy(const std::shared_ptr<Media::ResourceBuffer>& picture, const Media::QuadCopyStyle& style,
                       const Media::QuadCopy& copy) {
  trailingLayers_ = 0;
  if (items_.empty() || items_.back().copies == 0 || items_.back().picture != picture ||
      !(items_.back().style == style) || items_.back().copies == Media::kMaxQuadCopies) {
    items_.push_back({picture, 0, style, copies_.size(), 0});
    ++heldPictures_;
  }
  copies_.push_back(copy);
  ++items_.back().copies;
  if (heldPictures_ == kMaxHeldPictures) draw();
}

void LayerRun::draw() {
  for (size_t i = 0; i < items_.size();) {
    const Item& item = items_[i];
    if (item.copies != 0) {
      Media::drawQuadCopies(frame_, *item.picture, item.style, copies_.data() + item.first, item.copies);
      ++i;
      continue;
    }
    size_t count = 1;
    while (count < kLayersPerPass && i + count < items_.size() && items_[i + count].copies == 0) ++count;
    drawPass(&item, count);
    i += count;
  }
  items_.clear();
  copies_.clear();
  trailingLayers_ = 0;
  heldPictures_ = 0;
}

void LayerRun::drawPass(const Item* layers, size_t count) {
  const Media::BuiltinShaders& builtins = Media::BuiltinShaders::get();
  Shader::ShaderList& shaders = *builtins.shaders;
  Media::Direct3DService& d3d = Media::Direct3DService::Get();
  // A slot without a layer holds the first picture: alpha 0 keeps the shader from reading it.
  std::array<float, kLayersPerPass> alpha{};
  std::array<Gpu::ShaderResourceView*, kLayersPerPass> views{};
  for (size_t i = 0; i < kLayersPerPass; ++i) {
    const Item& layer = layers[i < count ? i : 0];
    views[i] = layer.picture->getShaderResourceView();
    alpha[i] = i < count ? layer.alpha : 0.0f;
  }
  auto& constant = shaders.constant16;
  constant.set(0, alpha);
  constant.upload();
  Gpu::Buffer* buffer = constant.buffer.get();
  d3d.context->setConstantBuffers(Gpu::ShaderStage::Pixel, 0, 1, &buffer);
  d3d.setRenderTarget(frame_);
  d3d.context->setShaderResources(Gpu::ShaderStage::Pixel, 0, kLayersPerPass, views.data());
  shaders.composeLayers.drawFunction(shaders.composeLayers, (*builtins.blends)[0].createResource(), nullptr);
  std::array<Gpu::ShaderResourceView*, kLayersPerPass> none{};
  d3d.context->setShaderResources(Gpu::ShaderStage::Pixel, 0, kLayersPerPass, none.data());
  d3d.context->setRenderTarget(nullptr);
}

}  // namespace Render
