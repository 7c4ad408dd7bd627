#pragma once

#include <cstddef>

#include "graphics/BuiltinShaders.h"
#include "graphics/ConstantBufferCommon.h"
#include "graphics/Direct3DService.h"
#include "graphics/ShaderList.h"
#include "graphics/ShaderStateList.h"

// The small pieces of a filter pass that the built-in shader draws leave to the caller: blend and
// sampler states by their list index, and constant buffers bound for draws that take none.
namespace Effect::Filter {

// Blend states of Shader::BlendStateList used by the filters.
enum BlendIndex : size_t {
  kBlendOver = 0,             // premultiplied over
  kBlendOverInside = 3,       // over, clipped to the destination alpha (alpha kept)
  kBlendMask = 8,             // destination x source alpha
  kBlendErase = 9,            // destination x (1 - source alpha)
  kBlendAddOver = 12,         // colour added, alpha over
  kBlendAddUnder = 13,        // colour added, alpha under
  kBlendTint = 15,            // source x destination alpha
  kBlendMaskColor = 17,       // destination colour x source alpha, alpha kept
  kBlendAddInside = 19,       // colour += source x destination alpha, alpha kept
};

inline Platform::Gpu::BlendState* blendState(size_t index) {
  return (*Media::BuiltinShaders::get().blends)[index].createResource();
}

// Binds the constant buffer to pixel slot 0 for a draw that passes none.
inline void bindConstant(Platform::Gpu::Buffer* buffer) {
  Media::Direct3DService::Get().context->setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &buffer);
}

// Binds sampler state `index` to pixel slot 0 unless it is bound already.
inline void bindSampler(size_t index) {
  Media::Direct3DService& d3d = Media::Direct3DService::Get();
  Platform::Gpu::SamplerState* sampler = (*Media::BuiltinShaders::get().samplers)[index].createResource();
  if (d3d.bound.pixelSampler0 != sampler) {
    d3d.context->setSamplers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &sampler);
    d3d.bound.pixelSampler0 = sampler;
  }
}

template <size_t Size>
void createConstant(Shader::ConstantBufferCopy<Size>& constant) {
  Media::ConstantBufferCommon::create(constant.buffer, nullptr, Size);
}

}  // namespace Effect::Filter
