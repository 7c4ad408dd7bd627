/*
 * Checks the built-in blend, sampler and rasterizer states in two ways: by the descriptions they
 * hold, and by drawing with them and comparing pixels with formulas worked out on the CPU. The
 * lists create an entry on its first createResource call and return the same object from then on;
 * get() looks without creating. The drawing tests share the lists of BuiltinShaders, while the
 * description tests build their own so that they start empty. An entry's index is its identity, so
 * reordering a list breaks the tables here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "graphics/BuiltinShaders.h"
#include "graphics/ConstantBufferCommon.h"
#include "graphics/RenderBuffer.h"
#include "tests/graphics/gpu/GpuTestSupport.h"

namespace {

using GpuTest::GpuFixture;
using GpuTest::Pixel;
namespace Gpu = Platform::Gpu;

// Colours here stay below 2: one half-float unit there is 1/1024, and lavapipe's stores may cut one
// more unit off, so results are compared within 1/256.
constexpr float kTolerance = 1.0f / 256;

class ShaderStateListTest : public GpuFixture {
 protected:
  // Separate calls must lead to the same lists: a test below draws through one call and compares
  // the bound states with entries fetched through another.
  Media::BuiltinShaders builtins() { return Media::BuiltinShaders::get(); }

  void expectPixel(const Pixel& actual, const Pixel& expected, const std::string& what) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual[c], expected[c], kTolerance) << what << " channel " << c;
  }
};

TEST_F(ShaderStateListTest, EntriesAreMadeOnFirstRequestAndKept) {
  Shader::BlendStateList blends;
  Shader::SamplerStateList samplers;
  Shader::RasterizerStateList rasterizers;
  for (auto& entry : blends.entries) EXPECT_EQ(entry.get(), nullptr);
  for (auto& entry : samplers.entries) EXPECT_EQ(entry.get(), nullptr);
  for (auto& entry : rasterizers.entries) EXPECT_EQ(entry.get(), nullptr);

  // createResource returns the pointer it made, and a second call must return that same pointer
  // rather than a new state.
  Gpu::BlendState* first = blends[3].createResource();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(blends[3].createResource(), first);
  // Creating entry 3 must leave its neighbour uncreated.
  EXPECT_EQ(blends[2].get(), nullptr);
  EXPECT_NE(samplers[7].createResource(), nullptr);
  EXPECT_NE(rasterizers[2].createResource(), nullptr);
  // The valid indices are 0 to 21. Indexing itself is range checked and throws before any state is
  // made.
  EXPECT_THROW(blends[22], std::out_of_range);
}

TEST_F(ShaderStateListTest, AnEntryWithoutGeneratorIsALogicError) {
  // Built on its own, outside a list, the holder has no generator, so createResource has nothing
  // to call.
  Media::ComResource<Gpu::SamplerState> empty;
  try {
    empty.createResource();
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find("resource generator not set."), std::string::npos) << text;
    // The message names the state as struct ID3D11SamplerState although the template argument here
    // is Gpu::SamplerState, so the text cannot be taken from the C++ type name as written.
    EXPECT_NE(text.find("Media::ComResource<struct ID3D11SamplerState>::createResource"), std::string::npos) << text;
  }
}

TEST_F(ShaderStateListTest, StatesHoldTheirDescriptions) {
  Shader::BlendStateList blends;
  for (size_t i = 0; i < Shader::BlendStateList::kCount; ++i) {
    const Gpu::BlendDesc& desc = blends[i].createResource()->desc();
    EXPECT_EQ(desc.alphaToCoverageEnable, 0) << i;
    EXPECT_EQ(desc.independentBlendEnable, 0) << i;
    // 0xF lets all four channels through, so an entry that leaves alpha alone has to do it through
    // its blend factors.
    EXPECT_EQ(desc.renderTarget.renderTargetWriteMask, 0xF) << i;
    // Entry 4 is the one with blending off; it replaces the target, as its equation in the drawing
    // test says.
    EXPECT_EQ(desc.renderTarget.blendEnable, i == 4 ? 0 : 1) << i;
  }
  Shader::SamplerStateList samplers;
  for (size_t i = 0; i < Shader::SamplerStateList::kCount; ++i) {
    const Gpu::SamplerDesc& desc = samplers[i].createResource()->desc();
    // With both limits at 0 sampling stays on the top mip level.
    EXPECT_EQ(desc.maxLOD, 0.0f) << i;
    EXPECT_EQ(desc.minLOD, 0.0f) << i;
    EXPECT_EQ(desc.mipLODBias, 0.0f) << i;
    EXPECT_EQ(desc.comparisonFunc, Gpu::ComparisonFunc::Always) << i;
    // Entries 5 and 6 repeat the border and clamp addressing of 0 and 1, with point instead of
    // linear filtering.
    EXPECT_EQ(desc.filter, (i == 5 || i == 6) ? Gpu::Filter::MinMagMipPoint : Gpu::Filter::MinMagMipLinear) << i;
  }
  Shader::RasterizerStateList rasterizers;
  // Both arrays are indexed by entry: 0 draws solid without culling, 1 culls back faces, 2 draws
  // wireframe.
  const Gpu::FillMode fills[] = {Gpu::FillMode::Solid, Gpu::FillMode::Solid, Gpu::FillMode::Wireframe};
  const Gpu::CullMode culls[] = {Gpu::CullMode::None, Gpu::CullMode::Back, Gpu::CullMode::None};
  for (size_t i = 0; i < Shader::RasterizerStateList::kCount; ++i) {
    const Gpu::RasterizerDesc& desc = rasterizers[i].createResource()->desc();
    EXPECT_EQ(desc.fillMode, fills[i]) << i;
    EXPECT_EQ(desc.cullMode, culls[i]) << i;
    EXPECT_EQ(desc.frontCounterClockwise, 0u) << i;
    EXPECT_EQ(desc.depthClipEnable, 1u) << i;
  }
}

// Each blend state over a known destination: the source s (premultiplied), the second source w of
// the dual-source entries and the blend factor f give the result the entry's equation computes.
TEST_F(ShaderStateListTest, BlendStatesCombineKnownColours) {
  // The values are multiples of 1/16, exact in half floats, and the three alphas differ, so an
  // equation that uses the wrong alpha gives another result. Example for red: entry 0 gives 0.25 +
  // 0.3125 * (1 - 0.5) = 0.40625.
  const Pixel s = {0.25f, 0.375f, 0.125f, 0.5f};
  const Pixel d = {0.3125f, 0.125f, 0.5f, 0.75f};
  const Pixel w = {0.875f, 0.5f, 0.25f, 0.25f};
  const float f[4] = {0.25f, 0.5f, 0.75f, 0.625f};
  using Equation = std::function<float(int c)>;
  // Several entries treat alpha differently from colour, so their equations branch on this. The
  // position in the array below is the index of the blend state.
  const bool alpha[4] = {false, false, false, true};
  // Channel c of the result; alpha[c] marks the alpha channel.
  const Equation expected[Shader::BlendStateList::kCount] = {
      [&](int c) { return s[c] + d[c] * (1 - s[3]); },
      [&](int c) { return s[c] * (1 - d[3]) + d[c]; },
      [&](int c) { return alpha[c] ? s[3] + d[3] * (1 - s[3]) : s[c] * s[3] + d[c] * (1 - s[3]); },
      [&](int c) { return alpha[c] ? d[3] : s[c] * d[3] + d[c] * (1 - s[3]); },
      [&](int c) { return s[c]; },
      [&](int c) { return s[c] * (1 - w[3]) + d[c] * w[3]; },
      [&](int c) { return s[c] * w[3] + d[c] * (1 - w[3]); },
      [&](int c) { return s[c] * (1 - w[3]); },
      [&](int c) { return d[c] * s[3]; },
      [&](int c) { return d[c] * (1 - s[3]); },
      [&](int c) { return alpha[c] ? s[3] : d[c] * s[3]; },
      [&](int c) { return alpha[c] ? d[3] : d[c] * s[c]; },
      [&](int c) { return alpha[c] ? s[3] + d[3] * (1 - s[3]) : s[c] + d[c]; },
      [&](int c) { return alpha[c] ? s[3] * (1 - d[3]) + d[3] : s[c] + d[c]; },
      [&](int c) { return alpha[c] ? s[3] * f[3] + d[3] * (1 - s[3]) : s[c] * f[c] + d[c]; },
      [&](int c) { return s[c] * d[3]; },
      [&](int c) { return std::max(s[c], d[c]); },
      [&](int c) { return alpha[c] ? d[3] : d[c] * s[3]; },
      [&](int c) { return s[c] + d[c]; },
      [&](int c) { return alpha[c] ? d[3] : s[c] * d[3] + d[c]; },
      [&](int c) { return s[c] * f[c] + d[c] * (1 - f[c]); },
      [&](int c) { return s[c] * (1 - f[c]) + d[c] * f[c]; },
  };
  Shader::ShaderList& list = *builtins().shaders;
  Shader::BlendStateList& blends = *builtins().blends;
  auto source = GpuTest::makeSolidImage(2, 2, s);
  auto weight = GpuTest::makeSolidImage(2, 2, w);
  for (size_t i = 0; i < Shader::BlendStateList::kCount; ++i) {
    // A new frame for each entry, cleared to d, keeps one entry's result from becoming the next
    // one's destination.
    Media::RenderBuffer frame;
    frame.createTexture2D(2, 2);
    context().clearRenderTargetView(frame.createRenderTargetView(), d.data());
    // Entries 5 to 7 are those whose equations use w. They need the shader that takes two images;
    // the rest draw one image. Red of entry 5 is 0.25 * 0.75 + 0.3125 * 0.25 = 0.265625.
    if (i >= 5 && i <= 7) {
      list.copyDual.drawRenderFromTwo(frame, *source, *weight, blends[i].createResource());
    } else {
      // The blend factor is handed over for all the other entries, though the equations of 14, 20
      // and 21 are the ones that use it.
      list.copy.drawRenderFromResourceBlend(frame, *source, f, blends[i].createResource());
    }
    const Pixel out = readPixels(frame.texture.get())[3];
    expectPixel(out, {expected[i](0), expected[i](1), expected[i](2), expected[i](3)},
                "blend state " + std::to_string(i));
  }
}

TEST_F(ShaderStateListTest, FullScreenDrawWithoutBlendStateReplacesWithEntryFourAndRasterizerZero) {
  Media::ResourceBuffer target(3, 3);
  const float under[4] = {0.5f, 0.5f, 0.5f, 1};
  // An opaque grey underneath tells replacing from blending: source-over would give red 0.25 + 0.5
  // * 0.75 = 0.625 instead of 0.25.
  target.clear(under);
  auto source = GpuTest::makeSolidImage(3, 3, {0.25f, 0, 0, 0.25f});
  // Forgets the states bound so far, so the two comparisons below see what this draw has bound.
  d3d().clearBoundStates();
  builtins().shaders->copy.drawResourceFromResource(target, *source, nullptr, nullptr);
  EXPECT_EQ(d3d().bound.blendState, (*builtins().blends)[4].get());
  EXPECT_EQ(d3d().bound.rasterizerState, (*builtins().rasterizers)[0].get());
  for (const Pixel& p : readPixels(target.texture.get())) expectPixel(p, {0.25f, 0, 0, 0.25f}, "replaced");
}

// Each sampler read at texel centres inside and past the edges of a 4 by 4 image: inside and at
// the centres of the texels that the address mode repeats, filtering does not mix neighbours, so
// the linear samplers give exact texels too. The image's texel (x, y) is ((x + 1) / 8, (y + 1) / 8,
// 0.5, 1); the target is three times the image and read with ratio 1 (and -1 for the edges at 0).
TEST_F(ShaderStateListTest, SamplersAddressTheImageEdges) {
  enum Mode { Border, Clamp, Wrap, Mirror };
  struct Case {
    int sampler;
    // Horizontal and vertical modes are separate because sampler 4 mirrors across and uses the
    // border colour down.
    Mode u, v;
    // Value of all four border channels: 0 is transparent, 1 is opaque white as in sampler 7.
    float border;
  };
  const Case cases[] = {{0, Border, Border, 0}, {1, Clamp, Clamp, 0},   {2, Wrap, Wrap, 0},   {3, Mirror, Mirror, 0},
                        {4, Mirror, Border, 0}, {5, Border, Border, 0}, {6, Clamp, Clamp, 0}, {7, Border, Border, 1}};
  // Maps a texel index that may lie outside 0 to 3 to the texel the mode reads, or to -1 for the
  // border colour.
  auto address = [](Mode mode, int i) -> int {
    switch (mode) {
      case Border: return (i < 0 || i > 3) ? -1 : i;
      case Clamp: return std::clamp(i, 0, 3);
      // The remainder of a negative number is negative in C++, so 4 is added and the remainder
      // taken again: -1 becomes 3.
      case Wrap: return ((i % 4) + 4) % 4;
      case Mirror: {
        // Mirroring repeats after 8 texels, forwards then backwards: 4 gives 7 - 4 = 3, and -1
        // becomes 7, which gives 0.
        const int m = ((i % 8) + 8) % 8;
        return m < 4 ? m : 7 - m;
      }
    }
    return -1;
  };
  std::vector<Pixel> texels;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) texels.push_back({(x + 1) / 8.0f, (y + 1) / 8.0f, 0.5f, 1});
  }
  auto image = GpuTest::makeImage(4, 4, texels);
  Shader::ShaderList& list = *builtins().shaders;
  for (const Case& c : cases) {
    // Ratio 1 reads texels 0 to 11, past the right and bottom edges; ratio -1 reads -1 down to
    // -12, past the left and top.
    for (float ratio : {1.0f, -1.0f}) {
      // Two numbers are used and two pad the block to 16 bytes, the unit in which Direct3D 11
      // sizes constant buffers.
      const float constant[4] = {ratio, ratio, 0, 0};
      Gpu::BufferPtr buffer;
      Media::ConstantBufferCommon::create(buffer, constant, sizeof(constant));
      Gpu::SamplerState* sampler = (*builtins().samplers)[c.sampler].createResource();
      // The draw call takes no sampler, so it is bound to pixel slot 0 beforehand and must still
      // be there when the pass runs.
      context().setSamplers(Gpu::ShaderStage::Pixel, 0, 1, &sampler);
      Media::ResourceBuffer target(12, 12);
      list.resample.drawResourceFromResource(target, *image, buffer.get(), nullptr);
      const std::vector<Pixel> out = readPixels(target.texture.get());
      for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
          // Pixel x samples texel x, or texel -1 - x with the negative ratio.
          const int tx = address(c.u, ratio > 0 ? x : -1 - x);
          const int ty = address(c.v, ratio > 0 ? y : -1 - y);
          // One axis in the border is enough to give the border colour, even if the other axis
          // lands on a texel.
          const Pixel expected = (tx < 0 || ty < 0) ? Pixel{c.border, c.border, c.border, c.border}
                                                    : texels[static_cast<size_t>(ty * 4 + tx)];
          expectPixel(out[static_cast<size_t>(y * 12 + x)], expected,
                      "sampler " + std::to_string(c.sampler) + " ratio " + std::to_string(ratio) + " at " +
                          std::to_string(x) + "," + std::to_string(y));
        }
      }
    }
  }
}

}  // namespace
