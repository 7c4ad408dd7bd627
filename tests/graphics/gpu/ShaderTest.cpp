/*
 * Covers the way from HLSL text to pixels: compiling, reflection, input layouts, linking of
 * stages, and the draw and compute calls that use the result. Most tests compile a small shader
 * from a string, run it on a small target and compare the floats read back with the same formula
 * on the CPU. Passes drawn through PixelShader choose their quad from the shader's inputs, whereas
 * tests with their own vertex shader bind target and shaders themselves before drawing. Failures
 * of compiling or buffer creation must arrive as std::runtime_error with a known text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "graphics/ComputeShader.h"
#include "graphics/ConstantBufferCommon.h"
#include "graphics/ImageBuffer.h"
#include "graphics/PixelShader.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "graphics/VertexBufferCommon.h"
#include "graphics/VertexShader.h"
#include "tests/graphics/gpu/GpuTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using GpuTest::GpuFixture;
namespace Gpu = Platform::Gpu;

// Half-float stores may lose one unit in the last place; values here stay below 16, so 1/128 covers it.
constexpr float kHalfTolerance = 1.0f / 128;

class ShaderTest : public GpuFixture {
 protected:
  // An input image in the frame format whose pixel (x, y) holds (x / w, y / h, (x + y) % 3, 1).
  std::unique_ptr<Media::ResourceBuffer> makeInput(uint32_t w, uint32_t h) {
    // Format 10 is DXGI R16G16B16A16_FLOAT, so a row is walked as four 16-bit words per pixel.
    auto image = Media::ImageBuffer::create(10, w, static_cast<int32_t>(h), 0);
    for (uint32_t y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<uint16_t*>(image->data() + y * image->pitch);
      for (uint32_t x = 0; x < w; ++x) {
        // The first two channels identify column and row. Fractions such as 1 / 37 are rounded
        // when stored as half floats, which is one reason the passes compare with a tolerance.
        const float v[4] = {float(x) / w, float(y) / h, float((x + y) % 3), 1};
        for (int c = 0; c < 4; ++c) row[x * 4 + c] = GpuTest::floatToHalf(v[c]);
      }
    }
    return std::make_unique<Media::ResourceBuffer>(*image, Media::YUVParameters{});
  }
};

TEST_F(ShaderTest, CompileErrorsCarryTheCompilerMessage) {
  struct Case {
    const char* source;
    const char* expected;
  };
  for (const Case& c :
       {Case{"float4 main(float4 p : SV_Position) : SV_Target { return undefinedName; }", "undefinedName"},
        // Warnings are errors.
        Case{"[unknownAttribute] float4 main(float4 p : SV_Position) : SV_Target { return 1; }",
             "unrecognized attribute"}}) {
    Media::PixelShader shader;
    try {
      shader.compileFromMemory("/tmp/test.ps", c.source, "main");
      ADD_FAILURE() << c.source;
    } catch (const std::runtime_error& e) {
      const std::string text = e.what();
      // rfind with start position 0 can match at the very beginning or not at all, so this demands
      // that the text starts with the heading.
      EXPECT_EQ(text.rfind("D3DCompile() failed\n\n[Note]\n", 0), 0u) << text;
      EXPECT_NE(text.find(c.expected), std::string::npos) << text;
      EXPECT_NE(text.find("[Place]\nMedia::ShaderCompile::compileFromMemory()"), std::string::npos) << text;
    }
    // A failed compile must leave the object without a shader, not with a partly built one.
    EXPECT_EQ(shader.shader, nullptr);
  }
}

TEST_F(ShaderTest, IncludesResolveBesideTheSource) {
  // The header is written through a temporary stream that is destroyed, and so flushed and closed,
  // at the end of its own statement, before the compiler looks for the file.
  const std::filesystem::path folder = TestSupport::makeScratchFolder("shader-include");
  { std::ofstream(folder / "common.hlsli") << "float4 tint() { return float4(0.25, 0.5, 0.75, 1); }\n"; }
  Media::PixelShader shader;
  // No file called script.anm2.tinted is written; the path supplies the folder in which the
  // include is searched. The entry point is the third argument and need not be called main.
  shader.compileFromMemory(
      (folder / "script.anm2.tinted").string(),
      "#include \"common.hlsli\"\nfloat4 tinted(float4 p : SV_Position) : SV_Target { return tint(); }", "tinted");
  Media::ResourceBuffer target(2, 2);
  shader.drawResource(target, nullptr, nullptr);
  EXPECT_EQ(readFloats(target.texture.get()), (std::vector<float>{0.25f, 0.5f, 0.75f, 1, 0.25f, 0.5f, 0.75f, 1, 0.25f,
                                                                  0.5f, 0.75f, 1, 0.25f, 0.5f, 0.75f, 1}));
}

// Which quad a pixel shader is drawn with follows its inputs; other inputs draw nothing.
TEST_F(ShaderTest, DrawFunctionFollowsTheInputs) {
  struct Case {
    const char* source;
    bool draws;
  };
  // Position alone and position with a texture coordinate each have a quad that fits. An
  // additional COLOR input, or a missing SV_Position, matches neither, and the call then returns
  // without drawing or throwing.
  for (const Case& c : {Case{"float4 main(float4 p : SV_Position) : SV_Target { return 1; }", true},
                        Case{"float4 main(float4 p : SV_Position, float2 uv : TEXCOORD) : SV_Target { return "
                             "float4(uv, 1, 1); }",
                             true},
                        Case{"float4 main(float4 p : SV_Position, float2 uv : TEXCOORD, float4 c : COLOR) : "
                             "SV_Target { return c + uv.x; }",
                             false},
                        Case{"float4 main(float2 uv : TEXCOORD) : SV_Target { return uv.x; }", false}}) {
    SCOPED_TRACE(c.source);
    Media::PixelShader shader;
    shader.compileFromMemory("test", c.source, "main");
    Media::ResourceBuffer target(2, 2);
    // The counter runs on across draws, so the difference is compared, not its value.
    const uint64_t before = context().statistics().draws;
    shader.drawResource(target, nullptr, nullptr);
    EXPECT_EQ(context().statistics().draws - before, c.draws ? 1u : 0u);
    const std::vector<float> values = readFloats(target.texture.get());
    // Index 3 is the alpha of the first pixel. Both shaders that draw write 1 there; an untouched
    // new buffer reads 0.
    EXPECT_EQ(values[3], c.draws ? 1.0f : 0.0f);
  }
}

// A full-screen pass against a CPU reference: out = load(pixel) * scale + offset, with the
// texture coordinate of the textured quad in blue.
TEST_F(ShaderTest, FullScreenPassMatchesTheReference) {
  // Width and height differ, so swapped axes or a wrong row length cannot go unnoticed.
  constexpr uint32_t w = 37, h = 23;
  auto input = makeInput(w, h);
  Media::PixelShader shader;
  shader.compileFromMemory("test",
                           "Texture2D texture0 : register(t0);\n"
                           "cbuffer Constant : register(b0) { float4 scale; float4 offset; };\n"
                           "float4 main(float4 p : SV_Position, float2 uv : TEXCOORD) : SV_Target {\n"
                           "  float4 c = texture0.Load(int3(p.xy, 0)) * scale + offset;\n"
                           "  return float4(c.rg, uv.y, c.a);\n"
                           "}\n",
                           "main");
  // The first four numbers are scale, the last four offset, matching the layout of the cbuffer.
  // Two groups of four fill two 16-byte registers with no gap.
  const float constants[8] = {2, 3, 0, 0.5f, 0.25f, -1, 0, 0.25f};
  Gpu::BufferPtr constant;
  Media::ConstantBufferCommon::create(constant, constants, sizeof(constants));
  Media::ResourceBuffer target(w, h);
  shader.drawResourceFromResource(target, *input, constant.get(), nullptr);
  const std::vector<float> out = readFloats(target.texture.get());
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      const float* p = &out[(y * w + x) * 4];
      // Row 0, column 18 gives 18 / 37 * 2 + 0.25, about 1.223.
      EXPECT_NEAR(p[0], float(x) / w * 2 + 0.25f, kHalfTolerance) << x << "," << y;
      EXPECT_NEAR(p[1], float(y) / h * 3 - 1, kHalfTolerance) << x << "," << y;
      // v runs downwards: the pixel centre's row over the height.
      EXPECT_NEAR(p[2], (y + 0.5f) / h, kHalfTolerance) << x << "," << y;
      // The input's alpha is 1, so the result is 1 * 0.5 + 0.25.
      EXPECT_NEAR(p[3], 0.75f, kHalfTolerance);
    }
  }
}

// A compute pass: out = in * 2 + (id.x, id.y, 0, 0) / 64 over a target that is not a multiple of
// the group size.
TEST_F(ShaderTest, ComputePassMatchesTheReference) {
  constexpr uint32_t w = 45, h = 19;
  auto input = makeInput(w, h);
  Media::ResourceBuffer output(w, h);
  Media::ComputeShader shader;
  shader.compileFromMemory("test",
                           "Texture2D<float4> source : register(t0);\n"
                           "[[spv::format_rgba16f]] RWTexture2D<float4> destination : register(u0);\n"
                           "cbuffer constant0 : register(b0) { uint2 size; };\n"
                           "[numthreads(8, 8, 1)]\n"
                           "void blur(uint3 id : SV_DispatchThreadID) {\n"
                           "  if (id.x >= size.x || id.y >= size.y) return;\n"
                           "  destination[id.xy] = source.Load(int3(id.xy, 0)) * 2 + float4(id.xy, 0, 0) / 64;\n"
                           "}\n",
                           "blur");
  // The shader reads two numbers; the other two fill the block up to 16 bytes.
  const uint32_t size[4] = {w, h, 0, 0};
  Gpu::BufferPtr constant;
  Media::ConstantBufferCommon::create(constant, size, sizeof(size));
  Gpu::Buffer* constants[] = {constant.get()};
  // Unlike the pixel pass, dispatch takes nothing but group counts, so constants, input and output
  // are bound to their compute slots by hand first.
  context().setConstantBuffers(Gpu::ShaderStage::Compute, 0, 1, constants);
  Gpu::ShaderResourceView* inputs[] = {input->getShaderResourceView()};
  context().setShaderResources(Gpu::ShaderStage::Compute, 0, 1, inputs);
  d3d().setComputeUav(0, output);
  // Rounds up to whole groups of 8: (45 + 7) / 8 = 6 and (19 + 7) / 8 = 3. That starts 48 x 24
  // threads, and those beyond 45 x 19 leave at the size test in the shader. Rounding down would
  // leave the right and bottom edges unwritten.
  shader.dispatch((w + 7) / 8, (h + 7) / 8, 1);
  const std::vector<float> out = readFloats(output.texture.get());
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      const float* p = &out[(y * w + x) * 4];
      // In the last column x is 44, giving 44 / 45 * 2 + 44 / 64, about 2.643.
      EXPECT_NEAR(p[0], float(x) / w * 2 + x / 64.0f, kHalfTolerance) << x << "," << y;
      EXPECT_NEAR(p[1], float(y) / h * 2 + y / 64.0f, kHalfTolerance) << x << "," << y;
      EXPECT_NEAR(p[2], float((x + y) % 3) * 2, kHalfTolerance) << x << "," << y;
      // Alpha is 1 * 2 with nothing added, exact in a half float, so no tolerance is needed.
      EXPECT_EQ(p[3], 2.0f);
    }
  }
}

TEST_F(ShaderTest, ReflectionGivesConstantOffsets) {
  const std::vector<uint32_t> code = Media::ShaderCompile::compileFromMemory(
      "test",
      "cbuffer Constant : register(b0) { float4x4 transform; float4 offset; };\n"
      "cbuffer constant0 : register(b1) { float alpha; int2 shift; int blend; float4 color; };\n"
      "Texture2D texture0 : register(t0);\n"
      "SamplerState sampler0 : register(s0);\n"
      "float4 main(float4 p : SV_Position, float2 uv : TEXCOORD) : SV_Target {\n"
      "  return mul(transform, texture0.Sample(sampler0, uv)) + offset + color * alpha * shift.x * blend;\n"
      "}\n",
      "main", "ps_5_0");
  // The code is a vector of 32-bit words while the size is passed in bytes, hence the factor of 4.
  const Gpu::ShaderReflection r = Media::ShaderCompile::getShaderReflection(code.data(), code.size() * 4);
  const Gpu::ConstantBufferInfo* first = r.constantBuffer("Constant");
  ASSERT_NE(first, nullptr);
  // A 4 x 4 float matrix takes 64 bytes and the vector after it 16.
  EXPECT_EQ(first->size, 80u);
  EXPECT_EQ(first->variable("transform")->startOffset, 0u);
  EXPECT_EQ(first->variable("transform")->size, 64u);
  EXPECT_EQ(first->variable("offset")->startOffset, 64u);
  const Gpu::ConstantBufferInfo* second = r.constantBuffer("constant0");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->bindPoint, 1u);
  // HLSL packs values into 16-byte registers and lets none straddle two. alpha takes bytes 0 to 3,
  // shift 4 to 11 and blend 12 to 15, which fills the first register; color then starts at 16 and
  // the block ends at 32. Code that fills constants by name depends on these offsets.
  EXPECT_EQ(second->variable("alpha")->startOffset, 0u);
  EXPECT_EQ(second->variable("shift")->startOffset, 4u);
  EXPECT_EQ(second->variable("blend")->startOffset, 12u);
  EXPECT_EQ(second->variable("color")->startOffset, 16u);
  EXPECT_EQ(second->size, 32u);
  // Must hold before the two parameters are indexed below.
  ASSERT_EQ(r.inputParameters.size(), 2u);
  EXPECT_EQ(r.inputParameters[0].semanticName, "SV_Position");
  EXPECT_EQ(r.inputParameters[1].semanticName, "TEXCOORD");
  // One bit per component: x is 1 and y is 2, so a float2 gives 3.
  EXPECT_EQ(r.inputParameters[1].mask, 3);
  EXPECT_EQ(r.outputParameters[0].semanticName, "SV_Target");
  bool texture = false, sampler = false;
  // Resources are looked for by name, kind and slot together, without relying on the order in
  // which they are listed.
  for (const Gpu::BoundResource& b : r.boundResources) {
    texture |= b.name == "texture0" && b.kind == Gpu::ResourceKind::Texture && b.bindPoint == 0;
    sampler |= b.name == "sampler0" && b.kind == Gpu::ResourceKind::Sampler && b.bindPoint == 0;
  }
  EXPECT_TRUE(texture);
  EXPECT_TRUE(sampler);
}

// The input layout of a vertex shader follows its signature: a four-component position reads three
// floats, and the elements follow each other in the vertex.
TEST_F(ShaderTest, InputLayoutFollowsTheSignature) {
  const char* source =
      "struct Output { float4 position : SV_Position; float4 color : COLOR; };\n"
      "Output main(float4 position : POSITION, float2 uv : TEXUV, float alpha : COLOR) {\n"
      "  Output o; o.position = position; o.color = float4(uv, alpha, position.w); return o;\n"
      "}\n";
  const std::vector<uint32_t> code = Media::ShaderCompile::compileFromMemory("test", source, "main", "vs_5_0");
  const auto elements =
      Media::VertexShader::inputElements(Media::ShaderCompile::getShaderReflection(code.data(), code.size() * 4));
  ASSERT_EQ(elements.size(), 3u);
  EXPECT_EQ(elements[0].semanticName, "POSITION");
  // The shader declares float4, but the vertex supplies x, y and z; the input assembler fills the
  // missing w with 1.
  EXPECT_EQ(elements[0].format, Gpu::Format::R32G32B32_FLOAT);
  EXPECT_EQ(elements[1].semanticName, "TEXUV");
  EXPECT_EQ(elements[1].format, Gpu::Format::R32G32_FLOAT);
  EXPECT_EQ(elements[2].semanticName, "COLOR");
  EXPECT_EQ(elements[2].format, Gpu::Format::R32_FLOAT);

  // Drawn with 24-byte vertices, the values arrive from offsets 0, 12 and 20; w comes in as 1.
  Media::VertexShader vs;
  // Loads the bytes compiled above instead of compiling again, so the layout just checked belongs
  // to the code that is drawn.
  vs.loadFromMemory(code.data(), code.size() * 4);
  Media::PixelShader ps;
  ps.compileFromMemory("test", "float4 main(float4 p : SV_Position, float4 c : COLOR) : SV_Target { return c; }",
                       "main");
  // Each vertex is three position floats, two for TEXUV and one for COLOR. The last three are the
  // same at all four corners, so interpolation cannot change them.
  const float vertices[4][6] = {{-1, -1, 0, 0.25f, 0.5f, 0.75f},
                                {1, -1, 0, 0.25f, 0.5f, 0.75f},
                                {-1, 1, 0, 0.25f, 0.5f, 0.75f},
                                {1, 1, 0, 0.25f, 0.5f, 0.75f}};
  Media::VertexBufferCommon quad;
  quad.create(vertices, 4, sizeof(vertices[0]));
  // Four vertices as a strip make two triangles that cover the whole of clip space, and so the
  // whole target.
  quad.topology = Gpu::Topology::TriangleStrip;
  Media::ResourceBuffer target(3, 3);
  d3d().setRenderTarget(target);
  bindPair(vs, ps);
  d3d().drawVertexBuffer(quad);
  const std::vector<float> out = readFloats(target.texture.get());
  // Index 16 is 4 * 4, the first channel of pixel 4, which is the centre of the 3 x 3 target.
  EXPECT_EQ(out[16], 0.25f);
  EXPECT_EQ(out[17], 0.5f);
  EXPECT_EQ(out[18], 0.75f);
  // Alpha carries position.w, which is in no vertex; 1 here proves that it was filled in.
  EXPECT_EQ(out[19], 1.0f);
}

// The pixel stage reads the vertex stage's outputs by semantic, not by their order.
TEST_F(ShaderTest, StagesAreLinkedBySemantic) {
  // The vertex shader writes colour before texture coordinate and the pixel shader declares them
  // the other way round. Matched by order, uv would carry 0.25 and 0.5 instead of the 2 and 4
  // expected in blue and alpha.
  Media::VertexShader vs;
  compileVertexShader(
      vs,
      "struct Output { float4 position : SV_Position; float4 color : COLOR; float2 uv : TEXCOORD; };\n"
      "Output main(float4 position : POSITION) {\n"
      "  Output o; o.position = position; o.color = float4(0.25, 0.5, 0.75, 1); o.uv = float2(2, 4); return o;\n"
      "}\n");
  Media::PixelShader ps;
  ps.compileFromMemory("test",
                       "float4 main(float4 p : SV_Position, float2 uv : TEXCOORD, float4 c : COLOR) : SV_Target {"
                       " return float4(c.rg, uv); }",
                       "main");
  Media::ResourceBuffer target(2, 2);
  d3d().setRenderTarget(target);
  bindPair(vs, ps);
  // The built-in quad supplies just the positions, which is all this vertex shader reads.
  d3d().drawVertexBuffer(Media::BuiltinShaders::get().shaders->fullScreenQuad);
  const std::vector<float> out = readFloats(target.texture.get());
  EXPECT_EQ(out[0], 0.25f);
  EXPECT_EQ(out[1], 0.5f);
  EXPECT_EQ(out[2], 2.0f);
  EXPECT_EQ(out[3], 4.0f);
}

// A second colour output is the second source of dual-source blending:
// result = output0 * (1 - output1.a) + target * output1.a.
TEST_F(ShaderTest, SecondOutputFeedsDualSourceBlending) {
  Media::PixelShader ps;
  ps.compileFromMemory("test",
                       "struct Output { float4 c0 : SV_Target0; float4 c1 : SV_Target1; };\n"
                       "Output main(float4 p : SV_Position) {\n"
                       "  Output o; o.c0 = float4(1, 0.5, 0, 1); o.c1 = float4(0, 0, 0, 0.25); return o;\n"
                       "}\n",
                       "main");
  Gpu::BlendDesc desc{};
  desc.renderTarget.blendEnable = 1;
  // Colour and alpha have separate factors in the description; both are set, so alpha follows the
  // same equation as the colours.
  desc.renderTarget.srcBlend = desc.renderTarget.srcBlendAlpha = Gpu::Blend::InvSrc1Alpha;
  desc.renderTarget.destBlend = desc.renderTarget.destBlendAlpha = Gpu::Blend::Src1Alpha;
  Gpu::BlendStatePtr blend;
  ASSERT_EQ(d3d().device->createBlendState(desc, blend), Gpu::kOk);
  Media::ResourceBuffer target(2, 2);
  const float background[4] = {0, 0, 1, 1};
  target.clear(background);
  // The constant buffer is left out; the last argument is the blend state to draw with.
  ps.drawResource(target, nullptr, blend.get());
  const std::vector<float> out = readFloats(target.texture.get());
  // Output 1 has alpha 0.25: red is 1 * 0.75 + 0 * 0.25, green 0.5 * 0.75 = 0.375, blue 0 * 0.75 +
  // 1 * 0.25, and alpha 0.75 + 0.25 = 1.
  EXPECT_EQ(out[0], 0.75f);
  EXPECT_EQ(out[1], 0.375f);
  EXPECT_EQ(out[2], 0.25f);
  EXPECT_EQ(out[3], 1.0f);
}

TEST_F(ShaderTest, StatesAreSharedByDescription) {
  Gpu::SamplerDesc desc{};
  desc.filter = Gpu::Filter::MinMagMipLinear;
  desc.addressU = desc.addressV = desc.addressW = Gpu::AddressMode::Border;
  desc.borderColor[0] = desc.borderColor[1] = desc.borderColor[2] = desc.borderColor[3] = 0;
  Gpu::SamplerStatePtr a, b, c;
  ASSERT_EQ(d3d().device->createSamplerState(desc, a), Gpu::kOk);
  ASSERT_EQ(d3d().device->createSamplerState(desc, b), Gpu::kOk);
  // One changed field is enough to make a different description, so the third state must be a new
  // object while the first two are the same one.
  desc.addressU = Gpu::AddressMode::Wrap;
  ASSERT_EQ(d3d().device->createSamplerState(desc, c), Gpu::kOk);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

TEST_F(ShaderTest, ZeroSizeBuffersAreRefused) {
  Gpu::BufferPtr buffer;
  try {
    Media::ConstantBufferCommon::create(buffer, nullptr, 0);
    FAIL() << "a zero-size constant buffer was made";
  } catch (const std::runtime_error& e) {
    // This text names the device differently from the texture error in the buffer tests, so the
    // two messages cannot be matched by one shared string.
    EXPECT_NE(std::string(e.what()).find("Direct3DService::Get().device->CreateBuffer() failed."), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("HRESULT: 0x80070016"), std::string::npos);
  }
  Media::VertexBufferCommon vertices;
  // Zero vertices make a buffer of 0 * 28 = 0 bytes, refused just like the empty constant buffer.
  EXPECT_THROW(vertices.create(nullptr, 0, 28), std::runtime_error);
}

TEST_F(ShaderTest, TriangleIsDrawnWhereItsVerticesAre) {
  Media::VertexShader vs;
  compileVertexShader(
      vs,
      "struct Output { float4 position : SV_Position; float4 color : COLOR; };\n"
      "Output main(float4 position : POSITION, float4 color : COLOR) { Output o; o.position = position; o.color = "
      "color; return o; }\n");
  Media::PixelShader ps;
  ps.compileFromMemory("test", "float4 main(float4 p : SV_Position, float4 c : COLOR) : SV_Target { return c; }",
                       "main");
  Media::ResourceBuffer target(4, 4);
  d3d().setRenderTarget(target);
  bindPair(vs, ps);
  // The upper half of the target (y up in clip space): its top-left triangle.
  const Media::XYZ_COL triangle[3] = {{-1, 1, 0, 1, 0, 0, 1}, {1, 1, 0, 1, 0, 0, 1}, {-1, -1, 0, 1, 0, 0, 1}};
  // Uses the target and shader pair bound above, so those calls have to come first.
  d3d().drawTriangle(triangle);
  const std::vector<float> out = readFloats(target.texture.get());
  // Reads the red channel of pixel (x, y) in the 4 x 4 target, with row 0 at the top.
  auto red = [&](int x, int y) { return out[(y * 4 + x) * 4]; };
  // A pixel centre is inside when x + y is below 3. Pixels with x + y equal to 3 have their
  // centres on the slanted edge, and none of them is checked here.
  EXPECT_EQ(red(0, 0), 1.0f);  // top left
  EXPECT_EQ(red(2, 0), 1.0f);  // top row
  EXPECT_EQ(red(1, 1), 1.0f);
  EXPECT_EQ(red(3, 3), 0.0f);  // bottom right, outside
  // Its centre is at (0.75, 0.25) in clip space, to the right of the slanted edge though still in
  // the upper half.
  EXPECT_EQ(red(3, 1), 0.0f);
}

}  // namespace
