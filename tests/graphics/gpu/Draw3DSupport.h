#pragma once

#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/Matrix4.h"
#include "graphics/BuiltinShaders.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "graphics/VertexList.h"
#include "tests/graphics/gpu/GpuTestSupport.h"

namespace Draw3D {

namespace Gpu = Platform::Gpu;
using GpuTest::Pixel;

// Pixels of a width x height target: x right, y down, clip z = the vertex z (w = 1).
inline System::Matrix4 pixelProjection(uint32_t width, uint32_t height) {
  System::Matrix4 m = System::Matrix4::identity();
  m.m[0][0] = 2.0f / static_cast<float>(width);
  m.m[1][1] = -2.0f / static_cast<float>(height);
  m.m[3][0] = -1;
  m.m[3][1] = 1;
  return m;
}

inline Pixel over(const Pixel& source, const Pixel& destination) {
  Pixel out;
  for (int i = 0; i < 4; ++i) out[i] = source[i] + destination[i] * (1 - source[3]);
  return out;
}

inline Pixel scaled(const Pixel& p, float k) { return {p[0] * k, p[1] * k, p[2] * k, p[3] * k}; }

class Draw3DFixture : public GpuTest::GpuFixture {
 protected:
  Shader::ShaderList& list() { return *Media::BuiltinShaders::get().shaders; }

  // drawConstant with the matrix (row vectors) stored transposed, as the shaders read rows.
  void setDrawConstant(const System::Matrix4& projection, float alpha = 1, int32_t blend = 0,
                       const System::Matrix4& normalWorld = System::Matrix4::identity(), float shine = 0) {
    auto& constant = list().drawConstant;
    constant.set(0, System::transpose(projection).m);
    constant.set(64, alpha);
    constant.set(68, blend);
    constant.set(80, normalWorld.m);
    constant.set(144, shine);
    constant.upload();
    Gpu::Buffer* buffer = constant.buffer.get();
    context().setConstantBuffers(Gpu::ShaderStage::Vertex, 0, 1, &buffer);
    context().setConstantBuffers(Gpu::ShaderStage::Pixel, 0, 1, &buffer);
  }

  // Blend entry `blend` and no culling, past the service's cache.
  void setStates(size_t blend) {
    const Media::BuiltinShaders& builtins = Media::BuiltinShaders::get();
    context().setBlendState((*builtins.blends)[blend].createResource(), nullptr, 0xFFFFFFFFu);
    context().setRasterizerState((*builtins.rasterizers)[0].createResource());
    d3d().clearBoundStates();
  }

  void clearFrame(Media::RenderBuffer& frame, const Pixel& color) {
    context().clearRenderTargetView(frame.createRenderTargetView(), color.data());
  }

  // The frame's target with the depth images (and the normal images when normals is set).
  void bindDepthTargets(Media::RenderBuffer& frame, bool normals) {
    std::vector<Gpu::UnorderedAccessView*> views = {frame.getDepthBuffer().getUnorderedAccessView(),
                                                    frame.getWorkBuffer().getUnorderedAccessView(),
                                                    frame.getDepthBuffer2().getUnorderedAccessView()};
    if (normals) {
      views.push_back(frame.getFloatBuffer().getUnorderedAccessView());
      views.push_back(frame.getFloatBuffer2().getUnorderedAccessView());
    }
    d3d().setRenderTargetAndUav(frame, static_cast<uint32_t>(views.size()), views.data());
  }

  // A rectangle of pixels as a coloured quad at depth z, clockwise on screen (the front side).
  static void addRect(std::vector<Media::XYZ_COL>& v, float x0, float y0, float x1, float y1, float z, const Pixel& c) {
    v.push_back({x0, y0, z, c[0], c[1], c[2], c[3]});
    v.push_back({x1, y0, z, c[0], c[1], c[2], c[3]});
    v.push_back({x1, y1, z, c[0], c[1], c[2], c[3]});
    v.push_back({x0, y1, z, c[0], c[1], c[2], c[3]});
  }
};

inline void expectPixelNear(const Pixel& actual, const Pixel& expected, float tolerance, const std::string& what) {
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(actual[i], expected[i], tolerance)
        << what << " channel " << i << ": (" << actual[0] << ", " << actual[1] << ", " << actual[2] << ", " << actual[3]
        << ") expected (" << expected[0] << ", " << expected[1] << ", " << expected[2] << ", " << expected[3] << ")";
  }
}

}  // namespace Draw3D
