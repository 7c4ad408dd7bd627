#pragma once

#include "graphics/Direct3DService.h"
#include "graphics/PixelShader.h"
#include "graphics/VertexBufferCommon.h"
#include "graphics/VertexShader.h"

namespace Media {

// The built-in shaders, quads and states that full-screen draws and frame copies use. The owner of
// the built-in shader set installs them at start-up and removes them at shutdown; they must outlive
// every draw.
struct BuiltinShaders {
  const VertexShader* fullScreenVS = nullptr;         // POSITION -> SV_Position
  const VertexShader* fullScreenUvVS = nullptr;       // POSITION, TEXCOORD passed through
  VertexBufferCommon* fullScreenQuad = nullptr;       // 4 vertices of 12 bytes as a strip
  VertexBufferCommon* fullScreenUvQuad = nullptr;     // 4 vertices of 28 bytes as a strip, v downwards
  Gpu::BlendState* defaultBlend = nullptr;            // blending off: the output replaces the target
  Gpu::RasterizerState* defaultRasterizer = nullptr;  // solid, no culling
  PixelShader* copy = nullptr;
  PixelShader* copyOpaque = nullptr;
  PixelShader* unpremultiply = nullptr;
  PixelShader* clampPremultiplied = nullptr;

  // Raises "built-in shaders not set." when none are installed.
  static const BuiltinShaders& get();
  static void install(const BuiltinShaders* shaders);
};

// The built-in set made from the embedded shaders; installs itself while it lives (unless another
// set is installed already).
class BuiltinShaderSet {
 public:
  BuiltinShaderSet();
  ~BuiltinShaderSet();
  BuiltinShaderSet(const BuiltinShaderSet&) = delete;
  BuiltinShaderSet& operator=(const BuiltinShaderSet&) = delete;

  const BuiltinShaders& shaders() const { return shaders_; }

  static void loadEmbedded(PixelShader& shader, const char* name);
  static void loadEmbedded(VertexShader& shader, const char* name);

 private:
  VertexShader fullScreenVS_;
  VertexShader fullScreenUvVS_;
  VertexBufferCommon fullScreenQuad_;
  VertexBufferCommon fullScreenUvQuad_;
  Gpu::BlendStatePtr defaultBlend_;
  Gpu::RasterizerStatePtr defaultRasterizer_;
  PixelShader copy_;
  PixelShader copyOpaque_;
  PixelShader unpremultiply_;
  PixelShader clampPremultiplied_;
  BuiltinShaders shaders_;
  bool installed_ = false;
};

}  // namespace Media
