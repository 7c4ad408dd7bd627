#include "graphics/BuiltinShaders.h"

#include "foundation/Exception.h"
#include "graphics/EmbeddedShaders.h"

namespace Media {

namespace {

const BuiltinShaders* g_installed = nullptr;

const EmbeddedShaders::Entry& embedded(const char* name) {
  const EmbeddedShaders::Entry* entry = EmbeddedShaders::find(name);
  if (!entry) throw System::makeException("Media::BuiltinShaderSet::loadEmbedded", "built-in shader not found.", name);
  return *entry;
}

}  // namespace

const BuiltinShaders& BuiltinShaders::get() {
  if (!g_installed) throw System::makeException("Media::BuiltinShaders::get", "built-in shaders not set.");
  return *g_installed;
}

void BuiltinShaders::install(const BuiltinShaders* shaders) { g_installed = shaders; }

void BuiltinShaderSet::loadEmbedded(PixelShader& shader, const char* name) {
  const EmbeddedShaders::Entry& entry = embedded(name);
  shader.loadFromMemory(entry.code, entry.size);
}

void BuiltinShaderSet::loadEmbedded(VertexShader& shader, const char* name) {
  const EmbeddedShaders::Entry& entry = embedded(name);
  shader.loadFromMemory(entry.code, entry.size);
}

BuiltinShaderSet::BuiltinShaderSet() {
  Direct3DService& d3d = Direct3DService::Get();
  loadEmbedded(fullScreenVS_, "fullScreenVS");
  loadEmbedded(fullScreenUvVS_, "fullScreenUvVS");

  const float quad[4][3] = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}};
  fullScreenQuad_.create(quad, 4, sizeof(quad[0]));
  fullScreenQuad_.topology = Gpu::Topology::TriangleStrip;
  // Texture v runs downwards on the target; the last two values are the vertex alpha and a spare.
  const float uvQuad[4][7] = {
      {-1, -1, 0, 0, 1, 1, 0}, {1, -1, 0, 1, 1, 1, 0}, {-1, 1, 0, 0, 0, 1, 0}, {1, 1, 0, 1, 0, 1, 0}};
  fullScreenUvQuad_.create(uvQuad, 4, sizeof(uvQuad[0]));
  fullScreenUvQuad_.topology = Gpu::Topology::TriangleStrip;

  Gpu::BlendDesc replace{};
  replace.renderTarget.blendEnable = 0;
  replace.renderTarget.renderTargetWriteMask = 0xF;
  Gpu::RasterizerDesc solid{};
  solid.fillMode = Gpu::FillMode::Solid;
  solid.cullMode = Gpu::CullMode::None;
  solid.depthClipEnable = 1;
  if (d3d.device->createBlendState(replace, defaultBlend_) != Gpu::kOk ||
      d3d.device->createRasterizerState(solid, defaultRasterizer_) != Gpu::kOk) {
    throw System::makeException("Media::BuiltinShaderSet::BuiltinShaderSet", "built-in state not created.");
  }

  loadEmbedded(copy_, "copy");
  loadEmbedded(copyOpaque_, "copyOpaque");
  loadEmbedded(unpremultiply_, "unpremultiply");
  loadEmbedded(clampPremultiplied_, "clampPremultiplied");

  shaders_ = {&fullScreenVS_,           &fullScreenUvVS_, &fullScreenQuad_, &fullScreenUvQuad_, defaultBlend_.get(),
              defaultRasterizer_.get(), &copy_,           &copyOpaque_,     &unpremultiply_,    &clampPremultiplied_};

  // The frame copies are drawn from the first frame on: their pipelines are made now.
  for (PixelShader* shader : {&copy_, &copyOpaque_}) {
    for (Gpu::Format target : {d3d.pixelFormat, Gpu::Format::R8G8B8A8_UNORM}) {
      Gpu::GraphicsPipelineDesc desc;
      desc.vertexShader = fullScreenVS_.shader.get();
      desc.pixelShader = shader->shader.get();
      desc.inputLayout = fullScreenVS_.inputLayout.get();
      desc.blendState = defaultBlend_.get();
      desc.rasterizerState = defaultRasterizer_.get();
      desc.renderTargetFormat = target;
      desc.topology = Gpu::Topology::TriangleStrip;
      d3d.device->prepareGraphicsPipeline(desc);
    }
  }
  if (!g_installed) {
    BuiltinShaders::install(&shaders_);
    installed_ = true;
  }
}

BuiltinShaderSet::~BuiltinShaderSet() {
  if (installed_ && g_installed == &shaders_) BuiltinShaders::install(nullptr);
}

}  // namespace Media
