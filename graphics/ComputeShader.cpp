/*
 * Loads a compute shader from bytecode or source and dispatches it on the service's immediate
 * context.
 */
#include "graphics/ComputeShader.h"

#include "foundation/Exception.h"
#include "graphics/GpuCall.h"

namespace Media {

ComputeShader::ComputeShader() : Direct3D(Direct3DService::Get()) {}

void ComputeShader::loadFromMemory(const void* bytecode, size_t size) {
  shader.reset();
  checkGpuCall(Direct3D.device->createComputeShader(bytecode, size, shader), "Direct3D.device->CreateComputeShader",
               "Media::ComputeShader::loadFromMemory");
}

void ComputeShader::compileFromMemory(const std::string& sourceName, const std::string& source,
                                      const std::string& entryPoint) {
  const std::vector<uint32_t> code = ShaderCompile::compileFromMemory(sourceName, source, entryPoint, "cs_5_0");
  // The compiler returns 32-bit words but the loader takes bytes, so 100 words become 400.
  loadFromMemory(code.data(), code.size() * 4);
}

void ComputeShader::dispatch(uint32_t x, uint32_t y, uint32_t z) {
  // The cache is compared by address. Code that binds a compute shader directly on the context
  // must clear it, or this bind is skipped.
  if (Direct3D.bound.computeShader != shader.get()) {
    Direct3D.context->setComputeShader(shader.get());
    Direct3D.bound.computeShader = shader.get();
  }
  Direct3D.context->dispatch(x, y, z);
}

}  // namespace Media
