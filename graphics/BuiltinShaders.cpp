#include "graphics/BuiltinShaders.h"

#include "foundation/Exception.h"

namespace Media {

namespace {

const BuiltinShaders* g_installed = nullptr;

}  // namespace

const BuiltinShaders& BuiltinShaders::get() {
  if (!g_installed) throw System::makeException("Media::BuiltinShaders::get", "built-in shaders not set.");
  return *g_installed;
}

const BuiltinShaders* BuiltinShaders::installed() { return g_installed; }

void BuiltinShaders::install(const BuiltinShaders* shaders) { g_installed = shaders; }

BuiltinShaderSet::BuiltinShaderSet() : record_{&shaderList, &samplerStates, &blendStates, &rasterizerStates} {
  // The frame copies are drawn from the first frame on: their pipelines are made now.
  Direct3DService& d3d = Direct3DService::Get();
  for (PixelShader* shader : {&shaderList.copy, &shaderList.copyOpaque}) {
    for (Gpu::Format target : {d3d.pixelFormat, Gpu::Format::R8G8B8A8_UNORM}) {
      Gpu::GraphicsPipelineDesc desc;
      desc.vertexShader = shaderList.fullScreenVS.shader.get();
      desc.pixelShader = shader->shader.get();
      desc.inputLayout = shaderList.fullScreenVS.inputLayout.get();
      desc.blendState = blendStates[4].createResource();
      desc.rasterizerState = rasterizerStates[0].createResource();
      desc.renderTargetFormat = target;
      desc.topology = Gpu::Topology::TriangleStrip;
      d3d.device->prepareGraphicsPipeline(desc);
    }
  }
  // The model cache loads on its own thread and takes the wrapping sampler for every mesh: it is
  // made now, so that no loader makes it beside a render thread.
  samplerStates[2].createResource();
  if (!g_installed) {
    BuiltinShaders::install(&record_);
    installed_ = true;
  }
}

BuiltinShaderSet::~BuiltinShaderSet() {
  if (installed_ && g_installed == &record_) BuiltinShaders::install(nullptr);
}

}  // namespace Media
