#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graphics/PixelShader.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "graphics/VertexBufferCommon.h"
#include "graphics/VertexShader.h"
#include "tests/graphics/gpu/GpuTestSupport.h"

namespace {

using GpuTest::GpuFixture;
namespace Gpu = Platform::Gpu;

// The 3D drawing keeps depth and one transparent layer in storage images that the fragments of a
// pixel read, change and write back; that is right only when they do so in primitive order. One
// draw of many overlapping triangles folds each triangle's number into every pixel with an
// operation whose result depends on the order: any reordering shows in the result.
using RasterOrderTest = GpuFixture;

TEST_F(RasterOrderTest, OverlappingTrianglesOfOneDrawUpdateStorageInOrder) {
  if (!d3d().device->rasterizerOrderedViews()) GTEST_SKIP() << "the device does not order fragments";
  constexpr uint32_t kSize = 96;
  constexpr int kTriangles = 48;

  Media::VertexShader vs;
  compileVertexShader(vs,
                      "struct Output { float4 position : SV_Position; nointerpolation float id : TEXCOORD; };\n"
                      "Output main(float4 position : POSITION, float4 color : COLOR) {\n"
                      "  Output o; o.position = position; o.id = color.r; return o;\n"
                      "}\n");
  Media::PixelShader ps;
  ps.compileFromMemory("test",
                       "[[spv::format_r32f]] RWTexture2D<float> order : register(u1);\n"
                       "float4 main(float4 p : SV_Position, nointerpolation float id : TEXCOORD) : SV_Target {\n"
                       "  const int2 at = int2(p.xy);\n"
                       "  order[at] = fmod(order[at] * 3 + id + 1, 65521);\n"
                       "  return 0;\n"
                       "}\n",
                       "main");

  // Each triangle covers the whole target; their corners differ so that the rasterizer bins them
  // differently.
  std::vector<Media::XYZ_COL> vertices;
  for (int t = 0; t < kTriangles; ++t) {
    const float spread = 3.5f + static_cast<float>(t % 5);
    const float id = static_cast<float>(t);
    vertices.push_back({-1.2f, -1.2f, 0, id, 0, 0, 1});
    vertices.push_back({spread, -1.2f, 0, id, 0, 0, 1});
    vertices.push_back({-1.2f, spread, 0, id, 0, 0, 1});
  }
  Media::VertexBufferCommon triangles;
  triangles.create(vertices.data(), static_cast<uint32_t>(vertices.size()), sizeof(Media::XYZ_COL));
  triangles.topology = Gpu::Topology::TriangleList;

  Media::RenderBuffer frame;
  frame.createTexture2D(kSize, kSize);
  Media::ResourceBuffer& order = frame.getDepthBuffer();  // R32_FLOAT, cleared to 0
  Gpu::UnorderedAccessView* views[] = {order.getUnorderedAccessView()};
  d3d().setRenderTargetAndUav(frame, 1, views);
  bindPair(vs, ps);
  d3d().drawVertexBuffer(triangles);

  double expected = 0;
  for (int t = 0; t < kTriangles; ++t) expected = std::fmod(expected * 3 + t + 1, 65521);
  const std::vector<float> values = readFloats(order.texture.get());
  ASSERT_EQ(values.size(), kSize * kSize);
  size_t wrong = 0;
  for (float v : values) wrong += v != static_cast<float>(expected);
  EXPECT_EQ(wrong, 0u) << "pixels whose fragments ran out of order (expected " << expected << ", first pixel "
                       << values[0] << ")";
}

}  // namespace
