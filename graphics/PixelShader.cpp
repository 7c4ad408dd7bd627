/*
 * Loads a pixel shader and runs it over a whole target. Loading creates the GPU shader and then
 * picks a drawFunction from its reflected inputs; the public draw methods all pass through
 * drawInto, which binds the resources, calls that drawFunction and unbinds again. The full-screen
 * draw shares the record in Direct3D.bound with other drawing code, so a state set on the context
 * without updating that record can make a later draw skip a binding it needs.
 */
#include "graphics/PixelShader.h"

#include <strings.h>

#include <cstring>

#include "foundation/Exception.h"
#include "graphics/BuiltinShaders.h"
#include "graphics/GpuCall.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "graphics/VertexBufferCommon.h"
#include "graphics/VertexShader.h"

namespace Media {

namespace {

// The parameter's semantic starts with name (letter case aside) and its components are floats.
bool isFloatInput(const Gpu::SignatureParameter& p, const char* name) {
  // Only the length of name is compared, so TEXCOORD1 matches TEXCOORD, and SV_POSITION matches
  // SV_Position.
  return strncasecmp(p.semanticName.c_str(), name, std::strlen(name)) == 0 &&
         p.componentType == Gpu::ComponentType::Float32;
}

// The full-screen draw: only the state that differs from what the service's cache holds is bound.
void drawFullScreen(PixelShader& shader, Gpu::BlendState* blend, const float* factor, bool textured) {
  const BuiltinShaders& builtins = BuiltinShaders::get();
  Shader::ShaderList& list = *builtins.shaders;
  Direct3DService& d3d = shader.Direct3D;
  Gpu::DeviceContext& context = *d3d.context;
  Direct3DService::BoundStates& bound = d3d.bound;

  Gpu::RasterizerState* rasterizer = (*builtins.rasterizers)[0].createResource();
  if (bound.rasterizerState != rasterizer) {
    context.setRasterizerState(rasterizer);
    bound.rasterizerState = rasterizer;
  }
  Gpu::BlendState* blendState = blend ? blend : (*builtins.blends)[4].createResource();
  // The record holds the blend state but not the factor, so a given factor forces the call even
  // when the state is already bound. Without a factor, a state that is already bound keeps the one
  // set before.
  if (bound.blendState != blendState || factor) {
    context.setBlendState(blendState, factor, 0xFFFFFFFFu);
    bound.blendState = blendState;
  }
  const VertexShader& vertexShader = textured ? list.fullScreenUvVS : list.fullScreenVS;
  // The input layout is set only when the vertex shader changes, so code that binds and records a
  // vertex shader must set the matching layout with it.
  if (bound.vertexShader != vertexShader.shader.get()) {
    context.setVertexShader(vertexShader.shader.get());
    context.setInputLayout(vertexShader.inputLayout.get());
    bound.vertexShader = vertexShader.shader.get();
  }
  if (bound.pixelShader != shader.shader.get()) {
    context.setPixelShader(shader.shader.get());
    bound.pixelShader = shader.shader.get();
  }
  d3d.drawVertexBuffer(textured ? list.fullScreenUvQuad : list.fullScreenQuad);
}

}  // namespace

// An empty std::function would throw when called; the lambda that does nothing lets a draw method
// run before a shader is loaded.
PixelShader::PixelShader()
    : Direct3D(Direct3DService::Get()), drawFunction([](PixelShader&, Gpu::BlendState*, const float*) {}) {}

PixelShader::~PixelShader() {
  // The record compares raw addresses. A later shader created at the freed address would look
  // already bound, so the entry is cleared, and this happens before the reset, while get still
  // returns the old pointer.
  if (Direct3D.bound.pixelShader == shader.get()) Direct3D.bound.pixelShader = nullptr;
  drawFunction = nullptr;
  shader.reset();
}

void PixelShader::loadFromMemory(const void* bytecode, size_t size) {
  shader.reset();
  checkGpuCall(Direct3D.device->createPixelShader(bytecode, size, shader), "Direct3D.device->CreatePixelShader",
               "Media::PixelShader::loadFromMemory");
  initializeDrawFunction(bytecode, size);
}

void PixelShader::compileFromMemory(const std::string& sourceName, const std::string& source,
                                    const std::string& entryPoint) {
  const std::vector<uint32_t> code = ShaderCompile::compileFromMemory(sourceName, source, entryPoint, "ps_5_0");
  // The compiler returns 32-bit words while loadFromMemory takes bytes: 300 words become 1200.
  loadFromMemory(code.data(), code.size() * 4);
}

void PixelShader::initializeDrawFunction(const void* bytecode, size_t size) {
  const Gpu::ShaderReflection reflection = getShaderReflection(bytecode, size);
  const auto& inputs = reflection.inputParameters;
  // Order counts as well as number: the position must come first. If neither pattern fits,
  // drawFunction stays as it was, which on a newly built object is the empty draw.
  if (inputs.size() == 1 && isFloatInput(inputs[0], "SV_Position")) {
    drawFunction = [](PixelShader& s, Gpu::BlendState* blend, const float* factor) {
      drawFullScreen(s, blend, factor, false);
    };
  } else if (inputs.size() == 2 && isFloatInput(inputs[0], "SV_Position") && isFloatInput(inputs[1], "TEXCOORD")) {
    drawFunction = [](PixelShader& s, Gpu::BlendState* blend, const float* factor) {
      drawFullScreen(s, blend, factor, true);
    };
  }
}

template <typename Target>
void PixelShader::drawInto(Target& target, Gpu::ShaderResourceView* input0, Gpu::ShaderResourceView* input1,
                           Gpu::Buffer* constant, Gpu::BlendState* blend, const float* factor) {
  Gpu::DeviceContext& context = *Direct3D.context;
  // With no constant, slot 0 is left alone, so a shader that reads it depends on a buffer bound
  // earlier.
  if (constant) context.setConstantBuffers(Gpu::ShaderStage::Pixel, 0, 1, &constant);
  Direct3D.setRenderTarget(target);
  Gpu::ShaderResourceView* inputs[2] = {input0, input1};
  // input1 decides first: if it is set and input0 is null, both slots are written and slot 0 gets
  // null, so input1 still lands in slot 1. With neither, no slot is touched and the draw still
  // runs.
  const uint32_t count = input1 ? 2 : input0 ? 1 : 0;
  if (count) context.setShaderResources(Gpu::ShaderStage::Pixel, 0, count, inputs);
  drawFunction(*this, blend, factor);
  if (count) {
    // Frees the inputs to be the target of a following draw, since a texture cannot be bound for
    // reading and writing at once. The target is released below for the same reason, so that this
    // result can be the next input.
    Gpu::ShaderResourceView* none[2] = {nullptr, nullptr};
    context.setShaderResources(Gpu::ShaderStage::Pixel, 0, count, none);
  }
  context.setRenderTarget(nullptr);
}

void PixelShader::drawResource(ResourceBuffer& target, Gpu::Buffer* constant, Gpu::BlendState* blend) {
  drawInto(target, nullptr, nullptr, constant, blend, nullptr);
}

void PixelShader::drawResourceFromResource(ResourceBuffer& target, ResourceBuffer& input, Gpu::Buffer* constant,
                                           Gpu::BlendState* blend) {
  drawInto(target, input.getShaderResourceView(), nullptr, constant, blend, nullptr);
}

void PixelShader::drawRenderFromResource(RenderBuffer& target, ResourceBuffer& input, Gpu::Buffer* constant,
                                         Gpu::BlendState* blend) {
  drawInto(target, input.getShaderResourceView(), nullptr, constant, blend, nullptr);
}

void PixelShader::drawRenderFromResourceBlend(RenderBuffer& target, ResourceBuffer& input, const float factor[4],
                                              Gpu::BlendState* blend) {
  drawInto(target, input.getShaderResourceView(), nullptr, nullptr, blend, factor);
}

void PixelShader::drawResourceFromResourceBlend(ResourceBuffer& target, ResourceBuffer& input, Gpu::BlendState* blend) {
  drawInto(target, input.getShaderResourceView(), nullptr, nullptr, blend, nullptr);
}

void PixelShader::drawResourceFromViewBlend(ResourceBuffer& target, Gpu::ShaderResourceView* input,
                                            const float factor[4], Gpu::BlendState* blend) {
  drawInto(target, input, nullptr, nullptr, blend, factor);
}

void PixelShader::drawRenderFromResourcePlain(RenderBuffer& target, ResourceBuffer& input) {
  drawInto(target, input.getShaderResourceView(), nullptr, nullptr, nullptr, nullptr);
}

void PixelShader::drawResourceFromTwo(ResourceBuffer& target, ResourceBuffer& input0, ResourceBuffer& input1,
                                      Gpu::BlendState* blend) {
  drawInto(target, input0.getShaderResourceView(), input1.getShaderResourceView(), nullptr, blend, nullptr);
}

void PixelShader::drawRenderFromTwo(RenderBuffer& target, ResourceBuffer& input0, ResourceBuffer& input1,
                                    Gpu::BlendState* blend) {
  drawInto(target, input0.getShaderResourceView(), input1.getShaderResourceView(), nullptr, blend, nullptr);
}

void PixelShader::drawRenderFromView(RenderBuffer& target, Gpu::ShaderResourceView* input, Gpu::BlendState* blend) {
  drawInto(target, input, nullptr, nullptr, blend, nullptr);
}

// A null input1 turns this into a draw with one input.
void PixelShader::drawRenderFromTwoViews(RenderBuffer& target, Gpu::ShaderResourceView* input0,
                                         Gpu::ShaderResourceView* input1, Gpu::BlendState* blend) {
  drawInto(target, input0, input1, nullptr, blend, nullptr);
}

void PixelShader::drawResourceFromRender(ResourceBuffer& target, RenderBuffer& input) {
  drawInto(target, input.createShaderResourceView(), nullptr, nullptr, nullptr, nullptr);
}

void PixelShader::drawResourceFromRenderConstant(ResourceBuffer& target, RenderBuffer& input, Gpu::Buffer* constant) {
  drawInto(target, input.createShaderResourceView(), nullptr, constant, nullptr, nullptr);
}

}  // namespace Media
