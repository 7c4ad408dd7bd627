/*
 * Compiles the shader blocks embedded in script texts, runs them through the script's pixel and
 * compute shader calls, and compares the resulting pixels with values worked out on the CPU. Each
 * run takes script code with blocks appended, executes it on a given picture, and leaves its
 * output in the result image, a cached buffer or the frame. Blocks compile at their first use, so
 * tests about compiling first release the script's text to force it again. Errors in a call
 * surface as exceptions, while compile failures are also written to the log. The services the
 * blocks rely on are started and stopped in a fixed order around the base fixture.
 */
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "effect/BuiltinEffectTable.h"
#include "effect/EffectService.h"
#include "graphics/Direct2DService.h"
#include "graphics/GraphicsResourceRegistry.h"
#include "graphics/NoiseTexture.h"
#include "tests/script/ScriptTestSupport.h"
#include "tests/script/gpu/ScriptDrawTestSupport.h"

namespace {

using GpuTest::Pixel;
using namespace ScriptDrawTest;

// The blocks the test scripts run: a tint by the constant colour, a copy shifted one pixel to the
// right, one that shows its two inputs and one that shows its second four constants, and a compute
// block writing two outputs from the thread id.
constexpr const char* kBlocks =
    "--[[pixelshader@tint:\n"
    "Texture2D source : register(t0);\n"
    "cbuffer constants : register(b0) { float4 colour; };\n"
    "float4 tint(float4 p : SV_Position) : SV_Target { return source.Load(int3(p.xy, 0)) * colour; }\n"
    "]]\n"
    "--[[pixelshader@shift:\n"
    "Texture2D source : register(t0);\n"
    "float4 shift(float4 p : SV_Position) : SV_Target { return source.Load(int3(p.x - 1, p.y, 0)); }\n"
    "]]\n"
    "--[[pixelshader@pair:\n"
    "Texture2D first : register(t0);\n"
    "Texture2D<float> second : register(t1);\n"
    "float4 pair(float4 p : SV_Position) : SV_Target {\n"
    "  return float4(first.Load(int3(p.xy, 0)).r, second.Load(int3(p.xy, 0)), 0, 1);\n"
    "}\n"
    "]]\n"
    "--[[pixelshader@second:\n"
    "cbuffer constants : register(b0) { float4 a; float4 b; };\n"
    "float4 second(float4 p : SV_Position) : SV_Target { return b + float4(0, 0, 0, 1); }\n"
    "]]\n"
    "--[[computeshader@ids:\n"
    "RWTexture2D<float4> one : register(u0);\n"
    "RWTexture2D<float4> two : register(u1);\n"
    "[numthreads(2, 2, 1)] void ids(uint3 id : SV_DispatchThreadID) {\n"
    "  one[id.xy] = float4(id.x * 0.25, id.y * 0.25, 0, 1);\n"
    "  two[id.xy] = float4(0, 0, id.x * 0.25 + id.y * 0.5, 1);\n"
    "}\n"
    "]]\n";

// Scales alpha along with the colour, which keeps a premultiplied pixel valid.
Pixel times(const Pixel& p, float k) { return {p[0] * k, p[1] * k, p[2] * k, p[3] * k}; }

class ScriptShaderApiTest : public ScriptDrawFixture {
 protected:
  void SetUp() override {
    // Direct2D must exist before the base fixture starts, and the other two services come after
    // it. They are held by pointer because plain members would all be built before SetUp().
    direct2D = std::make_unique<System::Singleton<Media::Direct2DService>>();
    ScriptDrawFixture::SetUp();
    registry = std::make_unique<System::Singleton<Media::GraphicsResourceRegistry>>();
    effects = std::make_unique<System::Singleton<Effect::EffectService>>(table);
  }
  void TearDown() override {
    // The reverse of SetUp(), so each service goes before the ones that were there when it
    // started.
    effects.reset();
    registry.reset();
    ScriptDrawFixture::TearDown();
    direct2D.reset();
  }
  Effect::ScriptEffect::RunResult runBlocks(const std::string& code, std::shared_ptr<Media::ResourceBuffer> image) {
    // The code stands first and the blocks follow as Lua long comments, which Lua itself skips.
    return run(code + "\n" + kBlocks, std::move(image));
  }
  std::string blockError(const std::string& code, std::shared_ptr<Media::ResourceBuffer> image) {
    return errorOf(code + "\n" + kBlocks, std::move(image));
  }
  // A run of a script whose file changed: its blocks compile again at their first use.
  Effect::ScriptEffect::RunResult runReloaded(const std::string& text, std::shared_ptr<Media::ResourceBuffer> image) {
    Effect::ScriptFileParser::releaseScriptText(*script, {L"Test", text});
    return run(text, std::move(image));
  }
  std::vector<std::string> shaderWarnings() {
    return linesOf("Effect::ScriptEffect::CommonResource::createShaderList");
  }

  // Handed to the effect service at its start; declared before effects, so it is also destroyed
  // after it.
  Effect::BuiltinEffectTable table;
  std::unique_ptr<System::Singleton<Media::Direct2DService>> direct2D;
  std::unique_ptr<System::Singleton<Media::GraphicsResourceRegistry>> registry;
  std::unique_ptr<System::Singleton<Effect::EffectService>> effects;
};

TEST_F(ScriptShaderApiTest, APixelShaderDrawsThroughEachBlendKeyword) {
  const Pixel source{0.5f, 0.25f, 0.5f, 0.5f};
  const Pixel colour{1, 0.5f, 0.5f, 0.5f};
  const Pixel destination{0.25f, 0.5f, 0.125f, 0.5f};
  Pixel tinted;
  // Gives {0.5, 0.125, 0.25, 0.25}. Over the destination, "draw" then yields red 0.5 + 0.25 * 0.75
  // = 0.6875, "mask" yields 0.25 * 0.25 = 0.0625, and "add" yields 0.75.
  for (int c = 0; c < 4; ++c) tinted[c] = source[c] * colour[c];
  struct Case {
    const char* blend;  // null: no argument
    std::function<Pixel(const Pixel& o, const Pixel& d)> formula;
  };
  const Case cases[] = {
      {nullptr, [](const Pixel& o, const Pixel&) { return o; }},
      {"copy", [](const Pixel& o, const Pixel&) { return o; }},
      {"draw",
       [](const Pixel& o, const Pixel& d) {
         Pixel r;
         for (int c = 0; c < 4; ++c) r[c] = o[c] + d[c] * (1 - o[3]);
         return r;
       }},
      {"mask", [](const Pixel& o, const Pixel& d) { return times(d, o[3]); }},
      {"add",
       [](const Pixel& o, const Pixel& d) {
         // Colours add up in full, but alpha is combined as in "draw": 0.25 + 0.5 * 0.75 = 0.625.
         return Pixel{o[0] + d[0], o[1] + d[1], o[2] + d[2], o[3] + d[3] * (1 - o[3])};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blend ? c.blend : "no blend");
    // Put in afresh for each case, since the previous draw has changed the buffer that the blend
    // reads.
    cache->insert("tempbuffer", solid(3, 2, destination), 6);
    // A null keyword leaves the argument out altogether, which must act like "copy".
    const std::string blend = c.blend ? std::string(", '") + c.blend + "'" : "";
    runBlocks("obj.pixelshader('tint', 'tempbuffer', {'object'}, {1, 0.5, 0.5, 0.5}" + blend + ")",
              solid(3, 2, source));
    for (const Pixel& p : readPixels(cache->find("tempbuffer")->texture.get())) {
      expectNear(p, c.formula(tinted, destination), "blended");
    }
  }
  // Into the frame, over what it holds.
  runBlocks("obj.pixelshader('tint', 'framebuffer', 'object', {1, 1, 1, 1}, 'draw')",
            solid(kWidth, kHeight, {0.5f, 0, 0, 0.5f}));
  // The half red picture lets half of the frame through: a blue of 0.5 falls to 0.25, and alpha
  // becomes 0.5 + 1 * 0.5 = 1.
  for (const Pixel& p : framePixels()) expectNear(p, {0.5f, 0, 0.25f, 1}, "half red over the blue frame");
  EXPECT_NE(blockError("obj.pixelshader('tint', 'object', 'object', {}, 'over')", solid(3, 2, source))
                .find("invalid shader blend mode"),
            std::string::npos);
}

TEST_F(ScriptShaderApiTest, TheTargetAsItsOwnInputReadsTheOldPicture) {
  // Neighbouring pixels differ, so a shader reading what it has just written instead of the old
  // picture would give other colours.
  std::vector<Pixel> row = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
  const auto result = runBlocks("obj.pixelshader('shift', 'object', 'object')",
                                std::shared_ptr<Media::ResourceBuffer>(GpuTest::makeImage(4, 1, row)));
  ASSERT_NE(result.image, nullptr);
  const std::vector<Pixel> pixels = readPixels(result.image->texture.get());
  // Starts at 1 because pixel 0 reads from x = -1, outside the picture.
  for (size_t x = 1; x < 4; ++x) expectNear(pixels[x], row[x - 1], "moved " + std::to_string(x));
}

// The program's other threads (the render worker, the drivers) allocate all the while; each compile
// started meanwhile still answers and draws. (A compiler child forked from this process and
// allocating before an exec could wait for ever on an allocator lock held by one of them.)
TEST_F(ScriptShaderApiTest, BlocksCompileWhileOtherThreadsAllocate) {
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (size_t t = 0; t < 3; ++t) {
    // t is captured by value because the loop changes it. stop is captured by reference, and it
    // outlives the threads because they are joined before the test returns.
    threads.emplace_back([&stop, t] {
      std::vector<std::unique_ptr<char[]>> held(64);
      for (size_t i = 0; !stop.load(std::memory_order_relaxed); ++i) {
        // Each round frees the block in its slot and allocates another of 16 to 6015 bytes, so the
        // threads keep both allocating and freeing.
        held[i % held.size()] = std::make_unique<char[]>(16 + (i * 37 + t * 101) % 6000);
      }
    });
  }
  const std::string text =
      "obj.pixelshader('shift', 'object', 'object')\n"
      "--[[pixelshader@shift:\n"
      "Texture2D source : register(t0);\n"
      "float4 shift(float4 p : SV_Position) : SV_Target { return source.Load(int3(p.x - 1, p.y, 0)); }\n"
      "]]\n";
  std::vector<Pixel> row = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
  // No exception may leave this part while the threads run: destroying a std::thread that was not
  // joined ends the process.
  try {
    for (int run = 0; run < 20 && !HasFailure(); ++run) {
      SCOPED_TRACE("run " + std::to_string(run));
      // Reloading releases the script's text first, so each of the up to 20 runs compiles the
      // block again.
      const auto result = runReloaded(text, std::shared_ptr<Media::ResourceBuffer>(GpuTest::makeImage(4, 1, row)));
      EXPECT_EQ(shaderWarnings(), std::vector<std::string>{});
      if (!result.image) {
        ADD_FAILURE() << "no picture";  // (no ASSERT: the threads are joined below)
        break;
      }
      const std::vector<Pixel> pixels = readPixels(result.image->texture.get());
      for (size_t x = 1; x < 4; ++x) expectNear(pixels[x], row[x - 1], "moved " + std::to_string(x));
    }
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();
  }
  stop = true;
  for (std::thread& t : threads) t.join();
}

// A compile that fails, also by a crash of the compiler itself, ends only that compile: the
// script's call finds no block, the log says why, and the next script draws as before.
TEST_F(ScriptShaderApiTest, ACompilerThatFailsOnABlockLeavesTheProgramDrawing) {
  struct Case {
    const char* name;
    const char* body;
    const char* logged;  // in the log line after the compiler's failure
  };
  const Case cases[] = {
      {"an error", "return (", "/Test.bad:2: error: "},
      {"a compiler crash", "return msad4(1, uint2(2, 3), uint4(0, 0, 0, 0));",
       "the shader compiler stopped with signal 11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = std::string("obj.pixelshader('bad', 'object', 'object')\n--[[pixelshader@bad:\n") +
                             "float4 bad(float4 p : SV_Position) : SV_Target { " + c.body + " }\n]]\n";
    // The log keeps the warnings of earlier cases, so the test counts from here and expects
    // exactly one more.
    const size_t before = shaderWarnings().size();
    std::string error;
    try {
      runReloaded(text, solid(2, 2, {1, 1, 1, 1}));
    } catch (const std::exception& e) {
      error = e.what();
    }
    // The failed block counts as absent, so the call reports an unknown name; the real cause is in
    // the warning.
    EXPECT_NE(error.find("invalid shader name"), std::string::npos) << error;
    const std::vector<std::string> warnings = shaderWarnings();
    ASSERT_EQ(warnings.size(), before + 1);
    EXPECT_EQ(warnings.back().rfind("script shader load faild [Test]\nD3DCompile() failed", 0), 0u) << warnings.back();
    EXPECT_NE(warnings.back().find(c.logged), std::string::npos) << warnings.back();

    // Uses the same script effect again with a good block, which shows that the failure before it
    // left nothing behind that stops later compiles.
    const auto drawn =
        runReloaded(std::string("obj.pixelshader('tint', 'object', 'object', {1, 0.5, 0.25, 1})\n") + kBlocks,
                    solid(2, 2, {1, 1, 1, 1}));
    ASSERT_NE(drawn.image, nullptr);
    for (const Pixel& p : readPixels(drawn.image->texture.get())) expectNear(p, {1, 0.5f, 0.25f, 1}, "tinted");
  }
}

TEST_F(ScriptShaderApiTest, InputsSkipWhatNamesNothingAndConstantsArePadded) {
  // 'foo' names no buffer and is logged and left out without taking a slot, so 'random' becomes
  // the second input, t1, where the shader expects it.
  const auto result =
      runBlocks("obj.pixelshader('pair', 'object', {'object', 'foo', 'random'})", solid(4, 2, {0.75f, 0, 0, 1}));
  ASSERT_NE(result.image, nullptr);
  const std::vector<float> noise = Media::Noise::makePermutation();
  const std::vector<Pixel> pixels = readPixels(result.image->texture.get());
  for (uint32_t y = 0; y < 2; ++y) {
    for (uint32_t x = 0; x < 4; ++x) {
      // The noise table has 256 values a row, so pixel (x, y) is found at y * 256 + x.
      expectNear(pixels[y * 4 + x], {0.75f, noise[y * 256 + x], 0, 1}, "object and noise");
    }
  }
  EXPECT_EQ(lines(), (std::vector<std::string>{"invalid buffer type. name=foo"}));

  // Four constants fill a and the fifth starts b, which becomes {0.5, 0, 0, 0}; the shader adds an
  // alpha of 1. Without padding, the rest of b would be undefined.
  const auto padded = runBlocks("obj.pixelshader('second', 'object', nil, {0.1, 0.2, 0.3, 0.4, 0.5})", solid(2, 2, {}));
  for (const Pixel& p : readPixels(padded.image->texture.get())) expectNear(p, {0.5f, 0, 0, 1}, "padded with zeros");
}

TEST_F(ScriptShaderApiTest, ShaderNamesAndArgumentsAreChecked) {
  auto other = std::make_shared<Effect::ScriptFilter>(L"OtherScript");
  // The other script must be registered under its name, or 'tint@OtherScript' would have nothing
  // to find.
  ASSERT_TRUE(effects->get().insertEffectDefine(L"OtherScript", other, 1000).second);
  ScriptTest::setScript(*other, {L"OtherScript", kBlocks}, L"/scripts");
  // This script has no blocks of its own.
  const auto found =
      run("obj.pixelshader('tint@OtherScript', 'object', 'object', {0, 0, 1, 1})", solid(2, 2, {1, 1, 1, 1}));
  EXPECT_EQ(lines(), std::vector<std::string>{});
  ASSERT_NE(found.image, nullptr);
  for (const Pixel& p : readPixels(found.image->texture.get()))
    expectNear(p, {0, 0, 1, 1}, "tinted by the other block");

  const auto image = solid(2, 2, {1, 1, 1, 1});
  struct Case {
    std::string code;
    const char* error;
  };
  // A block is found by its name and its kind together, so 'ids' is unknown to pixelshader and
  // 'tint' to computeshader. A pixel shader takes one output. Group counts from 0 to 65535 are in
  // range, and 16385 constants are one too many.
  const Case cases[] = {
      {"obj.pixelshader('none', 'object', 'object')", "invalid shader name"},
      {"obj.pixelshader('ids', 'object', 'object')", "invalid shader name"},  // a compute block
      {"obj.computeshader('tint', 'object', 'object')", "invalid shader name"},
      {"obj.pixelshader('@OtherScript', 'object', 'object')", "invalid shader name"},
      {"obj.pixelshader('tint@', 'object', 'object')", "invalid shader name"},
      {"obj.pixelshader('tint@Nobody', 'object', 'object')", "invalid shader name"},
      {"obj.pixelshader('tint', {'object', 'framebuffer'}, 'object')", "invalid shader output parameter"},
      {"obj.pixelshader('tint', 'nothing', 'object')", "invalid shader output parameter"},
      {"obj.pixelshader('tint', 'object')", "bad argument #3"},
      {"obj.pixelshader('tint', 'object', 'object', {'x'})", "number expected"},
      {"obj.pixelshader('tint', 'object', 'object', {}, 'copy', 'blur')", "invalid shader sampler type"},
      {"obj.computeshader('ids', nil, 'object')", "invalid shader output parameter"},
      {"obj.computeshader('ids', 'object', nil, nil, -1)", "invalid shader dispatch size"},
      {"obj.computeshader('ids', 'object', nil, nil, 1, 65536)", "invalid shader dispatch size"},
      {"local t = {} for i = 1, 16385 do t[i] = 0 end obj.computeshader('ids', 'object', nil, t)",
       "invalid shader constant size"},
  };
  for (const Case& c : cases) {
    // A call that passes without an error gives an empty string, in which the expected text is not
    // found, so the check fails.
    const std::string error = blockError(c.code, image);
    EXPECT_NE(error.find(c.error), std::string::npos) << c.code << ": " << error;
  }
}

TEST_F(ScriptShaderApiTest, AComputeShaderWritesEveryOutputFromTheThreadId) {
  auto one = solid(4, 2, {0, 0, 0, 0});
  // The second output must already exist in the cache under the name the script uses.
  cache->insert("cache:two", solid(4, 2, {0, 0, 0, 0}), 8);
  // 16,384 constants are the most one buffer holds.
  const auto result = runBlocks(
      "local t = {} for i = 1, 16384 do t[i] = 0 end obj.computeshader('ids', {'object', 'cache:two'}, {}, t, 2, 1)",
      one);
  const std::vector<Pixel> first = readPixels(result.image->texture.get());
  const std::vector<Pixel> second = readPixels(cache->find("cache:two")->texture.get());
  for (uint32_t y = 0; y < 2; ++y) {
    for (uint32_t x = 0; x < 4; ++x) {
      expectNear(first[y * 4 + x], {x * 0.25f, y * 0.25f, 0, 1}, "first output");
      // At (3, 1) the value is 0.75 + 0.5 = 1.25, so the output has to hold values above 1. The 2
      // x 1 groups of 2 x 2 threads cover exactly the 4 x 2 pixels.
      expectNear(second[y * 4 + x], {0, 0, x * 0.25f + y * 0.5f, 1}, "second output");
    }
  }
  // No groups along one axis dispatch nothing.
  auto untouched = solid(4, 2, {0, 0, 0, 0});
  // A count of 0 is accepted, unlike -1, which is an error.
  const auto none = runBlocks("obj.computeshader('ids', 'object', nil, nil, 0, 1, 1)", untouched);
  for (const Pixel& p : readPixels(none.image->texture.get())) expectNear(p, {0, 0, 0, 0}, "nothing dispatched");
}

}  // namespace
