/*
 * Fills the shared set of built-in shaders, quads and constant buffers in one constructor run. The
 * shaders go through the load template, which finds the embedded bytecode by name and hands it to
 * the shader object; the public loadEmbedded overloads reach the same path from outside. An
 * exception from any step leaves the constructor, so a list that exists has completed all its
 * loads. The shared quad buffers only get their sizes and zeroed CPU copies here.
 */
#include "graphics/ShaderList.h"

#include <string>

#include "foundation/Exception.h"
#include "graphics/ConstantBufferCommon.h"
#include "graphics/EmbeddedShaders.h"

namespace Shader {

namespace {

namespace Gpu = Platform::Gpu;

// ShaderType is deduced, so one body serves pixel, vertex and compute shaders. A missing name
// throws, with that name in the exception, before the shader is touched.
template <typename ShaderType>
void load(ShaderType& shader, const char* name) {
  const Media::EmbeddedShaders::Entry* entry = Media::EmbeddedShaders::find(name);
  if (!entry) throw System::makeException("Shader::ShaderList::loadEmbedded", "built-in shader not found.", name);
  shader.loadFromMemory(entry->code, entry->size);
}

// A buffer of count vertices of stride bytes drawn as a strip, made from the CPU copy on first draw.
void prepareSharedQuad(Media::VertexBufferCommon& quad, uint32_t stride) {
  quad.count = 4;
  quad.stride = stride;
  quad.topology = Gpu::Topology::TriangleStrip;
  // The copy spans count times stride bytes: 4 x 28 = 112 for quadBuffer and 4 x 40 = 160 for
  // quadWideBuffer.
  quad.cpuData.assign(size_t{4} * stride, 0);
}

// Creates the GPU buffer at the full Size from the CPU copy, which is still all zero while the
// list is being built. Both sizes must agree, since upload sends the whole copy.
template <size_t Size>
void createConstant(ConstantBufferCopy<Size>& constant) {
  Media::ConstantBufferCommon::create(constant.buffer, constant.data.data(), Size);
}

}  // namespace

void ShaderList::loadEmbedded(Media::PixelShader& shader, const char* name) { load(shader, name); }
void ShaderList::loadEmbedded(Media::VertexShader& shader, const char* name) { load(shader, name); }
void ShaderList::loadEmbedded(Media::ComputeShader& shader, const char* name) { load(shader, name); }

ShaderList::ShaderList() {
  // The polygon pairs (vertex shader first), the shadow writers, lighting and depth of field.
  load(drawTextureVS, "drawTextureVS");
  load(drawTextureBatchVS, "drawTextureBatchVS");
  // Looks the bytecode up again because load keeps the entry to itself, and the input layout is
  // made from the same bytecode as the shader. The load above throws for a missing name, so the
  // entry is found here.
  if (const Media::EmbeddedShaders::Entry* entry = Media::EmbeddedShaders::find("drawTextureBatchVS")) {
    drawTextureBatchVS.createInputLayout(entry->code, entry->size, true);
  }
  load(drawTexture, "drawTexture");
  load(drawTextureNormal, "drawTextureNormal");
  load(drawTextureSingle, "drawTextureSingle");
  load(drawTextureDepthVS, "drawTextureDepthVS");
  load(drawTextureDepth, "drawTextureDepth");
  load(drawTextureDepthNormalVS, "drawTextureDepthNormalVS");
  load(drawTextureDepthNormal, "drawTextureDepthNormal");
  load(drawColorVS, "drawColorVS");
  load(drawColor, "drawColor");
  load(drawColorNormal, "drawColorNormal");
  load(drawColorDepthVS, "drawColorDepthVS");
  load(drawColorDepth, "drawColorDepth");
  load(drawColorDepthNormalVS, "drawColorDepthNormalVS");
  load(drawColorDepthNormal, "drawColorDepthNormal");
  load(shadowTexture, "shadowTexture");
  load(shadowTextureVS, "shadowTextureVS");
  load(shadowColor, "shadowColor");
  load(shadowColorVS, "shadowColorVS");
  load(lighting, "lighting");
  load(lightingVS, "lightingVS");
  load(resolveTransparent, "resolveTransparent");
  load(focusRadius, "focusRadius");
  load(focusBlur, "focusBlur");

  // Declaration order; each name is the shader's source file in graphics/shaders.
  const std::pair<Media::PixelShader*, const char*> pixelShaders[] = {
      {&convertMatrixOpaque, "convertMatrixOpaque"},
      {&convertMatrix, "convertMatrix"},
      {&copy, "copy"},
      {&fillColor, "fillColor"},
      {&fillWhite, "fillWhite"},
      {&copyOffset, "copyOffset"},
      {&copyOffsetClamp, "copyOffsetClamp"},
      {&copyDual, "copyDual"},
      {&alphaColor, "alphaColor"},
      {&copyAlpha, "copyAlpha"},
      {&copyOffsetAlpha, "copyOffsetAlpha"},
      {&sampleCopy, "sampleCopy"},
      {&premultiply, "premultiply"},
      {&unpremultiply, "unpremultiply"},
      {&copyOpaque, "copyOpaque"},
      {&clampPremultiplied, "clampPremultiplied"},
      {&copySaturate, "copySaturate"},
      {&averageX, "averageX"},
      {&averageY, "averageY"},
      {&resample, "resample"},
      {&stretchLinearX, "stretchLinearX"},
      {&stretchLinearY, "stretchLinearY"},
      {&shrinkAreaX, "shrinkAreaX"},
      {&shrinkAreaY, "shrinkAreaY"},
      {&brightPass, "brightPass"},
      {&expandLight, "expandLight"},
      {&compressLight, "compressLight"},
      {&luminanceMask, "luminanceMask"},
      {&blendFrame, "blendFrame"},
      {&blendFrameOffset, "blendFrameOffset"},
      {&convertPackedYUY2, "convertPackedYUY2"},
  };
  // The table holds pointers so that each member is loaded in place. A new pixel shader member
  // needs a row or a load call here, or it stays unloaded.
  for (const auto& [shader, name] : pixelShaders) load(*shader, name);
  // The index is one less than the number in the name: composeLayers[0][0] loads composeLayers1
  // and composeLayers[1][2] loads composeLayersStraight3. The temporary string behind c_str lives
  // until the load call returns.
  for (size_t n = 0; n < 4; ++n) {
    const std::string count = std::to_string(n + 1);
    load(composeLayers[0][n], ("composeLayers" + count).c_str());
    load(composeLayers[1][n], ("composeLayersStraight" + count).c_str());
  }
  load(fullScreenVS, "fullScreenVS");
  load(fullScreenUvVS, "fullScreenUvVS");
  load(pixelPut, "pixelPut");
  load(pixelCopy, "pixelCopy");
  load(pixelCopyFrom, "pixelCopyFrom");

  // Strip order: the first three corners make one triangle and the last three the other. Listing
  // the corners round the edge instead would leave part of the target uncovered.
  const float quad[4][3] = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}};
  fullScreenQuad.create(quad, 4, sizeof(quad[0]));
  fullScreenQuad.topology = Gpu::Topology::TriangleStrip;
  // Texture v runs downwards on the target; the last two values are the vertex alpha and a spare.
  const float uvQuad[4][7] = {
      {-1, -1, 0, 0, 1, 1, 0}, {1, -1, 0, 1, 1, 1, 0}, {-1, 1, 0, 0, 0, 1, 0}, {1, 1, 0, 1, 0, 1, 0}};
  // Each row is 7 floats, so the stride is 28 bytes. The corners at y = -1 carry v = 1 and those
  // at y = 1 carry v = 0.
  fullScreenUvQuad.create(uvQuad, 4, sizeof(uvQuad[0]));
  fullScreenUvQuad.topology = Gpu::Topology::TriangleStrip;

  createConstant(constant16);
  createConstant(composeConstant);
  prepareSharedQuad(quadBuffer, 28);
  prepareSharedQuad(quadWideBuffer, 40);
  // Each CPU copy holds its full capacity of records: 4 x 80 = 320, 64 x 80 = 5120 and 512 x 80 =
  // 40960 bytes.
  for (size_t i = 0; i < quadCopyBuffers.size(); ++i) {
    quadCopyBuffers[i].count = kQuadCopyCapacities[i];
    quadCopyBuffers[i].stride = kQuadCopyStride;
    quadCopyBuffers[i].cpuData.assign(size_t{kQuadCopyCapacities[i]} * kQuadCopyStride, 0);
  }
  // The last field of drawConstant, shine at 144, ends at byte 148; the size is rounded up to the
  // next multiple of 16, which is 160.
  createConstant(drawConstant);
  createConstant(lightConstant);
}

ShaderList::~ShaderList() = default;

}  // namespace Shader
