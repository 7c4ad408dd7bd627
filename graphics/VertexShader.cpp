/*
 * Creates a vertex shader from bytecode and builds the input layout to match the shader's own
 * signature. Loading makes the shader first and then the layout; the layout can later be rebuilt
 * from the bytecode alone, for example to step per instance. Because the elements are packed in
 * signature order, a vertex record has to hold its fields in that order too.
 */
#include "graphics/VertexShader.h"

#include <strings.h>

#include "foundation/Exception.h"
#include "graphics/GpuCall.h"

namespace Media {

namespace {

Gpu::Format elementFormat(const Gpu::SignatureParameter& p) {
  // Only the first 8 or 6 characters are compared, so a longer name that begins this way counts as
  // well.
  const bool threeComponentSemantic =
      strncasecmp(p.semanticName.c_str(), "POSITION", 8) == 0 || strncasecmp(p.semanticName.c_str(), "NORMAL", 6) == 0;
  uint32_t components = 0;
  // The mask has one bit per component and the highest bit decides the count: 3 is two components,
  // 7 is three, 15 is four. A mask above 15 leaves 0, which ends as Unknown.
  if (p.mask == 1) {
    components = 1;
  } else if (p.mask <= 3) {
    components = 2;
  } else if (p.mask <= 7) {
    components = 3;
  } else if (p.mask <= 15) {
    components = threeComponentSemantic ? 3 : 4;
  }
  using F = Gpu::Format;
  static const F kFormats[3][4] = {
      {F::R32_UINT, F::R32G32_UINT, F::R32G32B32_UINT, F::R32G32B32A32_UINT},
      {F::R32_SINT, F::R32G32_SINT, F::R32G32B32_SINT, F::R32G32B32A32_SINT},
      {F::R32_FLOAT, F::R32G32_FLOAT, F::R32G32B32_FLOAT, F::R32G32B32A32_FLOAT},
  };
  int type = -1;
  switch (p.componentType) {
    case Gpu::ComponentType::Uint32: type = 0; break;
    case Gpu::ComponentType::Sint32: type = 1; break;
    case Gpu::ComponentType::Float32: type = 2; break;
    default: break;
  }
  // Float32 with mask 3 reads kFormats[2][1], R32G32_FLOAT. The test comes first because type -1
  // or count 0 would index outside the table.
  return type < 0 || components == 0 ? F::Unknown : kFormats[type][components - 1];
}

}  // namespace

VertexShader::VertexShader() : Direct3D(Direct3DService::Get()) {}

std::vector<Gpu::InputElementDesc> VertexShader::inputElements(const Gpu::ShaderReflection& reflection) {
  std::vector<Gpu::InputElementDesc> elements;
  for (const Gpu::SignatureParameter& p : reflection.inputParameters) {
    // System values come from the pipeline, not from the vertex buffer.
    if (strncasecmp(p.semanticName.c_str(), "SV_", 3) == 0) continue;
    Gpu::InputElementDesc e;
    e.semanticName = p.semanticName;
    e.semanticIndex = p.semanticIndex;
    e.format = elementFormat(p);
    e.inputSlot = 0;
    e.alignedByteOffset = Gpu::kAppendAlignedElement;
    elements.push_back(std::move(e));
  }
  return elements;
}

void VertexShader::loadFromMemory(const void* bytecode, size_t size) {
  // The old objects are released first, so a load that fails does not leave the previous shader or
  // layout in use.
  inputLayout.reset();
  shader.reset();
  checkGpuCall(Direct3D.device->createVertexShader(bytecode, size, shader), "Direct3D.device->CreateVertexShader",
               "Media::VertexShader::loadFromMemory");
  createInputLayout(bytecode, size);
}

void VertexShader::createInputLayout(const void* bytecode, size_t size, bool perInstance) {
  std::vector<Gpu::InputElementDesc> elements = inputElements(ShaderCompile::getShaderReflection(bytecode, size));
  for (Gpu::InputElementDesc& e : elements) e.perInstance = perInstance ? 1 : 0;
  inputLayout.reset();
  // Direct3D checks the elements against the input signature in the bytecode, so this must be the
  // bytecode they were derived from.
  checkGpuCall(Direct3D.device->createInputLayout(elements.data(), static_cast<uint32_t>(elements.size()), bytecode,
                                                  size, inputLayout),
               "Direct3D.device->CreateInputLayout", "Media::VertexShader::createInputLayout");
}

}  // namespace Media
