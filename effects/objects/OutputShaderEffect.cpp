#include "effects/objects/OutputShaderEffect.h"

#include <cmath>

#include "graphics/BuiltinShaders.h"
#include "graphics/Direct3DService.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "graphics/VertexList.h"
#include "render/RenderObject.h"

namespace Effect {

namespace {

namespace Gpu = Platform::Gpu;

constexpr uint32_t kSampleMask = 0xFFFFFFFFu;
constexpr size_t kBlendOver = 0;
constexpr size_t kBlendReplace = 4;
constexpr size_t kBlendAddAll = 18;

const Media::BuiltinShaders& builtins() { return Media::BuiltinShaders::get(); }

void bindBlendState(size_t index) {
  Media::Direct3DService& d3d = Media::Direct3DService::Get();
  Gpu::BlendState* state = (*builtins().blends)[index].createResource();
  if (d3d.bound.blendState != state) {
    d3d.context->setBlendState(state, nullptr, kSampleMask);
    d3d.bound.blendState = state;
  }
}

// drawConstant with the placement-and-projection product (stored transposed: the shaders read
// rows), the opacity and the blend mode, bound to slot 0 of both stages.
void uploadDrawConstant(const System::Matrix4& worldProjection, float alpha, int32_t blend) {
  Shader::ShaderList& shaders = *builtins().shaders;
  auto& constant = shaders.drawConstant;
  constant.set(0, System::transpose(worldProjection).m);
  constant.set(64, alpha);
  constant.set(68, blend);
  constant.upload();
  Gpu::DeviceContext& context = *Media::Direct3DService::Get().context;
  Gpu::Buffer* buffer = constant.buffer.get();
  context.setConstantBuffers(Gpu::ShaderStage::Vertex, 0, 1, &buffer);
  context.setConstantBuffers(Gpu::ShaderStage::Pixel, 0, 1, &buffer);
}

// The frame (or image) copy the blend modes read as "frameBuffer".
void bindFrameCopy(Media::ResourceBuffer& copy) {
  Gpu::ShaderResourceView* view = copy.getShaderResourceView();
  Media::Direct3DService::Get().context->setShaderResources(Gpu::ShaderStage::Pixel, 1, 1, &view);
}

int32_t roundHalfAway(float value) { return static_cast<int32_t>(std::lround(value)); }

// The normal-mode pipeline of a draw: the single-fetch shader where the placement allows it.
void bindNormalPipeline(Media::VertexList& geometry, bool sharedQuad, const System::Matrix4& worldProjection,
                        const Media::ResourceBuffer* picture, uint32_t targetWidth, uint32_t targetHeight) {
  if (sharedQuad && picture &&
      fetchesSingleTexel(worldProjection, picture->width, picture->height, targetWidth, targetHeight)) {
    geometry.bindFlatSinglePipeline();
  } else {
    geometry.bindFlatNormalPipeline();
  }
}

}  // namespace

// With one w at all four corners the footprint is the same at every pixel. The threshold stays
// below the fetch's own (1.05), so a placement near it keeps the supersampling shader; a picture
// at its own size (ratio 1) qualifies.
constexpr double kSingleTexelRatio = 1.04;

bool fetchesSingleTexel(const System::Matrix4& worldProjection, uint32_t width, uint32_t height,
                        uint32_t targetWidth, uint32_t targetHeight) {
  if (width == 0 || height == 0) return false;
  const float w = static_cast<float>(width) / 2;
  const float h = static_cast<float>(height) / 2;
  const System::Vector4 corners[4] = {
      System::transform({-w, -h, 0, 1}, worldProjection), System::transform({w, -h, 0, 1}, worldProjection),
      System::transform({-w, h, 0, 1}, worldProjection), System::transform({w, h, 0, 1}, worldProjection)};
  const float w0 = corners[0].w;
  if (!(w0 > 0)) return false;
  for (const System::Vector4& c : corners) {
    if (!(std::fabs(c.w - w0) <= 1e-6f * w0)) return false;
  }
  // Screen pixels per unit of u (a, c) and of v (b, d); their inverse gives uv per pixel.
  const float sx = static_cast<float>(targetWidth) / 2 / w0;
  const float sy = static_cast<float>(targetHeight) / 2 / w0;
  const double a = (corners[1].x - corners[0].x) * sx, c = (corners[1].y - corners[0].y) * sy;
  const double b = (corners[2].x - corners[0].x) * sx, d = (corners[2].y - corners[0].y) * sy;
  const double det = std::fabs(a * d - b * c);
  if (!(det > 0) || !std::isfinite(det)) return false;
  const double ratioX = (std::fabs(d) + std::fabs(b)) / det * width;
  const double ratioY = (std::fabs(c) + std::fabs(a)) / det * height;
  return ratioX < kSingleTexelRatio && ratioY < kSingleTexelRatio;
}

void OutputShaderEffect::setDrawStates(Gpu::SamplerState* sampler, bool culling, bool hasVertexList) {
  const Media::BuiltinShaders& b = builtins();
  Media::Direct3DService& d3d = Media::Direct3DService::Get();
  Gpu::SamplerState* s = sampler ? sampler : (*b.samplers)[hasVertexList ? 1 : 0].createResource();
  if (d3d.bound.pixelSampler0 != s) {
    d3d.context->setSamplers(Gpu::ShaderStage::Pixel, 0, 1, &s);
    d3d.bound.pixelSampler0 = s;
  }
  bindBlendState(kBlendOver);
  Gpu::RasterizerState* r = (*b.rasterizers)[culling ? 1 : 0].createResource();
  if (d3d.bound.rasterizerState != r) {
    d3d.context->setRasterizerState(r);
    d3d.bound.rasterizerState = r;
  }
}

void OutputShaderEffect::drawVertexList(Media::ResourceBuffer* picture, Media::VertexList& list) {
  Gpu::DeviceContext& context = *Media::Direct3DService::Get().context;
  if (!list.isEmpty()) {
    if (picture) {
      Gpu::ShaderResourceView* view = picture->getShaderResourceView();
      context.setShaderResources(Gpu::ShaderStage::Pixel, 0, 1, &view);
    }
    list.draw();
  }
  Gpu::ShaderResourceView* none[2] = {nullptr, nullptr};
  context.setShaderResources(Gpu::ShaderStage::Pixel, 0, 2, none);
  context.setRenderTarget(nullptr);
}

void OutputShaderEffect::drawObject(Render::RenderObject& context, Media::RenderBuffer& frame,
                                    const std::shared_ptr<Media::ResourceBuffer>& picture) {
  if (!picture && !context.vertexList) return;
  OutputView view = context.callOutputEffect();
  if (!(view.alpha > 0)) return;
  if (!view.target) view.target = &frame;
  if (view.camera && view.billboard != 0) context.fixedSize = true;

  const System::Matrix4 world = context.getGroupMatrix(view);
  const System::Matrix4 projection = context.getCameraMatrix(view);
  const int32_t blend = view.blendMode < 0 || view.blendMode >= 20 ? 0 : view.blendMode;
  const System::Matrix4 placement = world * projection;
  uploadDrawConstant(placement, view.alpha, blend);
  setDrawStates(view.sampler, view.culling, context.vertexList != nullptr);

  std::unique_ptr<Media::ResourceBuffer> frameCopy;
  if (blend != 0) {
    frameCopy = frame.createResourceBuffer(true);
    bindFrameCopy(*frameCopy);
  }
  std::shared_ptr<Media::VertexList> geometry = context.vertexList;
  if (!geometry) geometry = Media::VertexListQuadPosUv::setSharedQuad(picture->width, picture->height);
  Media::Direct3DService::Get().setRenderTarget(frame);
  if (blend == 0) {
    bindNormalPipeline(*geometry, !context.vertexList, placement, picture.get(), frame.width, frame.height);
  } else {
    geometry->bindFlatPipeline();
  }
  drawVertexList(picture.get(), *geometry);
}

void OutputShaderEffect::drawObjectToBuffer(const OutputView& view, Media::ResourceBuffer& target,
                                            Media::ResourceBuffer* picture, Media::VertexList* vertexList) {
  if (!picture && !vertexList) return;
  if (!(view.alpha > 0)) return;
  const System::Matrix4 world = Render::RenderObject::getLocalMatrix(view);
  const System::Matrix4 projection = Render::RenderObject::getViewMatrix(view.x, view.y, target.width, target.height);
  const int32_t blend = view.blendMode;
  const System::Matrix4 placement = world * projection;
  uploadDrawConstant(placement, view.alpha, blend);
  setDrawStates(view.sampler, view.culling, vertexList != nullptr);

  std::unique_ptr<Media::ResourceBuffer> targetCopy;
  if (blend != 0 && blend < 30) {
    targetCopy = target.clone();
    bindFrameCopy(*targetCopy);
    if (blend >= 20) bindBlendState(kBlendReplace);
  } else if (blend == 30) {
    bindBlendState(kBlendAddAll);
  }
  std::shared_ptr<Media::VertexList> quad;
  Media::VertexList* geometry = vertexList;
  if (!geometry) {
    quad = Media::VertexListQuadPosUv::setSharedQuad(picture->width, picture->height);
    geometry = quad.get();
  }
  Media::Direct3DService::Get().setRenderTarget(target);
  if (blend == 0) {
    bindNormalPipeline(*geometry, vertexList == nullptr, placement, picture, target.width, target.height);
  } else {
    geometry->bindFlatPipeline();
  }
  drawVertexList(picture, *geometry);
}

void OutputShaderEffect::drawObjectOffscreen(Render::RenderObject& context, Media::ResourceBuffer& target,
                                             Media::ResourceBuffer& picture) {
  OutputView view = context.callOutputEffect();
  const System::Matrix4 world = context.getGroupMatrix(view);
  const System::Matrix4 projection = context.getCameraMatrix(view);
  const System::Matrix4 placement = world * projection;
  uploadDrawConstant(placement, 1.0f, 0);
  setDrawStates(view.sampler, false, context.vertexList != nullptr);
  std::shared_ptr<Media::VertexList> geometry = context.vertexList;
  if (!geometry) geometry = Media::VertexListQuadPosUv::setSharedQuad(picture.width, picture.height);
  Media::Direct3DService::Get().setRenderTarget(target);
  bindNormalPipeline(*geometry, !context.vertexList, placement, &picture, target.width, target.height);
  drawVertexList(&picture, *geometry);
}

void OutputShaderEffect::drawObjectToRender(const OutputView& view, Media::RenderBuffer& target,
                                            Media::ResourceBuffer& picture, bool keepBlending) {
  if (!(view.alpha > 0)) return;
  const System::Matrix4 world = Render::RenderObject::getLocalMatrix(view);
  const System::Matrix4 projection = Render::RenderObject::getViewMatrix(view.x, view.y, target.width, target.height);
  const System::Matrix4 placement = world * projection;
  uploadDrawConstant(placement, view.alpha, 0);
  setDrawStates(view.sampler, false, false);
  if (!keepBlending) bindBlendState(kBlendReplace);
  const std::shared_ptr<Media::VertexList> quad = Media::VertexListQuadPosUv::setSharedQuad(picture.width, picture.height);
  Media::Direct3DService::Get().setRenderTarget(target);
  bindNormalPipeline(*quad, true, placement, &picture, target.width, target.height);
  drawVertexList(&picture, *quad);
}

void OutputShaderEffect::drawObjectDirect(Render::RenderObject& context, Media::RenderBuffer& frame,
                                          Media::ResourceBuffer& picture) {
  const OutputView view = context.callOutputEffect();
  if (!(view.alpha > 0)) return;
  const OutputView& place = context.view;
  const int32_t offset[2] = {
      roundHalfAway(place.centerX - place.x + (static_cast<float>(picture.width) - static_cast<float>(frame.width)) / 2),
      roundHalfAway(place.centerY - place.y +
                    (static_cast<float>(picture.height) - static_cast<float>(frame.height)) / 2)};
  const Media::BuiltinShaders& b = builtins();
  Shader::ShaderList& shaders = *b.shaders;
  auto& constant = shaders.constant16;
  Gpu::BlendState* over = (*b.blends)[kBlendOver].createResource();
  if (view.blendMode == 0) {
    constant.set(0, view.alpha);
    constant.set(4, offset);
    constant.upload();
    shaders.copyOffsetAlpha.drawRenderFromResource(frame, picture, constant.buffer.get(), over);
    return;
  }
  const std::unique_ptr<Media::ResourceBuffer> frameCopy = frame.createResourceBuffer(true);
  constant.set(0, view.blendMode);
  constant.set(4, view.alpha);
  constant.set(8, offset);
  constant.upload();
  Gpu::Buffer* buffer = constant.buffer.get();
  Media::Direct3DService::Get().context->setConstantBuffers(Gpu::ShaderStage::Pixel, 0, 1, &buffer);
  shaders.blendFrameOffset.drawRenderFromTwo(frame, picture, *frameCopy, over);
}

}  // namespace Effect
