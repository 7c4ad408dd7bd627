/*
 * Turns output views into Direct3D draws: the placement, opacity and blend mode go into a shared
 * constant buffer, then states, pipeline, target and picture are bound and the geometry is drawn.
 * drawObject picks among three paths: flat, with depth under a camera, and lit with normals and
 * shadow maps. The depth and surface images these fill are read later by drawLighting,
 * drawDepthBlur and resolveTransparent. Shared buffers and the device's bound-state record carry
 * over from draw to draw, so the order of uploads, bindings and unbinding matters throughout.
 */
#include "effects/objects/OutputShaderEffect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effect/EffectBase.h"
#include "graphics/BuiltinShaders.h"
#include "graphics/ConstantBufferCommon.h"
#include "graphics/Direct3DService.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "graphics/VertexList.h"
#include "project/Object.h"
#include "render/LayerRun.h"
#include "render/RenderMatrices.h"
#include "render/RenderObject.h"

namespace Effect {

namespace {

namespace Gpu = Platform::Gpu;

constexpr uint32_t kSampleMask = 0xFFFFFFFFu;
// Positions in the built-in blend list, not device values, so they must follow the order of that
// list.
constexpr size_t kBlendOver = 0;
constexpr size_t kBlendReplace = 4;
constexpr size_t kBlendMultiply = 11;
constexpr size_t kBlendAddAll = 18;
constexpr size_t kSamplerClamp = 1;
constexpr size_t kSamplerWhiteBorder = 7;
// Fixes the byte offsets in lightingConstants and the shadow map slots 2 to 9, so another count
// needs the constant layout and the lighting shader changed with it.
constexpr size_t kMaxLights = 8;
constexpr int32_t kShadowLight = 2;

const Media::BuiltinShaders& builtins() { return Media::BuiltinShaders::get(); }

// Skips the device call when the state is already bound. A blend change made without updating the
// record would make a later bind here do nothing.
void bindBlendState(size_t index) {
  Media::Direct3DService& d3d = Media::Direct3DService::Get();
  Gpu::BlendState* state = (*builtins().blends)[index].createResource();
  if (d3d.bound.blendState != state) {
    d3d.context->setBlendState(state, nullptr, kSampleMask);
    d3d.bound.blendState = state;
  }
}

void bindSampler(Gpu::SamplerState* s) {
  Media::Direct3DService& d3d = Media::Direct3DService::Get();
  if (d3d.bound.pixelSampler0 != s) {
    d3d.context->setSamplers(Gpu::ShaderStage::Pixel, 0, 1, &s);
    d3d.bound.pixelSampler0 = s;
  }
}

void bindRasterizer(size_t index) {
  Media::Direct3DService& d3d = Media::Direct3DService::Get();
  Gpu::RasterizerState* r = (*builtins().rasterizers)[index].createResource();
  if (d3d.bound.rasterizerState != r) {
    d3d.context->setRasterizerState(r);
    d3d.bound.rasterizerState = r;
  }
}

// The input layout has no entry of its own in the record: it is set along with the vertex shader,
// so the two have to change together.
void bindShaders(Media::VertexShader& vertexShader, Media::PixelShader& pixelShader) {
  Media::Direct3DService& d3d = Media::Direct3DService::Get();
  if (d3d.bound.vertexShader != vertexShader.shader.get()) {
    d3d.context->setVertexShader(vertexShader.shader.get());
    d3d.context->setInputLayout(vertexShader.inputLayout.get());
    d3d.bound.vertexShader = vertexShader.shader.get();
  }
  if (d3d.bound.pixelShader != pixelShader.shader.get()) {
    d3d.context->setPixelShader(pixelShader.shader.get());
    d3d.bound.pixelShader = pixelShader.shader.get();
  }
}

void setPixelResources(std::initializer_list<Gpu::ShaderResourceView*> views, uint32_t first = 0) {
  Media::Direct3DService::Get().context->setShaderResources(Gpu::ShaderStage::Pixel, first,
                                                            static_cast<uint32_t>(views.size()), views.begin());
}

void clearPixelResources(uint32_t first, uint32_t count) {
  // The array limits count to 10; the largest range cleared here is the kMaxLights shadow maps.
  Gpu::ShaderResourceView* none[10] = {};
  Media::Direct3DService::Get().context->setShaderResources(Gpu::ShaderStage::Pixel, first, count, none);
}

// The fields of a light record (the lighting shader's layout).
int32_t lightType(const Media::RenderBuffer::LightRecord& record) {
  int32_t type = 0;
  std::memcpy(&type, record.data(), 4);
  return type;
}

// The light's shadow volume: the eye one unit from the camera's reference point towards the light
// (the volume is centred on that point), as wide as the shadow range and as deep as its depth.
Render::CameraControlSource::Light shadowVolume(const Media::RenderBuffer::LightRecord& record) {
  float pos[3] = {};
  float range = 0, depth = 0;
  std::memcpy(pos, record.data() + 4, 12);
  std::memcpy(&range, record.data() + 32, 4);
  std::memcpy(&depth, record.data() + 36, 4);
  Render::CameraControlSource::Light light;
  light.offset = {pos[0], pos[1], pos[2], 0};
  // A zero, negative or NaN range becomes 1, as does such a depth below, so the volume is never
  // empty.
  light.size = range > 0 ? range : 1;
  light.depth = depth > 0 ? depth : 1;
  return light;
}

// drawConstant with the placement-and-projection product (stored transposed: the shaders read
// rows), the opacity and the blend mode, bound to slot 0 of both stages; the lit drawing also
// gives the inverse placement (which the shader reads transposed) and the shine.
void uploadDrawConstant(const System::Matrix4& worldProjection, float alpha, int32_t blend,
                        const System::Matrix4* normalWorld = nullptr, float shine = 0) {
  Shader::ShaderList& shaders = *builtins().shaders;
  auto& constant = shaders.drawConstant;
  // Layout: matrix at 0 to 63, opacity at 64, mode at 68, inverse placement at 80 to 143, shine at
  // 144. The gap after byte 71 puts the second matrix on a 16-byte register boundary.
  constant.set(0, System::transpose(worldProjection).m);
  constant.set(64, alpha);
  constant.set(68, blend);
  // Without a normal matrix, bytes 80 onward keep what an earlier lit draw stored, so an unlit
  // shader must not read them.
  if (normalWorld) {
    constant.set(80, normalWorld->m);
    constant.set(144, shine);
  }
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

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int32_t roundHalfAway(float value) { return static_cast<int32_t>(std::lround(value)); }

// The normal-mode pipeline of a draw: the single-fetch shader where the placement allows it.
void bindNormalPipeline(Media::VertexList& geometry, bool sharedQuad, const System::Matrix4& worldProjection,
                        const Media::ResourceBuffer* picture, uint32_t targetWidth, uint32_t targetHeight) {
  // The size test assumes the centred quad, so it is not made for a vertex list, whose geometry
  // may differ.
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

// Projects the quad's corners, measures its two edges in pixels and inverts that 2x2 matrix to get
// texels per pixel. A 200x100 picture at its own size has edges of 200 and 100 and a determinant
// of 20000, so ratioX is 100 / 20000 * 200 = 1 and passes; at half size it is 50 / 5000 * 200 = 2
// and fails.
bool fetchesSingleTexel(const System::Matrix4& worldProjection, uint32_t width, uint32_t height, uint32_t targetWidth,
                        uint32_t targetHeight) {
  if (width == 0 || height == 0) return false;
  const float w = static_cast<float>(width) / 2;
  const float h = static_cast<float>(height) / 2;
  const System::Vector4 corners[4] = {
      System::transform({-w, -h, 0, 1}, worldProjection), System::transform({w, -h, 0, 1}, worldProjection),
      System::transform({-w, h, 0, 1}, worldProjection), System::transform({w, h, 0, 1}, worldProjection)};
  const float w0 = corners[0].w;
  if (!(w0 > 0)) return false;
  for (const System::Vector4& c : corners) {
    // Perspective gives the corners different w and so a footprint that varies over the quad,
    // which one ratio cannot describe.
    if (!(std::fabs(c.w - w0) <= 1e-6f * w0)) return false;
  }
  // Screen pixels per unit of u (a, c) and of v (b, d); their inverse gives uv per pixel.
  const float sx = static_cast<float>(targetWidth) / 2 / w0;
  const float sy = static_cast<float>(targetHeight) / 2 / w0;
  const double a = (corners[1].x - corners[0].x) * sx, c = (corners[1].y - corners[0].y) * sy;
  const double b = (corners[2].x - corners[0].x) * sx, d = (corners[2].y - corners[0].y) * sy;
  const double det = std::fabs(a * d - b * c);
  // Zero means the quad is collapsed or seen edge-on; returning here keeps the divisions below
  // finite.
  if (!(det > 0) || !std::isfinite(det)) return false;
  // Both terms count, so rotation raises the ratio: a picture at its own size turned by 45 degrees
  // gives about 1.41 and fails.
  const double ratioX = (std::fabs(d) + std::fabs(b)) / det * width;
  const double ratioY = (std::fabs(c) + std::fabs(a)) / det * height;
  return ratioX < kSingleTexelRatio && ratioY < kSingleTexelRatio;
}

bool coversFrameTexelForTexel(const System::Matrix4& worldProjection, uint32_t width, uint32_t height,
                              uint32_t frameWidth, uint32_t frameHeight) {
  if (width == 0 || height == 0 || width != frameWidth || height != frameHeight) return false;
  const float w = static_cast<float>(width) / 2;
  const float h = static_cast<float>(height) / 2;
  // The shared quad's corners with the clip-space corners they must land on (y up: the picture's
  // first row at the top).
  const System::Vector4 corners[4] = {{-w, -h, 0, 1}, {w, -h, 0, 1}, {-w, h, 0, 1}, {w, h, 0, 1}};
  // Paired with corners by index, so a mirrored or upside-down picture fails although it fills the
  // same area, because its corners land in each other's places.
  const float clip[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
  // A hundredth of a pixel: the filtered fetch then takes the texel under the pixel.
  const float toleranceX = 0.02f / static_cast<float>(frameWidth);
  const float toleranceY = 0.02f / static_cast<float>(frameHeight);
  for (int i = 0; i < 4; ++i) {
    const System::Vector4 c = System::transform(corners[i], worldProjection);
    if (!(c.w > 0)) return false;
    if (!(std::fabs(c.x / c.w - clip[i][0]) <= toleranceX && std::fabs(c.y / c.w - clip[i][1]) <= toleranceY)) {
      return false;
    }
  }
  return true;
}

// Binds the blend state for normal drawing each time, so a caller that wants another one binds it
// after this call, as drawObjectToBuffer and drawObjectToRender do.
void OutputShaderEffect::setDrawStates(Gpu::SamplerState* sampler, bool culling, bool hasVertexList) {
  bindSampler(sampler ? sampler : (*builtins().samplers)[hasVertexList ? 1 : 0].createResource());
  bindBlendState(kBlendOver);
  bindRasterizer(culling ? 1 : 0);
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
  // Runs for an empty list too, since the target is already bound. Direct3D does not let an image
  // be read and written at once, so a picture left in a slot could not be the next target.
  Gpu::ShaderResourceView* none[2] = {nullptr, nullptr};
  context.setShaderResources(Gpu::ShaderStage::Pixel, 0, 2, none);
  context.setRenderTarget(nullptr);
}

namespace {

// The camera control source of the view's camera object; null without a camera.
const Render::CameraControlSource* cameraSource(const OutputView& view) {
  if (!view.camera || view.camera->effects.empty()) return nullptr;
  return dynamic_cast<const Render::CameraControlSource*>(view.camera->effects.front().get());
}

// The object's world matrix: its group placement, turned to face the way the camera looks for a
// billboard of kind 3.
System::Matrix4 objectWorld(Render::RenderObject& context, const OutputView& view,
                            const Render::CameraControlSource* camera) {
  const System::Matrix4 world = context.getGroupMatrix(view);
  if (!camera || view.billboard != 3) return world;
  const System::Vector4 direction = camera->getViewDirection(context);
  // Inverting the look-to matrix gives the rotation that faces along the direction, without
  // movement as its eye is the origin. With row vectors the left factor acts first, so the object
  // turns about its own origin before world places it.
  return System::inverse(System::matrixLookTo({0, 0, 0, 1}, direction, {0, 1, 0, 0})) * world;
}

// The geometry with its normals into the frame and its depth, transparent and light-sum images.
void drawLitGeometry(Media::RenderBuffer& frame, Media::ResourceBuffer* picture, Media::VertexList& geometry) {
  Media::Direct3DService& d3d = Media::Direct3DService::Get();
  // The order is the slot order: opaque depth, transparent colour, transparent depth, then the
  // opaque and transparent light sums that drawLighting reads.
  Gpu::UnorderedAccessView* views[5] = {
      frame.getDepthBuffer().getUnorderedAccessView(), frame.getWorkBuffer().getUnorderedAccessView(),
      frame.getDepthBuffer2().getUnorderedAccessView(), frame.getFloatBuffer().getUnorderedAccessView(),
      frame.getFloatBuffer2().getUnorderedAccessView()};
  d3d.setRenderTargetAndUav(frame, 5, views);
  geometry.bindLitPipeline();
  if (picture) setPixelResources({picture->getShaderResourceView()});
  if (!geometry.isEmpty()) geometry.drawWithNormals();
  clearPixelResources(0, 2);
  d3d.context->setRenderTarget(nullptr);
}

}  // namespace

void OutputShaderEffect::drawObject(Render::RenderObject& context, Media::RenderBuffer& frame,
                                    const std::shared_ptr<Media::ResourceBuffer>& picture) {
  if (!picture && !context.vertexList) return;
  OutputView view = context.callOutputEffect();
  if (!(view.alpha > 0)) return;
  if (!view.target) view.target = &frame;
  if (view.camera && view.billboard != 0) context.fixedSize = true;

  const Render::CameraControlSource* camera = cameraSource(view);
  const System::Matrix4 world = objectWorld(context, view, camera);
  const int32_t blend = view.blendMode < 0 || view.blendMode >= 20 ? 0 : view.blendMode;
  const System::Matrix4 placement = world * context.getCameraMatrix(view);
  if (context.layerRun) {
    // A flat picture in the normal mode waits to be drawn with the layers next to it: one that
    // covers the frame texel for texel as a layer of a pass, any other as a copy of its quad. Any
    // other draw comes after the ones held back.
    Render::LayerRun& run = *context.layerRun;
    // A draw can wait only if it needs nothing but its picture and quad: a camera adds depth
    // images, and a blend mode reads the frame as it stands at that point.
    if (!camera && blend == 0 && !context.vertexList && picture && &run.frame() == &frame && view.target == &frame) {
      if (coversFrameTexelForTexel(placement, picture->width, picture->height, frame.width, frame.height)) {
        run.add(picture, view.alpha);
      } else {
        Media::QuadCopyStyle style;
        style.sampler = view.sampler;
        style.culling = view.culling;
        style.singleFetch = fetchesSingleTexel(placement, picture->width, picture->height, frame.width, frame.height);
        Media::QuadCopy copy;
        copy.rows = System::transpose(placement).m;
        copy.alpha = view.alpha;
        run.addCopy(picture, style, copy);
      }
      return;
    }
    // This has to come before the frame copy below, so that a blend mode reads a frame which
    // already holds the waiting layers.
    run.draw();
  }
  const bool lit = camera && !frame.lights.empty();
  if (lit) {
    // Normals need the inverse transpose of the placement to stay at right angles to a stretched
    // surface: with x scaled by 2, the normal (1, 1, 0) must become (0.5, 1, 0) before
    // normalising. Only the inverse is taken here; the shader supplies the transpose.
    const System::Matrix4 normalWorld = System::inverse(world);
    uploadDrawConstant(placement, view.alpha, blend, &normalWorld, context.view.shine);
  } else {
    uploadDrawConstant(placement, view.alpha, blend);
  }
  setDrawStates(view.sampler, view.culling, context.vertexList != nullptr);

  std::unique_ptr<Media::ResourceBuffer> frameCopy;
  if (blend != 0) {
    // The frame is about to be the render target and cannot be read at the same time, so the blend
    // modes read a copy.
    frameCopy = frame.createResourceBuffer(true);
    bindFrameCopy(*frameCopy);
  }
  std::shared_ptr<Media::VertexList> geometry = context.vertexList;
  // The picture is not null here: with neither a picture nor a vertex list, the first check of the
  // method has already returned.
  if (!geometry) geometry = Media::VertexListQuadPosUv::setSharedQuad(picture->width, picture->height);
  if (!camera) {
    Media::Direct3DService::Get().setRenderTarget(frame);
    if (blend == 0) {
      bindNormalPipeline(*geometry, !context.vertexList, placement, picture.get(), frame.width, frame.height);
    } else {
      geometry->bindFlatPipeline();
    }
    drawVertexList(picture.get(), *geometry);
    return;
  }
  if (!lit) {
    bindDepthTargets(frame);
    geometry->bindDepthPipeline();
    drawVertexList(picture.get(), *geometry);
    return;
  }
  drawLitGeometry(frame, picture.get(), *geometry);
  frameCopy.reset();
  if (view.blendMode != 0) return;
  const size_t count = std::min(frame.lights.size(), kMaxLights);
  // The index i names the light, its shadow map and, in drawLighting, the slot 2 + i, so lights
  // that are skipped keep their number.
  for (size_t i = 0; i < count; ++i) {
    if (lightType(frame.lights[i]) != kShadowLight) continue;
    drawShadowMap(frame.lights[i], context, frame.getShadowBuffer(i), picture.get(), *geometry);
  }
}

void OutputShaderEffect::bindDepthTargets(Media::RenderBuffer& frame) {
  // The order is that of the first three images in drawLitGeometry; resolveTransparent relies on
  // finding them in the same slots.
  Gpu::UnorderedAccessView* views[3] = {frame.getDepthBuffer().getUnorderedAccessView(),
                                        frame.getWorkBuffer().getUnorderedAccessView(),
                                        frame.getDepthBuffer2().getUnorderedAccessView()};
  Media::Direct3DService::Get().setRenderTargetAndUav(frame, 3, views);
}

void OutputShaderEffect::drawShadowMap(const Media::RenderBuffer::LightRecord& light, Render::RenderObject& context,
                                       Media::ResourceBuffer& shadowMap, Media::ResourceBuffer* picture,
                                       Media::VertexList& geometry) {
  if (geometry.isEmpty()) return;
  OutputView view = context.callOutputEffect();
  if (!view.target) view.target = context.view.target;
  const System::Matrix4 world = context.getGroupMatrix(view);
  const System::Matrix4 lightProjection = context.getLightViewProjection(view, shadowVolume(light));
  Shader::ShaderList& shaders = *builtins().shaders;
  shaders.lightConstant.set(0, System::transpose(world * lightProjection).m);
  shaders.lightConstant.upload();
  Media::Direct3DService& d3d = Media::Direct3DService::Get();
  // Slot 0 still carries the values drawObject uploaded for this object, so nothing may rewrite
  // drawConstant between that upload and this draw; slot 1 adds the light's matrix.
  Gpu::Buffer* buffers[2] = {shaders.drawConstant.buffer.get(), shaders.lightConstant.buffer.get()};
  d3d.context->setConstantBuffers(Gpu::ShaderStage::Vertex, 0, 2, buffers);
  bindSampler(view.sampler ? view.sampler : (*builtins().samplers)[context.vertexList ? 1 : 0].createResource());
  bindBlendState(kBlendReplace);
  bindRasterizer(0);
  geometry.bindShadowPipeline();
  if (picture) setPixelResources({picture->getShaderResourceView()});
  Gpu::UnorderedAccessView* map = shadowMap.getUnorderedAccessView();
  // The map is bound as a storage image with no render target, so the viewport is set by hand
  // below to the map's size.
  d3d.context->setRenderTargetAndUnorderedAccessViews(nullptr, 0, 1, &map);
  const float size = static_cast<float>(shadowMap.width);
  d3d.context->setViewport({0, 0, size, static_cast<float>(shadowMap.height), 0, 1});
  geometry.draw();
  clearPixelResources(0, 1);
  d3d.context->setRenderTarget(nullptr);
}

void OutputShaderEffect::resolveTransparent(Media::RenderBuffer& frame) {
  if (!frame.depthBuffer || !frame.workBuffer || !frame.depthBuffer2) return;  // nothing drawn with depth
  bindDepthTargets(frame);
  Media::PixelShader& shader = builtins().shaders->resolveTransparent;
  shader.drawFunction(shader, (*builtins().blends)[kBlendOver].createResource(), nullptr);
  Media::Direct3DService::Get().context->setRenderTarget(nullptr);
}

namespace {

// The shared full-screen strip with each corner carrying its ray as its normal.
Media::VertexBufferCommon& lightingStrip(const std::array<System::Vector4, 4>& rays) {
  // The rays run around the frame (top-left, top-right, bottom-right, bottom-left), but a triangle
  // strip needs them row by row, so the last two are swapped.
  const System::Vector4* corners[4] = {&rays[0], &rays[1], &rays[3], &rays[2]};
  const float at[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
  Media::XYZ_UV_NORM quad[4];
  for (int i = 0; i < 4; ++i) {
    quad[i] = {at[i][0], at[i][1], 0, corners[i]->x, corners[i]->y, corners[i]->z, 0, 0, 1, 0};
  }
  Media::VertexBufferCommon& strip = builtins().shaders->quadWideBuffer;
  // The strip is shared and rewritten on each call, so it has to be drawn before the next one;
  // cpuData must have room for four vertices.
  std::memcpy(strip.cpuData.data(), quad, sizeof(quad));
  strip.update();
  return strip;
}

// The lighting shader's constants for the frame's first lights: each shadow light's matrix from the
// frame's clip space into its light space (the shader turns pixels into clip space itself), the
// light records, their count and the ambient sum. Marks the shadow lights.
Gpu::BufferPtr lightingConstants(Render::RenderObject& context, Media::RenderBuffer& frame, size_t count,
                                 bool shadowed[kMaxLights]) {
  OutputView view = context.view;
  if (!view.target) view.target = &frame;
  // The way back from clip space to the world, so that a pixel's position and depth can be carried
  // on into a light's space.
  const System::Matrix4 toWorld = System::inverse(context.getCameraMatrix(view));
  // Clip space has y up and image rows run down, so y is mirrored to find the right row of the
  // map.
  const System::Matrix4 flipY = Render::Matrices::scaling(1, -1, 1);
  // Eight matrices of 64 bytes fill 0 to 511, eight records of 48 bytes 512 to 895, then the count
  // is at 896 and the ambient sum at 900. Unused entries stay zero, and 912 is a multiple of 16,
  // as Direct3D asks of constant buffers.
  uint8_t constant[912] = {};
  float product = 1;
  float ambient[3] = {0, 0, 0};
  for (size_t i = 0; i < count; ++i) {
    const Media::RenderBuffer::LightRecord& record = frame.lights[i];
    std::memcpy(constant + 512 + i * 48, record.data(), record.size());
    float col[4];
    std::memcpy(col, record.data() + 16, 16);
    // The fourth colour components are multiplied together and the product is added to the ambient
    // sum at the end: components 0.5 and 0.8 with one type 0 light of colour 0.2 give 0.2 + 0.4 =
    // 0.6. Without lights the sum is 1.
    product *= col[3];
    const int32_t type = lightType(record);
    if (type == 0) {
      for (int k = 0; k < 3; ++k) ambient[k] += col[k];
    } else if (type == kShadowLight) {
      const System::Matrix4 m = toWorld * context.getLightViewProjection(view, shadowVolume(record)) * flipY;
      std::memcpy(constant + i * 64, System::transpose(m).m.data(), 64);
      shadowed[i] = true;
    }
  }
  const int32_t lightNum = static_cast<int32_t>(count);
  std::memcpy(constant + 896, &lightNum, 4);
  for (int k = 0; k < 3; ++k) ambient[k] += product;
  std::memcpy(constant + 900, ambient, 12);
  Gpu::BufferPtr buffer;
  Media::ConstantBufferCommon::create(buffer, constant, sizeof(constant));
  return buffer;
}

// One lighting pass over the target (the frame, or its transparent layer), which reads the target's
// surface and depth images.
template <typename Target>
void lightPass(Media::Direct3DService& d3d, Media::VertexBufferCommon& strip, Target& target,
               Media::ResourceBuffer& surface, Media::ResourceBuffer& depth) {
  d3d.setRenderTarget(target);
  setPixelResources({surface.getShaderResourceView(), depth.getShaderResourceView()});
  d3d.drawVertexBuffer(strip);
  clearPixelResources(0, 2);
  d3d.context->setRenderTarget(nullptr);
}

}  // namespace

void OutputShaderEffect::drawLighting(Render::RenderObject& context, Media::RenderBuffer& frame,
                                      const std::array<System::Vector4, 4>& rays) {
  Media::Direct3DService& d3d = Media::Direct3DService::Get();
  Shader::ShaderList& shaders = *builtins().shaders;
  Media::VertexBufferCommon& strip = lightingStrip(rays);
  const size_t count = std::min(frame.lights.size(), kMaxLights);
  bool shadowed[kMaxLights] = {};
  Gpu::BufferPtr buffer = lightingConstants(context, frame, count, shadowed);
  Gpu::Buffer* bound = buffer.get();
  d3d.context->setConstantBuffers(Gpu::ShaderStage::Pixel, 0, 1, &bound);
  for (size_t i = 0; i < count; ++i) {
    // A shadowed light whose map nothing was drawn into reads the cleared map: fully lit.
    if (shadowed[i] || (i < frame.shadowBuffers.size() && frame.shadowBuffers[i])) {
      // Slots 0 and 1 belong to the images of lightPass, so light i has its map in slot 2 + i: the
      // third light uses slot 4.
      setPixelResources({frame.getShadowBuffer(i).getShaderResourceView()}, static_cast<uint32_t>(2 + i));
    }
  }
  bindSampler((*builtins().samplers)[kSamplerWhiteBorder].createResource());
  bindRasterizer(0);
  // The blend state multiplies the shader's light into the target, so the target's own colour need
  // not be read or copied.
  bindBlendState(kBlendMultiply);
  bindShaders(shaders.lightingVS, shaders.lighting);
  lightPass(d3d, strip, frame, frame.getFloatBuffer(), frame.getDepthBuffer());
  // The transparent layer is lit with its own light sum and depth, and so has to be lit before
  // resolveTransparent merges it into the frame.
  lightPass(d3d, strip, frame.getWorkBuffer(), frame.getFloatBuffer2(), frame.getDepthBuffer2());
  clearPixelResources(2, static_cast<uint32_t>(kMaxLights));
}

void OutputShaderEffect::drawDepthBlur(Render::RenderObject& context, Media::RenderBuffer& frame, float amount,
                                       const System::Vector4& focus) {
  if (!(amount > 0)) return;
  OutputView view = context.view;
  if (!view.target) view.target = &frame;
  const System::Vector4 p = System::transform(focus, context.getCameraMatrix(view));
  // Depth is turned into its scaled inverse: p.w = 2 and p.z = 1 give 51.2 * 2 / 1 = 102.4. A
  // focus with p.z = 0 gives 0 instead of a division by zero.
  const float focusDepth = p.z != 0 ? 51.2f * p.w / p.z : 0.0f;

  Shader::ShaderList& shaders = *builtins().shaders;
  const uint32_t w = std::min(frame.width, Media::ResourceBuffer::kMaxSize);
  const uint32_t h = std::min(frame.height, Media::ResourceBuffer::kMaxSize);
  // One float per pixel: the first pass writes a blur radius here from the depth images and the
  // transparent colour, and the second reads it.
  Media::ResourceBuffer radius(w, h, Gpu::Format::R32_FLOAT);
  auto& constant = shaders.constant16;
  constant.set(0, focusDepth);
  constant.set(4, 8 * amount);
  constant.upload();
  Media::Direct3DService& d3d = Media::Direct3DService::Get();
  Gpu::Buffer* buffer = constant.buffer.get();
  d3d.context->setConstantBuffers(Gpu::ShaderStage::Pixel, 0, 1, &buffer);
  d3d.setRenderTarget(radius);
  setPixelResources({frame.getDepthBuffer().getShaderResourceView(), frame.getDepthBuffer2().getShaderResourceView(),
                     frame.getWorkBuffer().getShaderResourceView()});
  shaders.focusRadius.drawFunction(shaders.focusRadius, (*builtins().blends)[kBlendReplace].createResource(), nullptr);
  clearPixelResources(0, 3);
  d3d.context->setRenderTarget(nullptr);

  // The blur writes the frame while it needs the unblurred neighbours, so these come from a copy.
  const std::unique_ptr<Media::ResourceBuffer> copy = frame.createResourceBuffer(true);
  bindSampler((*builtins().samplers)[kSamplerClamp].createResource());
  shaders.focusBlur.drawRenderFromTwo(frame, *copy, radius, (*builtins().blends)[kBlendReplace].createResource());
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
  // Mode 5 copies the target and draws with the normal state, mode 25 copies it and replaces the
  // pixel with the shader's result, and mode 30 needs no copy, since the blend state itself adds.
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
  // The view's opacity and mode are left out, and alpha 0 does not stop the draw; drawObjectDirect
  // applies both to a picture already placed.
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
  // Replacing also writes the picture's transparent pixels, so the frame under the quad does not
  // show through.
  if (!keepBlending) bindBlendState(kBlendReplace);
  const std::shared_ptr<Media::VertexList> quad =
      Media::VertexListQuadPosUv::setSharedQuad(picture.width, picture.height);
  Media::Direct3DService::Get().setRenderTarget(target);
  bindNormalPipeline(*quad, true, placement, &picture, target.width, target.height);
  drawVertexList(&picture, *quad);
}

void OutputShaderEffect::drawObjectDirect(Render::RenderObject& context, Media::RenderBuffer& frame,
                                          Media::ResourceBuffer& picture) {
  const OutputView view = context.callOutputEffect();
  if (!(view.alpha > 0)) return;
  // Position comes from the context's own view, while opacity and blend mode come from the output
  // effect's view.
  const OutputView& place = context.view;
  // Sizes are made float before subtracting, because unsigned widths would wrap for a picture
  // smaller than the frame. With centerX 0, x 30 and widths of 2000 and 1920, the offset is -30 +
  // 40 = 10: frame column 960 matches picture column 970.
  const int32_t offset[2] = {
      roundHalfAway(place.centerX - place.x +
                    (static_cast<float>(picture.width) - static_cast<float>(frame.width)) / 2),
      roundHalfAway(place.centerY - place.y +
                    (static_cast<float>(picture.height) - static_cast<float>(frame.height)) / 2)};
  const Media::BuiltinShaders& b = builtins();
  Shader::ShaderList& shaders = *b.shaders;
  auto& constant = shaders.constant16;
  Gpu::BlendState* over = (*b.blends)[kBlendOver].createResource();
  // Normal mode leaves the mixing to the blend state and reads no frame copy; opacity is at 0, the
  // offset at 4.
  if (view.blendMode == 0) {
    constant.set(0, view.alpha);
    constant.set(4, offset);
    constant.upload();
    shaders.copyOffsetAlpha.drawRenderFromResource(frame, picture, constant.buffer.get(), over);
    return;
  }
  const std::unique_ptr<Media::ResourceBuffer> frameCopy = frame.createResourceBuffer(true);
  // Here the mode comes first, which moves opacity to 4 and the offset to 8, so the two shaders
  // cannot share one upload.
  constant.set(0, view.blendMode);
  constant.set(4, view.alpha);
  constant.set(8, offset);
  constant.upload();
  Gpu::Buffer* buffer = constant.buffer.get();
  Media::Direct3DService::Get().context->setConstantBuffers(Gpu::ShaderStage::Pixel, 0, 1, &buffer);
  shaders.blendFrameOffset.drawRenderFromTwo(frame, picture, *frameCopy, over);
}

}  // namespace Effect
