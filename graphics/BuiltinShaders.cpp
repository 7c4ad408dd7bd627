/*
 * Keeps one program-wide record of built-in shaders and states, and creates pipelines and a
 * sampler state for them ahead of use. A BuiltinShaderSet points a record at its own members,
 * prepares it and installs it if none is installed yet. get and installed then hand that record
 * out until the set's destructor withdraws it.
 */
#include "graphics/BuiltinShaders.h"

#include "foundation/Exception.h"
#include "foundation/Log.h"

namespace Media {

namespace {

// Not owned: whoever installs a record must keep it alive until it is withdrawn or replaced.
const BuiltinShaders* g_installed = nullptr;

}  // namespace

const BuiltinShaders& BuiltinShaders::get() {
  if (!g_installed) throw System::makeException("Media::BuiltinShaders::get", "built-in shaders not set.");
  return *g_installed;
}

const BuiltinShaders* BuiltinShaders::installed() { return g_installed; }

void BuiltinShaders::install(const BuiltinShaders* shaders) { g_installed = shaders; }

void prepareBuiltinShaders(const BuiltinShaders& builtins) {
  Direct3DService& d3d = Direct3DService::Get();
  Shader::ShaderList& list = *builtins.shaders;
  for (PixelShader* shader : {&list.copy, &list.copyOpaque}) {
    // A pipeline is tied to its target format, so both shaders are prepared for both formats, four
    // descriptions in all.
    for (Gpu::Format target : {d3d.pixelFormat, Gpu::Format::R8G8B8A8_UNORM}) {
      Gpu::GraphicsPipelineDesc desc;
      desc.vertexShader = list.fullScreenVS.shader.get();
      desc.pixelShader = shader->shader.get();
      desc.inputLayout = list.fullScreenVS.inputLayout.get();
      desc.blendState = (*builtins.blends)[4].createResource();
      desc.rasterizerState = (*builtins.rasterizers)[0].createResource();
      desc.renderTargetFormat = target;
      desc.topology = Gpu::Topology::TriangleStrip;
      // Only made ahead of the first draw, which makes it again and reports its own failure.
      if (const Gpu::Result result = d3d.device->prepareGraphicsPipeline(desc); result != Gpu::kOk) {
        System::Log::warn("Media::prepareBuiltinShaders", "pipeline not prepared ahead. result=%d", result);
      }
    }
  }
  (*builtins.samplers)[2].createResource();
}

BuiltinShaderSet::BuiltinShaderSet() : record_{&shaderList, &samplerStates, &blendStates, &rasterizerStates} {
  // Runs before the install, so if preparation throws, no pointer to this unfinished set is left
  // behind.
  prepareBuiltinShaders(record_);
  if (!g_installed) {
    BuiltinShaders::install(&record_);
    installed_ = true;
  }
}

BuiltinShaderSet::~BuiltinShaderSet() {
  // A set that found another record installed, or whose record has since been replaced, leaves the
  // pointer alone.
  if (installed_ && g_installed == &record_) BuiltinShaders::install(nullptr);
}

}  // namespace Media
