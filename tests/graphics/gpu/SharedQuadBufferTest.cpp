/*
 * Checks the four-vertex strip kept in the built-in shader list, and the error that a vertex
 * buffer of no bytes raises. The main test writes vertices into the strip's CPU bytes, calls
 * update to bring them to the GPU buffer, draws into a small target and reads the pixels back. It
 * does this twice without clearing in between, so one readback shows both uploads side by side.
 * Writing has to come before update, and update before the draw.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/BuiltinShaders.h"
#include "tests/graphics/gpu/GpuTestSupport.h"

namespace {

using GpuTest::GpuFixture;
namespace Gpu = Platform::Gpu;

class SharedQuadBufferTest : public GpuFixture {};

// Four 28-byte vertices (x, y, z, u, v, alpha, spare) as a strip covering the box x0..x1, y0..y1 of
// clip space, with texture coordinate (u, v) and alpha everywhere.
void writeQuad(Media::VertexBufferCommon& quad, float x0, float x1, float y0, float y1, float u, float v, float alpha) {
  const float vertices[4][7] = {{x0, y0, 0, u, v, alpha, 0},
                                {x1, y0, 0, u, v, alpha, 0},
                                {x0, y1, 0, u, v, alpha, 0},
                                {x1, y1, 0, u, v, alpha, 0}};
  // The copy below writes 4 * 28 = 112 bytes, so the destination must have exactly that size; on a
  // mismatch the helper returns before memcpy.
  ASSERT_EQ(quad.cpuData.size(), sizeof(vertices));
  std::memcpy(quad.cpuData.data(), vertices, sizeof(vertices));
}

TEST_F(SharedQuadBufferTest, TheStripIsMadeOnFirstUpdateAndRewrittenAfterwards) {
  Shader::ShaderList& list = *Media::BuiltinShaders::get().shaders;
  Media::VertexBufferCommon& quad = list.quadBuffer;
  EXPECT_EQ(quad.buffer, nullptr);
  EXPECT_EQ(quad.count, 4u);
  EXPECT_EQ(quad.stride, 28u);
  EXPECT_EQ(quad.topology, Gpu::Topology::TriangleStrip);
  EXPECT_EQ(list.quadWideBuffer.stride, 40u);
  EXPECT_EQ(list.quadWideBuffer.cpuData.size(), 160u);

  Media::VertexShader vs;
  // Texture coordinates go to red and green and vertex alpha to blue, so a pixel shows the vertex
  // fields themselves.
  compileVertexShader(vs,
                      "struct Output { float4 position : SV_Position; float4 color : COLOR; };\n"
                      "Output main(float4 position : POSITION, float2 uv : TEXUV, float alpha : COLOR) {\n"
                      "  Output o; o.position = position; o.color = float4(uv, alpha, 1); return o;\n"
                      "}\n");
  Media::PixelShader ps;
  ps.compileFromMemory("test", "float4 main(float4 p : SV_Position, float4 c : COLOR) : SV_Target { return c; }",
                       "main");
  Media::ResourceBuffer target(4, 4);
  const float clear[4] = {0, 0, 0, 0};
  target.clear(clear);

  writeQuad(quad, -1, 0, -1, 1, 0.25f, 0.5f, 0.75f);  // the left half
  quad.update();
  ASSERT_NE(quad.buffer, nullptr);
  const Gpu::Buffer* made = quad.buffer.get();
  EXPECT_EQ(made->desc().byteWidth, 112u);
  EXPECT_EQ(made->desc().bindFlags, uint32_t(Gpu::BindVertexBuffer));
  d3d().setRenderTarget(target);
  bindPair(vs, ps);
  d3d().drawVertexBuffer(quad);

  writeQuad(quad, 0, 1, -1, 1, 0.5f, 0.125f, 1);  // the right half, through the same buffer
  quad.update();
  EXPECT_EQ(quad.buffer.get(), made);
  d3d().drawVertexBuffer(quad);

  const std::vector<GpuTest::Pixel> out = readPixels(target.texture.get());
  // With four pixels a row, index 4 is the leftmost and index 7 the rightmost pixel of the second
  // row, one in each half.
  EXPECT_EQ(out[4], (GpuTest::Pixel{0.25f, 0.5f, 0.75f, 1}));
  EXPECT_EQ(out[7], (GpuTest::Pixel{0.5f, 0.125f, 1, 1}));
}

TEST_F(SharedQuadBufferTest, AnEmptyVertexBufferIsAFailedCall) {
  Media::VertexBufferCommon empty;
  try {
    empty.create(nullptr, 0, 28);
    // Reached when create returns normally, so a missing exception fails the test.
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    const std::string text = e.what();
    EXPECT_EQ(text.rfind("Direct3DService::Get().device->CreateBuffer() failed", 0), 0u) << text;
    EXPECT_NE(text.find("Media::VertexBufferCommon::create"), std::string::npos) << text;
  }
  EXPECT_EQ(empty.buffer, nullptr);
}

}  // namespace
