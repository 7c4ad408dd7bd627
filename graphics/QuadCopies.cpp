/*
 * Draws many copies of one picture into a frame with a single instanced call. Each copy's rows,
 * size and opacity are packed into the CPU side of an instance buffer, which is updated once and
 * then drawn with states bound only where they differ from the service's record. The buffers
 * belong to the shared shader list, so a call overwrites what an earlier one left in the same
 * buffer.
 */
#include "graphics/QuadCopies.h"

#include <cstring>

#include "graphics/BuiltinShaders.h"
#include "graphics/Direct3DService.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"

namespace Media {

namespace {

namespace Gpu = Platform::Gpu;

// One instance of drawTextureBatchVS: the four rows, then half width, half height, opacity and a
// spare value.
struct Instance {
  float rows[4][4];
  float quad[4];
};
// Instances are copied byte for byte, so their 80 bytes (20 floats) must equal the buffer's
// stride. The second check ties the clamp in drawQuadCopies to the largest capacity.
static_assert(sizeof(Instance) == Shader::ShaderList::kQuadCopyStride);
static_assert(Shader::ShaderList::kQuadCopyCapacities.back() == kMaxQuadCopies);

// The smallest of the instance buffers that holds count copies, so that a few copies do not carry
// the largest buffer's bytes into the upload ring.
VertexBufferCommon& instanceBuffer(Shader::ShaderList& shaders, size_t count) {
  // Takes the first buffer that fits, so the list must run from smallest to largest.
  for (VertexBufferCommon& buffer : shaders.quadCopyBuffers) {
    if (buffer.count >= count) return buffer;
  }
  return shaders.quadCopyBuffers.back();
}

}  // namespace

void drawQuadCopies(RenderBuffer& frame, ResourceBuffer& picture, const QuadCopyStyle& style, const QuadCopy* copies,
                    size_t count) {
  if (count == 0) return;
  // Copies past the limit are not drawn; a caller with more has to split them over several calls.
  if (count > kMaxQuadCopies) count = kMaxQuadCopies;
  const BuiltinShaders& builtins = BuiltinShaders::get();
  Shader::ShaderList& shaders = *builtins.shaders;
  Direct3DService& d3d = Direct3DService::Get();
  Gpu::DeviceContext& context = *d3d.context;
  Direct3DService::BoundStates& bound = d3d.bound;

  VertexBufferCommon& buffer = instanceBuffer(shaders, count);
  // Converting before halving keeps odd sizes exact: a width of 5 gives 2.5.
  const float w = static_cast<float>(picture.width) / 2;
  const float h = static_cast<float>(picture.height) / 2;
  for (size_t i = 0; i < count; ++i) {
    Instance instance;
    std::memcpy(instance.rows, copies[i].rows.data(), sizeof(instance.rows));
    instance.quad[0] = w;
    instance.quad[1] = h;
    instance.quad[2] = copies[i].alpha;
    instance.quad[3] = 0;
    std::memcpy(buffer.cpuData.data() + i * sizeof(Instance), &instance, sizeof(Instance));
  }
  // Has to come after the loop and before the draw, because the loop writes only to cpuData.
  buffer.update();

  Gpu::SamplerState* sampler = style.sampler ? style.sampler : (*builtins.samplers)[0].createResource();
  if (bound.pixelSampler0 != sampler) {
    context.setSamplers(Gpu::ShaderStage::Pixel, 0, 1, &sampler);
    bound.pixelSampler0 = sampler;
  }
  Gpu::BlendState* over = (*builtins.blends)[0].createResource();
  if (bound.blendState != over) {
    context.setBlendState(over, nullptr, 0xFFFFFFFFu);
    bound.blendState = over;
  }
  Gpu::RasterizerState* rasterizer = (*builtins.rasterizers)[style.culling ? 1 : 0].createResource();
  if (bound.rasterizerState != rasterizer) {
    context.setRasterizerState(rasterizer);
    bound.rasterizerState = rasterizer;
  }
  VertexShader& vertexShader = shaders.drawTextureBatchVS;
  if (bound.vertexShader != vertexShader.shader.get()) {
    context.setVertexShader(vertexShader.shader.get());
    context.setInputLayout(vertexShader.inputLayout.get());
    bound.vertexShader = vertexShader.shader.get();
  }
  PixelShader& pixelShader = style.singleFetch ? shaders.drawTextureSingle : shaders.drawTextureNormal;
  if (bound.pixelShader != pixelShader.shader.get()) {
    context.setPixelShader(pixelShader.shader.get());
    bound.pixelShader = pixelShader.shader.get();
  }

  d3d.setRenderTarget(frame);
  Gpu::ShaderResourceView* view = picture.getShaderResourceView();
  context.setShaderResources(Gpu::ShaderStage::Pixel, 0, 1, &view);
  context.setPrimitiveTopology(Gpu::Topology::TriangleStrip);
  context.setVertexBuffer(buffer.buffer.get(), buffer.stride, 0);
  // Four strip vertices make two triangles per copy, so 3 copies give 6 triangles. Instances blend
  // in array order, so later copies lie over earlier ones.
  context.drawInstanced(4, static_cast<uint32_t>(count));
  Gpu::ShaderResourceView* none[2] = {nullptr, nullptr};
  context.setShaderResources(Gpu::ShaderStage::Pixel, 0, 2, none);
  context.setRenderTarget(nullptr);
}

}  // namespace Media
