#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "graphics/ComputeShader.h"
#include "graphics/PixelShader.h"
#include "graphics/VertexBufferCommon.h"
#include "graphics/VertexShader.h"

namespace Shader {

// A constant buffer with its CPU copy: the caller writes the fields into the copy, uploads it
// (one whole-buffer update) and passes the buffer to the draw.
template <size_t Size>
struct ConstantBufferCopy {
  static_assert(Size % 16 == 0);
  Platform::Gpu::BufferPtr buffer;
  alignas(16) std::array<uint8_t, Size> data{};

  template <typename T>
  void set(size_t offset, const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::memcpy(data.data() + offset, &value, sizeof(T));
  }
  void upload() const { Media::Direct3DService::Get().context->updateBuffer(buffer.get(), data.data()); }
};

// The built-in shaders, built from the SPIR-V embedded at build time, with the full-screen quads,
// the shared quad buffers and the shared constant buffers. Construction creates every shader, the
// two full-screen quads and the constant buffers; the shared quad buffers get their GPU buffers on
// first draw. Built on the UI thread after the Direct3D service; used by the drawing threads one at
// a time, like the immediate context.
//
// Pixel shaders drawn over a whole target (texture0 at t0, frameBuffer or texture1 at t1, sampler0
// at s0, constants at b0; "pixel" is the integer pixel position, colours premultiplied):
//   convertMatrixOpaque  "Constant" {float4 transform[4] rows; float4 offset}: rows . (rgb, 1) + offset
//   convertMatrix        same layout: rows . saturate(texel), plus offset
//   copy                 the texel
//   fillColor            "Constant" {float4 color}
//   fillWhite            (1, 1, 1, 1)
//   copyOffset           "constant0" {int2 offset}: the texel at pixel + offset, 0 outside
//   copyOffsetClamp      same layout, positions clamped into the source
//   copyDual             texture0 and texture1 at the pixel as the two dual-source outputs
//   alphaColor           "Constant" {float4 color}: texel alpha times color
//   copyAlpha            "constant0" {float alpha}
//   copyOffsetAlpha      "constant0" {float alpha; int2 offset at 4}
//   sampleCopy           sample at TEXCOORD
//   premultiply, unpremultiply, copyOpaque, clampPremultiplied, copySaturate
//   averageX, averageY   "constant0" {int step; int offset}: mean of step texels, clamped
//   resample             "constant0" {float2 inverseRatio}: filtered or supersampled (at most 16 x 16)
//   stretchLinearX/Y     "constant0" {float ratio; int limit}: linear enlargement along one axis
//   shrinkAreaX/Y        "constant0" {float ratio; int limit}: area-average reduction along one axis
//   brightPass           "constant0" {float threshold, ratio, limit}
//   expandLight          "constant0" {float base}
//   compressLight        "constant0" {float baseInverse}
//   luminanceMask        "constant0" {float limitMin, limitMax; float2 scale}
//   blendFrame           "constant0" {int blend; float alpha}: object blend modes against frameBuffer
//   blendFrameOffset     "constant0" {int blend; float alpha; int2 offset}
//   convertPackedYUY2    convertMatrixOpaque for YUY2 pictures uploaded as one RGBA texel per pixel pair
//   composeLayers[s][n - 1]  composeConstant "constant0" {float4 alpha; float4 below; uint4 straight}:
//                        the texels of t0..t(n-1) at the pixel, each times its alpha, composed
//                        "over" below, bottom first; of s = 1, a layer whose straight value is 1
//                        holds straight 8-bit texels, premultiplied into half floats first
// Compute shaders, one pixel per dispatch of one group, "constant0" of 32 bytes, dst at u0 (src u1):
//   pixelPut             {float4 color; int2 pos at 16; int blend at 24}
//   pixelCopy            {int2 dstPos; int2 srcPos at 8; int blend at 16}, within dst
//   pixelCopyFrom        same, from src into dst
class ShaderList {
 public:
  ShaderList();
  ~ShaderList();
  ShaderList(const ShaderList&) = delete;
  ShaderList& operator=(const ShaderList&) = delete;

  Media::PixelShader convertMatrixOpaque;
  Media::PixelShader convertMatrix;
  Media::PixelShader copy;
  Media::PixelShader fillColor;
  Media::PixelShader fillWhite;
  Media::PixelShader copyOffset;
  Media::PixelShader copyOffsetClamp;
  Media::PixelShader copyDual;
  Media::PixelShader alphaColor;
  Media::PixelShader copyAlpha;
  Media::PixelShader copyOffsetAlpha;
  Media::PixelShader sampleCopy;
  Media::PixelShader premultiply;
  Media::PixelShader unpremultiply;
  Media::PixelShader copyOpaque;
  Media::PixelShader clampPremultiplied;
  Media::PixelShader copySaturate;
  Media::PixelShader averageX;
  Media::PixelShader averageY;
  Media::PixelShader resample;
  Media::PixelShader stretchLinearX;
  Media::PixelShader stretchLinearY;
  Media::PixelShader shrinkAreaX;
  Media::PixelShader shrinkAreaY;
  Media::PixelShader brightPass;
  Media::PixelShader expandLight;
  Media::PixelShader compressLight;
  Media::PixelShader luminanceMask;
  Media::PixelShader blendFrame;
  Media::PixelShader blendFrameOffset;
  // The device cannot sample packed 4:2:2 textures, so YUY2 pictures need a shader of their own.
  Media::PixelShader convertPackedYUY2;
  Media::PixelShader composeLayers[2][4];

  // The full-screen draw: position only, or position and texture coordinate.
  Media::VertexShader fullScreenVS;
  Media::VertexShader fullScreenUvVS;
  Media::VertexBufferCommon fullScreenQuad;    // 4 vertices of 12 bytes as a strip
  Media::VertexBufferCommon fullScreenUvQuad;  // 4 vertices of 28 bytes as a strip, v downwards

  ConstantBufferCopy<16> constant16;       // shared by the shaders above whose constants take 16 bytes
  ConstantBufferCopy<48> composeConstant;  // composeLayers' "constant0"

  // Polygons, lighting and depth of field. The polygon shaders read drawConstant at b0 ("Constant":
  // float4x4 projection rows, float alpha at 64, int blend at 68, float4x4 normalWorld rows at 80,
  // float shine at 144) and are bound in pairs by the vertex lists' binders; the depth variants
  // keep depth (u1), the transparent layer (u2) and its depth (u3), the normal variants the normals
  // (u4) and the transparent layer's normals (u5) in storage images beside the target. lighting is
  // drawn with lightingVS over a quad (normal: the direction towards the viewer); the shadow pairs
  // also read lightConstant at b1 and write the shadow map at u0. resolveTransparent, focusRadius
  // ("constant0" {float focusDepth; float level}) and focusBlur are full-screen draws.
  Media::PixelShader drawTexture;
  Media::PixelShader drawTextureNormal;  // drawTexture in the normal blend mode, without frame reads
  Media::PixelShader drawTextureSingle;  // drawTextureNormal where no pixel needs supersampling
  Media::PixelShader drawTextureDepth;
  Media::PixelShader drawTextureDepthNormal;
  Media::PixelShader lighting;
  Media::PixelShader resolveTransparent;
  Media::PixelShader focusRadius;
  Media::PixelShader focusBlur;
  Media::PixelShader drawColor;
  Media::PixelShader drawColorNormal;
  Media::PixelShader drawColorDepth;
  Media::PixelShader drawColorDepthNormal;
  Media::PixelShader shadowTexture;
  Media::PixelShader shadowColor;
  Media::VertexShader drawTextureVS;
  Media::VertexShader drawTextureDepthVS;
  Media::VertexShader drawTextureDepthNormalVS;
  Media::VertexShader drawColorVS;
  Media::VertexShader drawColorDepthVS;
  Media::VertexShader drawColorDepthNormalVS;
  Media::VertexShader lightingVS;
  Media::VertexShader shadowTextureVS;
  Media::VertexShader shadowColorVS;

  // One quad's strip of 28- and 40-byte vertices, written in place for each single-quad draw.
  Media::VertexBufferCommon quadBuffer;
  Media::VertexBufferCommon quadWideBuffer;
  // The copies of one picture's quad drawn at once (Media::drawQuadCopies): drawTextureBatchVS with
  // its input stepped per instance, and instance buffers of 4, 64 and 512 records of
  // kQuadCopyStride bytes, smallest first.
  static constexpr uint32_t kQuadCopyStride = 80;
  static constexpr std::array<uint32_t, 3> kQuadCopyCapacities = {4, 64, 512};
  Media::VertexShader drawTextureBatchVS;
  std::array<Media::VertexBufferCommon, 3> quadCopyBuffers;
  ConstantBufferCopy<160> drawConstant;  // the polygon shaders' "Constant"
  ConstantBufferCopy<64> lightConstant;  // lightProjection (float4x4) of the shadow-map shaders

  Media::ComputeShader pixelPut;
  Media::ComputeShader pixelCopy;
  Media::ComputeShader pixelCopyFrom;

  // Loads the embedded shader of that name; "built-in shader not found." when there is none.
  static void loadEmbedded(Media::PixelShader& shader, const char* name);
  static void loadEmbedded(Media::VertexShader& shader, const char* name);
  static void loadEmbedded(Media::ComputeShader& shader, const char* name);
};

}  // namespace Shader
