#include "render/LayerRun.h"

#include <array>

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
  // A frame still to be cleared whose first draw is not a pass of full-frame layers is cleared
  // before it; such a pass writes the background under its layers itself.
  if (clear_ && (items_.empty() || items_.front().copies != 0)) {
    clear_ = false;
    frame_.Direct3D.context->clearRenderTargetView(frame_.createRenderTargetView(), clearColor_.data());
  }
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
  // A slot without a layer holds the first picture; the pass's shader does not read it.
  std::array<float, kLayersPerPass> alpha{};
  std::array<uint32_t, kLayersPerPass> straight{};
  std::array<Gpu::ShaderResourceView*, kLayersPerPass> views{};
  bool anyStraight = false;
  for (size_t i = 0; i < kLayersPerPass; ++i) {
    const Item& layer = layers[i < count ? i : 0];
    // 8-bit texels cost less to fetch than the picture's half floats.
    const std::shared_ptr<Media::ResourceBuffer>& texels = layer.picture->straightTexels;
    views[i] = (texels ? *texels : *layer.picture).getShaderResourceView();
    straight[i] = texels ? 1 : 0;
    alpha[i] = i < count ? layer.alpha : 0.0f;
    anyStraight = anyStraight || (i < count && texels);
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
  constant.set(32, straight);
  constant.upload();
  Gpu::Buffer* buffer = constant.buffer.get();
  d3d.context->setConstantBuffers(Gpu::ShaderStage::Pixel, 0, 1, &buffer);
  d3d.setRenderTarget(frame_);
  d3d.context->setShaderResources(Gpu::ShaderStage::Pixel, 0, kLayersPerPass, views.data());
  // The shader of the pass reads exactly its layers, and converts texels only where one is straight.
  Media::PixelShader& compose = shaders.composeLayers[anyStraight ? 1 : 0][count - 1];
  compose.drawFunction(compose, overBackground ? nullptr : (*builtins.blends)[0].createResource(), nullptr);
  std::array<Gpu::ShaderResourceView*, kLayersPerPass> none{};
  d3d.context->setShaderResources(Gpu::ShaderStage::Pixel, 0, kLayersPerPass, none.data());
  d3d.context->setRenderTarget(nullptr);
}

}  // namespace Render
