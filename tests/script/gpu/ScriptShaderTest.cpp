#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/Singleton.h"
#include "graphics/ComputeShader.h"
#include "graphics/PixelShader.h"
#include "graphics/ResourceBuffer.h"
#include "script/ScriptEffect.h"
#include "script/ScriptService.h"
#include "tests/graphics/gpu/GpuTestSupport.h"
#include "tests/script/ScriptTestSupport.h"

namespace {

// A pixel block, a compute block of the same name, a compute block whose storage image has no
// declared format, a block named after its header word, a broken block and one after it.
constexpr const char* kScript =
    "obj.ox = 1\n"
    "--[[pixelshader@ fill :\n"
    "float4 fill(float4 p : SV_Position) : SV_Target { return float4(0.25, 0.5, 0.75, 1); }\n"
    "]] the rest of this line is not read\n"
    "--[[computeshader@fill:\n"
    "RWTexture2D<float4> destination : register(u0);\n"
    "[numthreads(1, 1, 1)] void fill(uint3 id : SV_DispatchThreadID) { destination[id.xy] = 1; }\n"
    "]]\n"
    "--[[computeshader@twice:\n"
    "RWTexture2D<float4> destination : register(u0);\n"
    "[numthreads(8, 8, 1)] void twice(uint3 id : SV_DispatchThreadID) {\n"
    "  destination[id.xy] = float4(0.5, 0.25, id.x, 1);\n"
    "}\n"
    "]]\n"
    "--[[pixelshader:\n"
    "float4 pixelshader(float4 p : SV_Position) : SV_Target { return 1; }\n"
    "]]\n"
    "--[[pixelshader@broken:\n"
    "float4 broken(float4 p : SV_Position) : SV_Target { return ( }\n"
    "]]\n"
    "--[[pixelshader@after:\n"
    "float4 after(float4 p : SV_Position) : SV_Target { return 0; }\n"
    "]]\n";

class ScriptShaderTest : public GpuTest::GpuFixture {
 protected:
  std::vector<std::string> warnings() {
    std::vector<std::string> out;
    for (const GpuTest::LogLine& line : logLines()) {
      if (line.type == "WARN" && line.place == "Effect::ScriptEffect::CommonResource::createShaderList") {
        out.push_back(line.text);
      }
    }
    return out;
  }

  System::Singleton<Plugin::ScriptService> scripts;
};

TEST_F(ScriptShaderTest, BlocksCompileOnFirstUseAndRunWithTheLayersDrawAndDispatch) {
  auto effect = std::make_shared<Effect::ScriptFilter>(L"Blocks");
  effect->createResource();
  ScriptTest::setScript(*effect, {L"Blocks", kScript}, L"/scripts");
  Effect::ScriptEffect::CommonResource& resource = *effect->resource();
  EXPECT_EQ(resource.shaders, nullptr);  // nothing compiles at registration

  Media::PixelShader* fill = resource.getPixelShader("fill");
  ASSERT_NE(fill, nullptr);
  Media::ResourceBuffer target(2, 2);
  fill->drawResource(target, nullptr, nullptr);
  EXPECT_EQ(readPixels(target.texture.get()), std::vector<GpuTest::Pixel>(4, GpuTest::Pixel{0.25f, 0.5f, 0.75f, 1}));
  // The first block of a name wins, whatever its kind.
  EXPECT_EQ(resource.getComputeShader("fill"), nullptr);
  EXPECT_NE(resource.getPixelShader("pixelshader"), nullptr);

  Media::ComputeShader* twice = resource.getComputeShader("twice");
  ASSERT_NE(twice, nullptr);
  Media::ResourceBuffer output(3, 1);
  d3d().setComputeUav(0, output);
  twice->dispatch(1, 1, 1);
  EXPECT_EQ(readPixels(output.texture.get()),
            (std::vector<GpuTest::Pixel>{{0.5f, 0.25f, 0, 1}, {0.5f, 0.25f, 1, 1}, {0.5f, 0.25f, 2, 1}}));

  // The broken block stops the walk once: neither it nor the block after it exists.
  EXPECT_EQ(resource.getPixelShader("broken"), nullptr);
  EXPECT_EQ(resource.getPixelShader("after"), nullptr);
  const std::vector<std::string> lines = warnings();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("script shader load faild [Blocks]\nD3DCompile() failed", 0), 0u) << lines[0];

  // A reload compiles the new text at the next lookup.
  Effect::ScriptFileParser::releaseScriptText(
      *effect,
      {L"Blocks",
       "--[[pixelshader@fill:\nfloat4 fill(float4 p : SV_Position) : SV_Target { return float4(1, 0, 0, 1); }\n]]\n"
       "--[[pixelshader@empty:]]\n--[[pixelshader@late:\nfloat4 late(float4 p : SV_Position) : SV_Target { return 1; "
       "}\n]]\n"});
  EXPECT_EQ(resource.shaders, nullptr);
  fill = resource.getPixelShader("fill");
  ASSERT_NE(fill, nullptr);
  fill->drawResource(target, nullptr, nullptr);
  EXPECT_EQ(readPixels(target.texture.get()), std::vector<GpuTest::Pixel>(4, GpuTest::Pixel{1, 0, 0, 1}));
  // An empty block ends the collection without a log line.
  EXPECT_EQ(resource.getPixelShader("late"), nullptr);
  EXPECT_EQ(warnings().size(), 1u);
}

}  // namespace
