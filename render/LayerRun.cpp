#include "render/LayerRun.h"

#include <algorithm>

#include "graphics/BuiltinShaders.h"
#include "graphics/Direct3DService.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "graphics/ShaderList.h"

namespace Render {

namespace Gpu = Platform::Gpu;

void LayerRun::clearFirst(const std::array<float, 4>& color) {
  clear_ = true;
  clearColor_ = color;
}

void LayerRun::add(std::shared_ptr<Media::ResourceBuffer> picture, float alpha) {
  layers_.push_back({std::move(picture), alpha});
  if (layers_.size() == kLayersPerPass) draw();
}

void LayerRun::draw() {
  if (clear_ && layers_.empty()) {
    clear_ = false;
    frame_.Direct3D.context->clearRenderTargetView(frame_.createRenderTargetView(), clearColor_.data());
    return;
  }
  for (size_t first = 0; first < layers_.size(); first += kLayersPerPass) {
    drawPass(layers_.data() + first, std::min(kLayersPerPass, layers_.size() - first));
  }
  layers_.clear();
}

void LayerRun::drawPass(const Layer* layers, size_t count) {
  const Media::BuiltinShaders& builtins = Media::BuiltinShaders::get();
  Shader::ShaderList& shaders = *builtins.shaders;
  Media::Direct3DService& d3d = Media::Direct3DService::Get();
  // A slot without a layer holds the first picture: alpha 0 keeps the shader from reading it.
  std::array<float, kLayersPerPass> alpha{};
  std::array<Gpu::ShaderResourceView*, kLayersPerPass> views{};
  for (size_t i = 0; i < kLayersPerPass; ++i) {
    const Layer& layer = layers[i < count ? i : 0];
    views[i] = layer.picture->getShaderResourceView();
    alpha[i] = i < count ? layer.alpha : 0.0f;
  }
  // The first pass over a frame still to be cleared writes every pixel: the background goes under
  // the layers in the shader, and the frame's old contents are neither cleared nor read.
  const bool overBackground = clear_;
  clear_ = false;
  std::array<float, 4> below{};
  if (overBackground) {
    below = clearColor_;
    d3d.context->discardResource(frame_.texture.get());
  }
  auto& constant = shaders.composeConstant;
  constant.set(0, alpha);
  constant.set(16, below);
  constant.upload();
  Gpu::Buffer* buffer = constant.buffer.get();
  d3d.context->setConstantBuffers(Gpu::ShaderStage::Pixel, 0, 1, &buffer);
  d3d.setRenderTarget(frame_);
  d3d.context->setShaderResources(Gpu::ShaderStage::Pixel, 0, kLayersPerPass, views.data());
  shaders.composeLayers.drawFunction(shaders.composeLayers,
                                     overBackground ? nullptr : (*builtins.blends)[0].createResource(), nullptr);
  std::array<Gpu::ShaderResourceView*, kLayersPerPass> none{};
  d3d.context->setShaderResources(Gpu::ShaderStage::Pixel, 0, kLayersPerPass, none.data());
  d3d.context->setRenderTarget(nullptr);
}

}  // namespace Render
