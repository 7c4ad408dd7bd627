/*
 * Runs the built-in pixel and compute shaders on small images and compares the pixels read back
 * with the same formulas worked out on the CPU. draw() serves the pixel shaders and dispatch() the
 * compute shaders, and both take their parameters as raw bytes from Constants. blendReference and
 * combineReference hold the expected results of the blend modes. The byte offsets written by the
 * tests have to agree with the shaders' constant layouts, which the last test checks by
 * reflection, without the GPU fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "graphics/BuiltinShaders.h"
#include "graphics/ConstantBufferCommon.h"
#include "graphics/EmbeddedShaders.h"
#include "tests/graphics/gpu/GpuTestSupport.h"

namespace {

using GpuTest::GpuFixture;
using GpuTest::Pixel;
namespace Gpu = Platform::Gpu;

// Results below 2 are compared within 1/256 (one half-float unit there is 1/1024, lavapipe's stores
// may cut one more); larger ones within a relative 1/256.
bool near(float actual, float expected) {
  // The relative part takes over once the expected value exceeds 1. For 0.5 the tolerance is
  // 1/256, about 0.004, and for exp(3), about 20.1, it is about 0.078. A NaN result fails, as its
  // comparison is false.
  return std::fabs(actual - expected) <= std::max(1.0f / 256, std::fabs(expected) / 256);
}

std::string text(const Pixel& p) {
  return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ", " +
         std::to_string(p[3]) + ")";
}

// Failures are not fatal, so one run reports every channel that is off, with both whole pixels.
void expectPixel(const Pixel& actual, const Pixel& expected, const std::string& what) {
  for (int c = 0; c < 4; ++c) {
    EXPECT_TRUE(near(actual[c], expected[c])) << what << ": " << text(actual) << " expected " << text(expected);
  }
}

// Raw bytes of a constant buffer, written field by field at their offsets.
struct Constants {
  // Starts with 16 zero bytes, so shaders without constants still get a buffer of valid size.
  std::vector<uint8_t> bytes = std::vector<uint8_t>(16, 0);
  template <typename T>
  Constants& at(size_t offset, const T& value) {
    // Grows to the next multiple of 16, the size unit of constant buffers, and fills with zeros.
    // Four bytes at offset 24 end at 28, so the buffer becomes 32 bytes.
    if (bytes.size() < offset + sizeof(T)) bytes.resize((offset + sizeof(T) + 15) / 16 * 16, 0);
    // The type of the argument decides the bytes written: 2.0f stores a float and 2 an integer, so
    // callers have to pass the type the shader declares. Arrays are copied whole.
    std::memcpy(bytes.data() + offset, &value, sizeof(T));
    return *this;
  }
};

class BuiltinShaderTest : public GpuFixture {
 protected:
  Shader::ShaderList& list() { return *Media::BuiltinShaders::get().shaders; }

  // Draws the shader over a w by h target (cleared to `under`) with the inputs at slots 0 and 1,
  // the constants at b0 and blending off, and reads the target.
  std::vector<Pixel> draw(Media::PixelShader& shader, uint32_t w, uint32_t h, Media::ResourceBuffer* input0,
                          Media::ResourceBuffer* input1, const Constants& constants,
                          const Pixel& under = {0.5f, 0.5f, 0.5f, 0.5f}) {
    // Owns the constant buffer until the pixels are read, as only a raw pointer to it is bound.
    Gpu::BufferPtr buffer;
    Media::ConstantBufferCommon::create(buffer, constants.bytes.data(), static_cast<uint32_t>(constants.bytes.size()));
    Media::ResourceBuffer target(w, h);
    // Pixels that the shader discards keep this colour, which lets tests tell them from pixels
    // written as zero.
    target.clear(under.data());
    Gpu::Buffer* bound = buffer.get();
    // The draw calls below are given no constant buffer, so the shader reads its parameters
    // through this binding.
    context().setConstantBuffers(Gpu::ShaderStage::Pixel, 0, 1, &bound);
    // A second input requires the first as well, since both are dereferenced here.
    if (input1) {
      shader.drawResourceFromTwo(target, *input0, *input1, nullptr);
    } else if (input0) {
      shader.drawResourceFromResource(target, *input0, nullptr, nullptr);
    } else {
      shader.drawResource(target, nullptr, nullptr);
    }
    return readPixels(target.texture.get());
  }
};

// The per-pixel shaders on pixels with values past 0..1, a transparent one among them.
TEST_F(BuiltinShaderTest, PerPixelShadersMatchTheirFormulas) {
  // The first pixel has a blue above 1 and above its alpha, the second a negative red and zero
  // alpha, and the third is opaque and within range.
  const std::vector<Pixel> in = {{0.25f, 0.5f, 1.5f, 0.5f}, {-0.25f, 0.75f, 0.125f, 0}, {0.5f, 0.25f, 0.125f, 1}};
  const float row[4][4] = {{0.5f, 0.25f, 0, 0.125f}, {0, 1, 0.5f, 0}, {0.25f, 0.25f, 0.25f, 0.25f}, {0, 0, 0, 1}};
  const float offset[4] = {0.125f, -0.25f, 0.5f, 0};
  Constants matrix;
  // Each row takes 16 bytes, so the four rows fill bytes 0 to 63 and the offset vector follows at
  // 64.
  for (int r = 0; r < 4; ++r) matrix.at(size_t(r) * 16, row[r]);
  matrix.at(64, offset);
  auto dot = [](const float* a, const Pixel& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]; };
  auto saturate = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
  auto luma = [](const Pixel& p) { return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]; };
  const Pixel color = {0.25f, 0.5f, 0.75f, 0.5f};

  struct Case {
    const char* name;
    Media::PixelShader& shader;
    Constants constants;
    // Some of these functions capture the matrix, the offset or the colour by reference, so those
    // have to outlive the loop over the cases.
    std::function<Pixel(const Pixel&)> expected;
  };
  Shader::ShaderList& s = list();
  const Case cases[] = {
      {"copy", s.copy, {}, [](const Pixel& p) { return p; }},
      {"premultiply",
       s.premultiply,
       {},
       [](const Pixel& p) {
         return Pixel{p[0] * p[3], p[1] * p[3], p[2] * p[3], p[3]};
       }},
      {"unpremultiply",
       s.unpremultiply,
       {},
       [](const Pixel& p) {
         // Zero alpha gives transparent black instead of a division by zero. The first pixel
         // becomes (0.5, 1, 3, 0.5), so results above 1 are kept.
         return p[3] > 0 ? Pixel{p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]} : Pixel{0, 0, 0, 0};
       }},
      {"copyOpaque",
       s.copyOpaque,
       {},
       [](const Pixel& p) {
         return Pixel{p[0], p[1], p[2], 1};
       }},
      {"clampPremultiplied",
       s.clampPremultiplied,
       {},
       [](const Pixel& p) {
         Pixel o;
         // Limits each channel to 0..alpha, the range of a premultiplied colour: blue 1.5 at alpha
         // 0.5 becomes 0.5, and the pixel with zero alpha becomes all zero.
         for (int c = 0; c < 4; ++c) o[c] = std::min(p[3], std::max(p[c], 0.0f));
         return o;
       }},
      {"copySaturate",
       s.copySaturate,
       {},
       [&](const Pixel& p) {
         return Pixel{saturate(p[0]), saturate(p[1]), saturate(p[2]), saturate(p[3])};
       }},
      {"fillWhite",
       s.fillWhite,
       {},
       [](const Pixel&) {
         return Pixel{1, 1, 1, 1};
       }},
      {"fillColor", s.fillColor, Constants().at(0, color), [&](const Pixel&) { return color; }},
      {"alphaColor", s.alphaColor, Constants().at(0, color),
       [&](const Pixel& p) {
         // The input serves as a mask: its alpha scales the constant colour and its own colour is
         // ignored.
         return Pixel{color[0] * p[3], color[1] * p[3], color[2] * p[3], color[3] * p[3]};
       }},
      {"copyAlpha", s.copyAlpha, Constants().at(0, 0.5f),
       [](const Pixel& p) {
         return Pixel{p[0] * 0.5f, p[1] * 0.5f, p[2] * 0.5f, p[3] * 0.5f};
       }},
      {"expandLight", s.expandLight, Constants().at(0, 2.0f),
       [&](const Pixel& p) {
         // The channel is clamped to 0..1 before the exponential, so 0.25 gives exp(1.5), about
         // 4.48, and 1.5 gives the same as 1. Alpha passes through unchanged.
         auto e = [&](float v) { return std::exp(saturate(v) * 2 + 1); };
         return Pixel{e(p[0]), e(p[1]), e(p[2]), p[3]};
       }},
      {"brightPass", s.brightPass, Constants().at(0, 0.25f).at(4, 2.0f).at(8, 0.5f),
       [&](const Pixel& p) {
         // The weight is the luma above the threshold times the ratio. The first pixel has luma
         // 0.539, so w is about 0.579. Its red becomes 0.145, its blue 0.868 is cut to the limit
         // 0.5, and w itself becomes the alpha.
         const float w = std::max(luma(p) - 0.25f, 0.0f) * 2;
         return Pixel{std::min(p[0] * w, 0.5f), std::min(p[1] * w, 0.5f), std::min(p[2] * w, 0.5f), std::min(w, 1.0f)};
       }},
      {"convertMatrix", s.convertMatrix, matrix,
       [&](const Pixel& p) {
         // Clamps the input first and adds the offset after the matrix. For the first pixel v is
         // (0.25, 0.5, 1, 0.5), so red is 0.3125 + 0.125 = 0.4375.
         const Pixel v = {saturate(p[0]), saturate(p[1]), saturate(p[2]), saturate(p[3])};
         return Pixel{dot(row[0], v) + offset[0], dot(row[1], v) + offset[1], dot(row[2], v) + offset[2],
                      dot(row[3], v) + offset[3]};
       }},
      {"convertMatrixOpaque", s.convertMatrixOpaque, matrix,
       [&](const Pixel& p) {
         // The other order: the offset is added before the matrix, nothing is clamped and the
         // input alpha is replaced by 1. For the first pixel v is (0.375, 0.25, 2, 1), so red is
         // 0.375.
         const Pixel v = {p[0] + offset[0], p[1] + offset[1], p[2] + offset[2], 1 + offset[3]};
         return Pixel{dot(row[0], v), dot(row[1], v), dot(row[2], v), dot(row[3], v)};
       }},
  };
  auto input = GpuTest::makeImage(3, 1, in);
  for (const Case& c : cases) {
    const std::vector<Pixel> out = draw(c.shader, 3, 1, input.get(), nullptr, c.constants);
    for (size_t i = 0; i < in.size(); ++i)
      expectPixel(out[i], c.expected(in[i]), std::string(c.name) + " pixel " + std::to_string(i));
  }
}

// The shared 16-byte constant buffer: written in its CPU copy, uploaded, passed to the draw.
TEST_F(BuiltinShaderTest, SixteenByteConstantsGoThroughTheSharedBuffer) {
  Shader::ShaderList& s = list();
  ASSERT_NE(s.constant16.buffer, nullptr);
  EXPECT_EQ(s.constant16.buffer->desc().byteWidth, 16u);
  EXPECT_EQ(s.drawConstant.buffer->desc().byteWidth, 160u);
  EXPECT_EQ(s.lightConstant.buffer->desc().byteWidth, 64u);
  Media::ResourceBuffer target(2, 2);
  // Two colours in turn show that the second upload replaces the first. Without it the second draw
  // would still fill with the old colour.
  for (const Pixel& color : {Pixel{0.25f, 0.5f, 0.75f, 1}, Pixel{1, 0, 0.5f, 0.5f}}) {
    s.constant16.set(0, color);
    s.constant16.upload();
    s.fillColor.drawResource(target, s.constant16.buffer.get(), nullptr);
    for (const Pixel& p : readPixels(target.texture.get())) expectPixel(p, color, "fillColor");
  }
}

TEST_F(BuiltinShaderTest, CompressLightUndoesExpandLight) {
  const std::vector<Pixel> in = {{0.25f, 0.5f, 0.75f, 0.5f}, {1, 0, 0.125f, 1}};
  auto input = GpuTest::makeImage(2, 1, in);
  const std::vector<Pixel> expanded = draw(list().expandLight, 2, 1, input.get(), nullptr, Constants().at(0, 2.0f));
  auto light = GpuTest::makeImage(2, 1, expanded);
  // The constant is the reciprocal of the one used to expand. A channel of 0.25 expands to
  // exp(1.5), and (1.5 - 1) * 0.5 brings back 0.25.
  const std::vector<Pixel> out = draw(list().compressLight, 2, 1, light.get(), nullptr, Constants().at(0, 0.5f));
  for (size_t i = 0; i < in.size(); ++i) {
    // Rounding adds up over two passes, so the colours get a wider tolerance than near() gives.
    // Alpha is only passed on and has to match exactly.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(out[i][c], in[i][c], 1.0f / 64) << i << " " << c;
    EXPECT_EQ(out[i][3], in[i][3]);
  }
}

// A 3 by 3 image whose texel (x, y) is (x / 4, y / 4, 0.25, 1).
std::vector<Pixel> gridTexels(int w, int h) {
  // Texels are stored row by row, so (x, y) is at index y * w + x. Red tells the column and green
  // the row, which shows where a moved texel came from.
  std::vector<Pixel> texels;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) texels.push_back({x / 4.0f, y / 4.0f, 0.25f, 1});
  }
  return texels;
}

TEST_F(BuiltinShaderTest, OffsetCopiesReadMovedTexels) {
  const std::vector<Pixel> texels = gridTexels(3, 3);
  auto input = GpuTest::makeImage(3, 3, texels);
  struct Case {
    const char* name;
    Media::PixelShader& shader;
    Constants constants;
    int dx, dy;
    float alpha;
    bool clamped;
  };
  const int32_t right[2] = {1, -1};
  const int32_t left[2] = {-1, 0};
  const Case cases[] = {
      {"copyOffset", list().copyOffset, Constants().at(0, right), 1, -1, 1, false},
      {"copyOffsetClamp", list().copyOffsetClamp, Constants().at(0, right), 1, -1, 1, true},
      {"copyOffsetAlpha", list().copyOffsetAlpha, Constants().at(0, 0.5f).at(4, left), -1, 0, 0.5f, false}};
  for (const Case& c : cases) {
    const std::vector<Pixel> out = draw(c.shader, 3, 3, input.get(), nullptr, c.constants);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 3; ++x) {
        // A target pixel reads the source at its own position plus the offset. With (1, -1), pixel
        // (2, 1) reads (3, 0): the clamped copy takes texel (2, 0) instead, and the plain copy
        // gives transparent black.
        int sx = x + c.dx, sy = y + c.dy;
        // Draws start on a grey target, so zeros here have to be written by the shader and cannot
        // be left over from the clear.
        Pixel expected = {0, 0, 0, 0};
        if (c.clamped) {
          sx = std::clamp(sx, 0, 2);
          sy = std::clamp(sy, 0, 2);
        }
        if (sx >= 0 && sx < 3 && sy >= 0 && sy < 3) {
          const Pixel& t = texels[size_t(sy * 3 + sx)];
          // The factor applies to alpha too, because the colours are premultiplied.
          expected = {t[0] * c.alpha, t[1] * c.alpha, t[2] * c.alpha, t[3] * c.alpha};
        }
        expectPixel(out[size_t(y * 3 + x)], expected,
                    std::string(c.name) + " at " + std::to_string(x) + "," + std::to_string(y));
      }
    }
  }
}

TEST_F(BuiltinShaderTest, AveragesRepeatTheEdgeTexels) {
  // Four texels in a row (and in a column): 0, 1/4, 1/2, 3/4 in red.
  std::vector<Pixel> texels;
  for (int i = 0; i < 4; ++i) texels.push_back({i / 4.0f, 0, 0, 1});
  auto row = GpuTest::makeImage(4, 1, texels);
  auto column = GpuTest::makeImage(1, 4, texels);
  // Pixel p averages the texels from p * step + offset to p * step + offset + step - 1. With step
  // 2 and offset -1, pixel 0 reads texel 0 twice, pixel 1 gives (0.25 + 0.5) / 2 = 0.375 and pixel
  // 2 reads texel 3 twice. Step 1 with offset 0 is a plain copy.
  for (auto [step, offset] : {std::pair{2, -1}, std::pair{3, 2}, std::pair{1, 0}}) {
    SCOPED_TRACE("step " + std::to_string(step) + " offset " + std::to_string(offset));
    // Both values are written as integers, as deduced from the pairs above.
    const Constants constants = Constants().at(0, step).at(4, offset);
    const std::vector<Pixel> across = draw(list().averageX, 3, 1, row.get(), nullptr, constants);
    const std::vector<Pixel> down = draw(list().averageY, 1, 3, column.get(), nullptr, constants);
    for (int p = 0; p < 3; ++p) {
      float sum = 0;
      for (int k = 0; k < step; ++k) sum += texels[size_t(std::clamp(p * step + offset + k, 0, 3))][0];
      expectPixel(across[size_t(p)], {sum / step, 0, 0, 1}, "averageX " + std::to_string(p));
      expectPixel(down[size_t(p)], {sum / step, 0, 0, 1}, "averageY " + std::to_string(p));
    }
  }
}

TEST_F(BuiltinShaderTest, LinearStretchInterpolatesBetweenNeighbours) {
  std::vector<Pixel> texels;
  for (float v : {0.0f, 0.5f, 0.25f, 1.0f}) texels.push_back({v, 1 - v, 0, 1});
  auto row = GpuTest::makeImage(4, 1, texels);
  auto column = GpuTest::makeImage(1, 4, texels);
  const float ratio = 0.375f;  // 4 texels over about 11 pixels
  // The second constant is the index of the last texel, not the number of texels.
  const Constants constants = Constants().at(0, ratio).at(4, 3);
  const std::vector<Pixel> across = draw(list().stretchLinearX, 11, 1, row.get(), nullptr, constants);
  const std::vector<Pixel> down = draw(list().stretchLinearY, 1, 11, column.get(), nullptr, constants);
  for (int x = 0; x < 11; ++x) {
    // Pixel centres map to texel centres: pixel 1 gives 1.5 * 0.375 - 0.5 = 0.0625.
    const float s = (x + 0.5f) * ratio - 0.5f;
    // Truncation rounds towards zero, which matters at the left edge. Pixel 0 has s = -0.3125, so
    // i is 0 and f is negative, and red becomes 0 + 0.5 * -0.3125 = -0.156. Rounding down would
    // give 0 there.
    const int i = static_cast<int>(std::trunc(s));
    const float f = s - i;
    const float a = texels[size_t(std::clamp(i, 0, 3))][0];
    // At the right end both neighbours are the last texel: pixel 10 has s = 3.4375, so i + 1 is
    // clamped back to 3 and the result is 1.
    const float b = texels[size_t(std::clamp(i + 1, 0, 3))][0];
    const float r = a + (b - a) * f;
    expectPixel(across[size_t(x)], {r, 1 - r, 0, 1}, "stretchLinearX " + std::to_string(x));
    expectPixel(down[size_t(x)], {r, 1 - r, 0, 1}, "stretchLinearY " + std::to_string(x));
  }
}

// The area average as an integral: each source texel i covers [i, i + 1) and counts with the part
// of it inside the pixel's span; positions past the last texel read the last one.
TEST_F(BuiltinShaderTest, AreaShrinkWeightsTexelsByCoverage) {
  std::vector<Pixel> texels;
  for (float v : {0.0f, 0.25f, 1.0f, 0.5f, 0.75f}) texels.push_back({v, 0, 0, 1});
  auto row = GpuTest::makeImage(5, 1, texels);
  auto column = GpuTest::makeImage(1, 5, texels);
  for (float ratio : {2.5f, 3.0f, 1.75f}) {
    SCOPED_TRACE("ratio " + std::to_string(ratio));
    // As with the stretch shaders, the second constant is the last texel index.
    const Constants constants = Constants().at(0, ratio).at(4, 4);
    const std::vector<Pixel> across = draw(list().shrinkAreaX, 3, 1, row.get(), nullptr, constants);
    const std::vector<Pixel> down = draw(list().shrinkAreaY, 1, 3, column.get(), nullptr, constants);
    for (int x = 0; x < 3; ++x) {
      // At ratio 2.5, pixel 1 spans 2.5 to 5: half of texel 2 and all of texels 3 and 4, or (0.5 +
      // 0.5 + 0.75) / 2.5 = 0.7. Pixel 2 spans 5 to 7.5 and reads only the repeated last texel,
      // 0.75.
      const double start = x * ratio, end = start + ratio;
      double sum = 0;
      for (int i = static_cast<int>(std::floor(start)); i < end; ++i) {
        const double covered = std::min<double>(end, i + 1) - std::max<double>(start, i);
        // Only the upper end needs a limit, because spans start at 0 or later.
        sum += texels[size_t(std::min(i, 4))][0] * covered;
      }
      // The covered parts add up to the ratio, so dividing by it gives a weighted mean.
      const float r = static_cast<float>(sum / ratio);
      expectPixel(across[size_t(x)], {r, 0, 0, 1}, "shrinkAreaX " + std::to_string(x));
      expectPixel(down[size_t(x)], {r, 0, 0, 1}, "shrinkAreaY " + std::to_string(x));
    }
  }
}

// Resampling through the nearest-texel clamped sampler, against the sub-sample positions worked out
// here: one sample below a ratio of 1.05 on both axes, otherwise trunc(r / 2 + 1.5) (at most 16)
// sub-samples per axis spread over the footprint.
TEST_F(BuiltinShaderTest, ResampleSupersamplesOnlyFromRatio105) {
  constexpr int kSize = 64;
  std::vector<Pixel> texels;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) texels.push_back({(x % 8) / 8.0f, (y % 4) / 4.0f, 0, 1});
  }
  auto image = GpuTest::makeImage(kSize, kSize, texels);
  Gpu::SamplerState* nearest = (*Media::BuiltinShaders::get().samplers)[6].createResource();
  // draw() sets no sampler itself, so this one has to be bound at s0 before the draws below.
  context().setSamplers(Gpu::ShaderStage::Pixel, 0, 1, &nearest);
  auto reference = [&](int px, int py, float rx, float ry) {
    // One axis at 1.05 or more is enough to supersample both, so an axis with ratio 1 then gets
    // trunc(0.5 + 1.5) = 2 sub-samples.
    const bool single = std::fabs(rx) < 1.05f && std::fabs(ry) < 1.05f;
    const int nx = single ? 1 : std::min(static_cast<int>(std::fabs(rx) * 0.5f + 1.5f), 16);
    const int ny = single ? 1 : std::min(static_cast<int>(std::fabs(ry) * 0.5f + 1.5f), 16);
    const double cx = (px + 0.5) * rx, cy = (py + 0.5) * ry;  // the footprint's centre in texels
    Pixel sum = {0, 0, 0, 0};
    for (int j = 0; j < ny; ++j) {
      for (int i = 0; i < nx; ++i) {
        // The sub-samples sit in the middle of nx equal parts of the footprint. For pixel 0 at
        // ratio 3 the footprint is 0 to 3 and the samples are at 0.5, 1.5 and 2.5.
        const double sx = single ? cx : cx - std::fabs(rx) / 2 + (i + 0.5) * std::fabs(rx) / nx;
        const double sy = single ? cy : cy - std::fabs(ry) / 2 + (j + 0.5) * std::fabs(ry) / ny;
        const int tx = std::clamp(static_cast<int>(std::floor(sx)), 0, kSize - 1);
        const int ty = std::clamp(static_cast<int>(std::floor(sy)), 0, kSize - 1);
        for (int c = 0; c < 4; ++c) sum[c] += texels[size_t(ty * kSize + tx)][c];
      }
    }
    for (float& v : sum) v /= nx * ny;
    return sum;
  };
  // 1.04 samples once; 1.05 on one axis takes 2 by 2; 3 takes 3 by 2; 40 is limited to 16.
  for (auto [rx, ry] :
       {std::pair{1.04f, 1.04f}, std::pair{1.05f, 1.0f}, std::pair{3.0f, 1.0f}, std::pair{40.0f, 1.5f}}) {
    SCOPED_TRACE("ratio " + std::to_string(rx) + " x " + std::to_string(ry));
    // The target shrinks with the ratio, down to at least one pixel: 40 by 1.5 gives 1 by 42.
    const int w = std::max(1, static_cast<int>(kSize / rx)), h = std::max(1, static_cast<int>(kSize / ry));
    const float ratio[2] = {rx, ry};
    const std::vector<Pixel> out =
        draw(list().resample, uint32_t(w), uint32_t(h), image.get(), nullptr, Constants().at(0, ratio));
    // Sub-samples that fall exactly on a texel boundary could go either way: skip those pixels.
    const bool single = std::fabs(rx) < 1.05f && std::fabs(ry) < 1.05f;
    // Repeats the positions of the reference for one axis and reports one within 0.001 of a whole
    // number. At ratio 1.04 the single sample of pixel 12 is at 12.5 * 1.04 = 13, right between
    // texels 12 and 13, where rounding decides which one is read.
    auto onEdge = [&](int pixel, float r) {
      const double n = single ? 1 : std::min(std::trunc(r * 0.5 + 1.5), 16.0);
      const double first = (pixel + 0.5) * r - (single ? 0 : r / 2 - r / n / 2);
      for (int i = 0; i < n; ++i) {
        const double pos = first + i * (single ? 0 : r / n);
        if (std::fabs(pos - std::round(pos)) < 1e-3) return true;
      }
      return false;
    };
    int compared = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (onEdge(x, rx) || onEdge(y, ry)) continue;
        ++compared;
        expectPixel(out[size_t(y * w + x)], reference(x, y, rx, ry),
                    "at " + std::to_string(x) + "," + std::to_string(y));
      }
    }
    // Keeps the test meaningful: if the edge rule skipped half of the pixels or more, it would
    // fail instead of passing on a few.
    EXPECT_GT(compared, w * h / 2);
  }
}

TEST_F(BuiltinShaderTest, LuminanceMaskRisesSmoothlyAndEmptyRangesGiveNoMask) {
  // Dark grey: 1 - luma = 0.75.
  auto image = GpuTest::makeSolidImage(4, 4, {0.25f, 0.25f, 0.25f, 1});
  Gpu::SamplerState* clamp = (*Media::BuiltinShaders::get().samplers)[1].createResource();
  context().setSamplers(Gpu::ShaderStage::Pixel, 0, 1, &clamp);
  const float scale[2] = {1, 1};
  // In turn: halfway into the range, which gives 0.5; above the range, which gives 1; an empty
  // range; and a reversed one. The last two give no mask.
  for (auto [low, high] :
       {std::pair{0.5f, 1.0f}, std::pair{0.0f, 0.5f}, std::pair{0.5f, 0.5f}, std::pair{1.0f, 0.25f}}) {
    const std::vector<Pixel> out =
        draw(list().luminanceMask, 4, 4, image.get(), nullptr, Constants().at(0, low).at(4, high).at(8, scale));
    float expected = 0;
    // This check also keeps the empty range from dividing by zero.
    if (high > low) {
      const float t = std::clamp((0.75f - low) / (high - low), 0.0f, 1.0f);
      // The smoothstep curve, flat at both ends of the range. The mask goes into alpha alone, and
      // the colour stays 0.
      expected = t * t * (3 - 2 * t);
    }
    for (const Pixel& p : out)
      expectPixel(p, {0, 0, 0, expected}, "range " + std::to_string(low) + ".." + std::to_string(high));
  }
}

TEST_F(BuiltinShaderTest, CopyDualWritesBothInputs) {
  auto first = GpuTest::makeSolidImage(2, 2, {0.25f, 0.5f, 0, 0.5f});
  auto second = GpuTest::makeSolidImage(2, 2, {0, 0, 1, 0.75f});
  // With blend entry 7 the target receives the first output scaled by one minus the second's alpha.
  Media::ResourceBuffer target(2, 2);
  const float under[4] = {1, 1, 1, 1};
  target.clear(under);
  list().copyDual.drawResourceFromTwo(target, *first, *second,
                                      (*Media::BuiltinShaders::get().blends)[7].createResource());
  // The first colour times 1 - 0.75 = 0.25. Neither the white of the target nor the blue of the
  // second input may show up.
  for (const Pixel& p : readPixels(target.texture.get())) expectPixel(p, {0.0625f, 0.125f, 0, 0.125f}, "dual");
}

// ---- blend modes ----

Pixel scaled(const Pixel& p, float k) { return {p[0] * k, p[1] * k, p[2] * k, p[3] * k}; }

// The blend modes as the drawing code defines them, worked out here channel by channel.
Pixel blendReference(int mode, const Pixel& s, const Pixel& d, float k) {
  auto ycc = [](float r, float g, float b) {
    return std::array<float, 3>{0.299f * r + 0.587f * g + 0.114f * b, -0.169f * r - 0.331f * g + 0.5f * b,
                                0.5f * r - 0.419f * g - 0.081f * b};
  };
  auto rgb = [](float y, float cb, float cr) {
    return std::array<float, 3>{y + 1.402f * cr, y - 0.344f * cb - 0.714f * cr, y + 1.772f * cb};
  };
  // Scales a premultiplied colour as a whole so that its alpha becomes a. Zero alpha leaves
  // nothing to scale and gives transparent black.
  auto whole = [](Pixel t, float a) { return t[3] > 0 ? scaled(t, a / t[3]) : Pixel{0, 0, 0, 0}; };
  const float sa = s[3];
  switch (mode) {
    case 20:
      // Adds source and frame, then limits alpha to 1. Alphas of 0.375 and 0.75 add up to 1.125,
      // so all channels are divided by 1.125, which keeps colour and alpha in proportion.
      return whole({s[0] * k + d[0], s[1] * k + d[1], s[2] * k + d[2], sa * k + d[3]}, std::min(sa * k + d[3], 1.0f));
    case 21: {
      // The colour is mixed as source over frame, but the final alpha is the capped sum. With sa *
      // k = 0.375 over 0.75 the mix has alpha 0.84375 and is then scaled up to 1.
      const float u = 1 - sa * k;
      return whole({s[0] * k + d[0] * u, s[1] * k + d[1] * u, s[2] * k + d[2] * u, sa * k + d[3] * u},
                   std::min(sa * k + d[3], 1.0f));
    }
    // The same sum as mode 20, scaled to the larger of the two alphas instead.
    case 22: return whole({s[0] * k + d[0], s[1] * k + d[1], s[2] * k + d[2], sa * k + d[3]}, std::max(d[3], sa * k));
    // Takes the source's alpha away from the frame and ignores its colour: 0.75 - 0.375 = 0.375
    // halves every channel of the frame. The result stops at 0.
    case 23: return d[3] > 0 ? scaled(d, std::max(d[3] - sa * k, 0.0f) / d[3]) : d;
    default: break;
  }
  Pixel u = {s[0], s[1], s[2], sa};
  const auto sy = ycc(s[0], s[1], s[2]);
  // The source is premultiplied, so the frame is weighted by the source alpha before the two are
  // mixed.
  const auto dy = ycc(sa * d[0], sa * d[1], sa * d[2]);
  // Mode 8 takes the brightness of the source with the colour of the frame, and mode 9 the
  // reverse.
  const auto luma = rgb(sy[0], dy[1], dy[2]);
  const auto chroma = rgb(dy[0], sy[1], sy[2]);
  for (int c = 0; c < 3; ++c) {
    const float sc = s[c], dc = d[c];
    switch (mode) {
      case 1: u[c] = dc * sa + sc; break;
      case 2: u[c] = dc * sa - sc; break;
      case 3: u[c] = dc * sc; break;
      case 4: u[c] = dc * (sa - sc) + sc; break;
      // The two branches meet at 0.5, where both give sc.
      case 5: u[c] = dc < 0.5f ? 2 * dc * sc : 2 * (dc * (sa - sc) + sc) - sa; break;
      case 6: u[c] = std::max(sc, sa * dc); break;
      case 7: u[c] = std::min(sc, sa * dc); break;
      case 8: u[c] = luma[size_t(c)]; break;
      case 9: u[c] = chroma[size_t(c)]; break;
      // The result is kept within 0..sa, so it stays a valid premultiplied colour under the source
      // alpha.
      case 10: u[c] = std::min(sa, std::max(dc * sa + sc - sa, 0.0f)); break;
      case 11: u[c] = std::min(sa, std::max(dc * sa + 2 * sc - sa, 0.0f)); break;
      case 12: u[c] = std::fabs(dc * sa - sc); break;
      default: break;
    }
  }
  // Opacity scales colour and alpha alike. Mode 0 and unknown modes reach this line with the plain
  // source, and the modes up to 12 keep the source alpha.
  return scaled(u, k);
}

// blendFrame's raw output (blending off) for every mode on pairs of premultiplied colours, among
// them a destination channel of exactly 0.5 (mode 5 takes its screen-like branch there), a
// transparent destination (mode 23 returns it as it is) and an opacity of 0 over it (modes 20 to 22
// have nothing to divide by and give 0).
TEST_F(BuiltinShaderTest, BlendFrameAppliesEveryBlendMode) {
  struct Pair {
    Pixel s, d;
    float k;
  };
  const Pair pairs[] = {{{0.25f, 0.375f, 0.125f, 0.5f}, {0.5f, 0.25f, 0.75f, 0.75f}, 0.75f},
                        {{0.5f, 0.125f, 0.625f, 0.75f}, {0.875f, 0.5f, 0.0625f, 1}, 1},
                        {{0.25f, 0.25f, 0.25f, 0.25f}, {0.3125f, 0.125f, 0.5f, 0}, 0},
                        {{0.125f, 0.5f, 0.25f, 1}, {0.25f, 0.5f, 0.375f, 0.5f}, 0.5f}};
  // The last three are no defined modes and have to behave like mode 0.
  const int modes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 20, 21, 22, 23, 13, 99, -1};
  for (const Pair& pair : pairs) {
    auto source = GpuTest::makeSolidImage(2, 2, pair.s);
    auto frame = GpuTest::makeSolidImage(2, 2, pair.d);
    for (int mode : modes) {
      const std::vector<Pixel> out =
          draw(list().blendFrame, 2, 2, source.get(), frame.get(), Constants().at(0, mode).at(4, pair.k));
      expectPixel(out[0], blendReference(mode, pair.s, pair.d, pair.k),
                  "mode " + std::to_string(mode) + " s " + text(pair.s) + " d " + text(pair.d));
    }
  }
}

TEST_F(BuiltinShaderTest, NearlyTransparentSourcesLeaveTheFrameInEveryMode) {
  // The first alpha is 1/1024. Such a pixel is left out entirely, while its neighbour with alpha
  // 0.5 is blended as usual.
  const std::vector<Pixel> texels = {{0.0001f, 0, 0, 0.0009765625f}, {0.25f, 0.25f, 0.25f, 0.5f}};
  auto source = GpuTest::makeImage(2, 1, texels);
  auto frame = GpuTest::makeSolidImage(2, 1, {0.5f, 0.5f, 0.5f, 1});
  const Pixel under = {0.125f, 0.25f, 0.375f, 1};
  for (int mode : {0, 1, 5, 12, 20, 23}) {
    const std::vector<Pixel> out =
        draw(list().blendFrame, 2, 1, source.get(), frame.get(), Constants().at(0, mode).at(4, 1.0f), under);
    // The frame colour differs from `under` on purpose of the check: in mode 20 a pixel that was
    // blended after all would come out near (0.5, 0.5, 0.5, 1).
    expectPixel(out[0], under, "mode " + std::to_string(mode));
    expectPixel(out[1], blendReference(mode, texels[1], {0.5f, 0.5f, 0.5f, 1}, 1), "mode " + std::to_string(mode));
  }
}

TEST_F(BuiltinShaderTest, BlendFrameOffsetReadsTheSourceAtTheOffset) {
  const std::vector<Pixel> texels = {{0.25f, 0, 0, 0.5f}, {0, 0.5f, 0, 0.5f}, {0, 0, 0.75f, 0.75f}};
  auto source = GpuTest::makeImage(3, 1, texels);
  const Pixel d = {0.5f, 0.5f, 0.5f, 1};
  auto frame = GpuTest::makeSolidImage(3, 1, d);
  const Pixel under = {1, 1, 1, 1};
  const int32_t offset[2] = {1, 0};
  const std::vector<Pixel> out = draw(list().blendFrameOffset, 3, 1, source.get(), frame.get(),
                                      Constants().at(0, 3).at(4, 0.5f).at(8, offset), under);
  // Pixel 0 reads texel 1, so its green is 0.5 * 0.5 * 0.5 = 0.125 and its alpha 0.5 * 0.5 = 0.25.
  expectPixel(out[0], blendReference(3, texels[1], d, 0.5f), "pixel 0");
  expectPixel(out[1], blendReference(3, texels[2], d, 0.5f), "pixel 1");
  expectPixel(out[2], under, "pixel 2 reads outside the source");
}

// ---- the pixel compute shaders ----

class PixelComputeTest : public BuiltinShaderTest {
 protected:
  void dispatch(Media::ComputeShader& shader, const Constants& constants, Media::ResourceBuffer& dst,
                Media::ResourceBuffer* src = nullptr) {
    Gpu::BufferPtr buffer;
    // The size is fixed at 32 bytes, so callers have to write a value beyond byte 16. Constants
    // then has grown to 32 bytes, as with the mode at offset 24 or 16.
    Media::ConstantBufferCommon::create(buffer, constants.bytes.data(), 32);
    Gpu::Buffer* bound = buffer.get();
    context().setConstantBuffers(Gpu::ShaderStage::Compute, 0, 1, &bound);
    // The target is read and written through slot 0, and an optional second texture goes to slot
    // 1, the order the layout test checks for dst and src.
    d3d().setComputeUav(0, dst);
    if (src) d3d().setComputeUav(1, *src);
    shader.dispatch(1, 1, 1);
    // Clears both slots, used or not, so that no view of these textures stays bound for later
    // work.
    Gpu::UnorderedAccessView* none[2] = {nullptr, nullptr};
    context().setComputeUnorderedAccessViews(0, 2, none);
  }
};

// The result a pixel shader compute pass should leave in one pixel, for source p over the old
// value d. Modes 0 to 3 choose how the colours combine, and the old value then shows through by 1
// - alpha. Alpha follows the plain source-over rule in all four.
Pixel combineReference(int mode, const Pixel& p, const Pixel& d) {
  const float under = 1 - p[3];
  Pixel o = p;
  // Other modes replace the old pixel outright, without any mixing.
  if (mode < 0 || mode > 3) return o;
  for (int c = 0; c < 4; ++c) {
    float u = c == 3 ? p[3] : p[c];
    // With p red 0.125, alpha 0.5 and d red 0.25, this gives 0.25, and the old value adds another
    // 0.125 below.
    if (c < 3 && mode == 1) u = d[c] * p[3] + p[c];
    if (c < 3 && mode == 2) u = d[c] * p[3] - p[c];
    if (c < 3 && mode == 3) u = d[c] * p[c];
    o[c] = u + d[c] * under;
  }
  return o;
}

TEST_F(PixelComputeTest, PixelPutCombinesOnePixel) {
  const Pixel d = {0.25f, 0.5f, 0.75f, 0.5f};
  const Pixel color = {0.125f, 0.25f, 0.0625f, 0.5f};
  for (int mode : {-1, 0, 1, 2, 3, 7}) {
    // A fresh target for each mode keeps the results from building on one another.
    auto texture = GpuTest::makeSolidImage(3, 2, d);
    Media::ResourceBuffer dst(3, 2);
    dst.copyRegionFrom(*texture, 0, 0, 3, 2);
    const int32_t pos[2] = {2, 1};
    dispatch(list().pixelPut, Constants().at(0, color).at(16, pos).at(24, mode), dst);
    const std::vector<Pixel> out = readPixels(dst.texture.get());
    for (size_t i = 0; i < out.size(); ++i) {
      // Position (2, 1) in a texture three pixels wide is index 1 * 3 + 2 = 5. The other five
      // pixels have to stay as they were.
      expectPixel(out[i], i == 5 ? combineReference(mode, color, d) : d,
                  "mode " + std::to_string(mode) + " pixel " + std::to_string(i));
    }
  }
}

TEST_F(PixelComputeTest, PixelPutOutsideTheTextureChangesNothing) {
  const Pixel d = {0.25f, 0.5f, 0.75f, 0.5f};
  auto texture = GpuTest::makeSolidImage(2, 2, d);
  Media::ResourceBuffer dst(2, 2);
  dst.copyRegionFrom(*texture, 0, 0, 2, 2);
  const Pixel color = {1, 1, 1, 1};
  // Past the right edge, left of the first column and below the last row. Mode -1 replaces pixels,
  // so a stray write would show up as white.
  for (auto pos : {std::array<int32_t, 2>{2, 0}, std::array<int32_t, 2>{-1, 1}, std::array<int32_t, 2>{0, 5}}) {
    dispatch(list().pixelPut, Constants().at(0, color).at(16, pos).at(24, -1), dst);
  }
  for (const Pixel& p : readPixels(dst.texture.get())) expectPixel(p, d, "untouched");
}

TEST_F(PixelComputeTest, PixelCopiesCombineWithinAndAcrossTextures) {
  const std::vector<Pixel> texels = {
      {0.5f, 0, 0, 0.5f}, {0, 0.25f, 0, 1}, {0, 0, 0.75f, 0.75f}, {0.25f, 0.25f, 0.25f, 0.25f}};
  auto image = GpuTest::makeImage(2, 2, texels);
  const int32_t dstPos[2] = {1, 1}, srcPos[2] = {0, 0};
  {
    Media::ResourceBuffer dst(2, 2);
    dst.copyRegionFrom(*image, 0, 0, 2, 2);
    // Source and target pixel lie in the same texture. Red becomes (0.25 * 0.5 + 0.5) + 0.25 * 0.5
    // = 0.75, and the source pixel has to survive.
    dispatch(list().pixelCopy, Constants().at(0, dstPos).at(8, srcPos).at(16, 1), dst);
    const std::vector<Pixel> out = readPixels(dst.texture.get());
    expectPixel(out[3], combineReference(1, texels[0], texels[3]), "pixelCopy");
    expectPixel(out[0], texels[0], "pixelCopy source");
  }
  {
    auto other = GpuTest::makeSolidImage(2, 2, {0.125f, 0.125f, 0, 0.25f});
    Media::ResourceBuffer dst(2, 2);
    dst.copyRegionFrom(*image, 0, 0, 2, 2);
    Media::ResourceBuffer src(2, 2);
    src.copyRegionFrom(*other, 0, 0, 2, 2);
    // The second texture has a colour that the first lacks, so reading from the wrong one would
    // show. Red is 0.125 + 0.25 * 0.75 = 0.3125.
    dispatch(list().pixelCopyFrom, Constants().at(0, dstPos).at(8, srcPos).at(16, 0), dst, &src);
    const std::vector<Pixel> out = readPixels(dst.texture.get());
    expectPixel(out[3], combineReference(0, {0.125f, 0.125f, 0, 0.25f}, texels[3]), "pixelCopyFrom");
    expectPixel(out[0], texels[0], "pixelCopyFrom leaves the rest");
  }
}

// ---- interface of the embedded set ----

// The bindings and constant layouts the drawing code writes against.
TEST(BuiltinShaderLayoutTest, ConstantBuffersAndBindingsMatchTheDrawingCode) {
  struct Variable {
    const char* name;
    uint32_t offset;
  };
  struct Case {
    const char* shader;
    const char* buffer;  // empty: no constant buffer
    std::vector<Variable> variables;
    std::vector<const char*> resources;
  };
  // Offsets are in bytes and match what the tests above pass to Constants::at. Resources are
  // listed in slot order, so the frame of blendFrame is at slot 1, where draw() puts its second
  // input.
  const Case cases[] = {
      {"convertMatrixOpaque", "Constant", {{"transform", 0}, {"offset", 64}}, {"texture0"}},
      {"convertMatrix", "Constant", {{"transform", 0}, {"offset", 64}}, {"texture0"}},
      {"copy", "", {}, {"texture0"}},
      {"fillColor", "Constant", {{"color", 0}}, {}},
      {"fillWhite", "", {}, {}},
      {"copyOffset", "constant0", {{"offset", 0}}, {"texture0"}},
      {"copyOffsetClamp", "constant0", {{"offset", 0}}, {"texture0"}},
      {"copyDual", "", {}, {"texture0", "texture1"}},
      {"alphaColor", "Constant", {{"color", 0}}, {"texture0"}},
      {"copyAlpha", "constant0", {{"alpha", 0}}, {"texture0"}},
      {"copyOffsetAlpha", "constant0", {{"alpha", 0}, {"offset", 4}}, {"texture0"}},
      {"sampleCopy", "", {}, {"texture0", "sampler0"}},
      {"averageX", "constant0", {{"step", 0}, {"offset", 4}}, {"texture0"}},
      {"averageY", "constant0", {{"step", 0}, {"offset", 4}}, {"texture0"}},
      {"resample", "constant0", {{"inverseRatio", 0}}, {"texture0", "sampler0"}},
      {"stretchLinearX", "constant0", {{"ratio", 0}, {"limit", 4}}, {"texture0"}},
      {"stretchLinearY", "constant0", {{"ratio", 0}, {"limit", 4}}, {"texture0"}},
      {"shrinkAreaX", "constant0", {{"ratio", 0}, {"limit", 4}}, {"texture0"}},
      {"shrinkAreaY", "constant0", {{"ratio", 0}, {"limit", 4}}, {"texture0"}},
      {"brightPass", "constant0", {{"threshold", 0}, {"ratio", 4}, {"limit", 8}}, {"texture0"}},
      {"expandLight", "constant0", {{"base", 0}}, {"texture0"}},
      {"compressLight", "constant0", {{"baseInverse", 0}}, {"texture0"}},
      {"luminanceMask", "constant0", {{"limitMin", 0}, {"limitMax", 4}, {"scale", 8}}, {"texture0", "sampler0"}},
      {"blendFrame", "constant0", {{"blend", 0}, {"alpha", 4}}, {"texture0", "frameBuffer"}},
      {"blendFrameOffset", "constant0", {{"blend", 0}, {"alpha", 4}, {"offset", 8}}, {"texture0", "frameBuffer"}},
      {"pixelPut", "constant0", {{"color", 0}, {"pos", 16}, {"blend", 24}}, {"dst"}},
      {"pixelCopy", "constant0", {{"dstPos", 0}, {"srcPos", 8}, {"blend", 16}}, {"dst"}},
      {"pixelCopyFrom", "constant0", {{"dstPos", 0}, {"srcPos", 8}, {"blend", 16}}, {"dst", "src"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shader);
    const Media::EmbeddedShaders::Entry* entry = Media::EmbeddedShaders::find(c.shader);
    // A fatal check, because the entry is dereferenced next. It ends the whole test, not just this
    // case.
    ASSERT_NE(entry, nullptr);
    const Gpu::ShaderReflection r = Media::ShaderCompile::getShaderReflection(entry->code, entry->size);
    if (*c.buffer) {
      const Gpu::ConstantBufferInfo* buffer = r.constantBuffer(c.buffer);
      ASSERT_NE(buffer, nullptr);
      EXPECT_EQ(buffer->bindPoint, 0u);
      for (const Variable& v : c.variables) {
        ASSERT_NE(buffer->variable(v.name), nullptr) << v.name;
        EXPECT_EQ(buffer->variable(v.name)->startOffset, v.offset) << v.name;
      }
    } else {
      EXPECT_TRUE(r.constantBuffers.empty());
    }
    for (size_t i = 0; i < c.resources.size(); ++i) {
      // Looks up the listed names only, so a resource the shader has beyond them goes unnoticed.
      const auto found = std::find_if(r.boundResources.begin(), r.boundResources.end(),
                                      [&](const Gpu::BoundResource& b) { return b.name == c.resources[i]; });
      ASSERT_NE(found, r.boundResources.end()) << c.resources[i];
      // Textures and views at slots 0 and 1 in order; the sampler at s0.
      EXPECT_EQ(found->bindPoint, found->kind == Gpu::ResourceKind::Sampler ? 0u : uint32_t(i)) << c.resources[i];
    }
  }
}

}  // namespace
