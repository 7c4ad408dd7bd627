#include <gtest/gtest.h>

#include "graphics/BuiltinShaders.h"
#include "graphics/ConstantBufferCommon.h"
#include "graphics/PixelShader.h"
#include "graphics/ResourceBuffer.h"
#include "tests/graphics/gpu/GpuTestSupport.h"

namespace {

using GpuTest::GpuFixture;
namespace Gpu = Platform::Gpu;

class GpuLayerTest : public GpuFixture {
 protected:
  void SetUp() override {
    GpuFixture::SetUp();
    fill = std::make_unique<Media::PixelShader>();
    fill->compileFromMemory("test",
                            "cbuffer Constant : register(b0) { float4 color; };\n"
                            "float4 main(float4 p : SV_Position) : SV_Target { return color; }\n",
                            "main");
  }
  void TearDown() override {
    fill.reset();
    GpuFixture::TearDown();
  }
  std::unique_ptr<Media::PixelShader> fill;
};

// An update of a constant buffer between two draws leaves the first draw its old contents, within
// one submission and across submissions.
TEST_F(GpuLayerTest, ConstantUpdatesDoNotReachEarlierDraws) {
  const float first[4] = {0.25f, 0, 0, 1};
  const float second[4] = {0.5f, 0, 0, 1};
  Gpu::BufferPtr constant;
  Media::ConstantBufferCommon::create(constant, first, sizeof(first));
  Media::ResourceBuffer a(2, 2), b(2, 2), c(2, 2);
  fill->drawResource(a, constant.get(), nullptr);
  context().updateBuffer(constant.get(), second);
  fill->drawResource(b, constant.get(), nullptr);
  EXPECT_EQ(context().flush(), Gpu::kOk);
  fill->drawResource(c, constant.get(), nullptr);  // the next submission sees the last contents
  EXPECT_EQ(readFloats(a.texture.get())[0], 0.25f);
  EXPECT_EQ(readFloats(b.texture.get())[0], 0.5f);
  EXPECT_EQ(readFloats(c.texture.get())[0], 0.5f);
}

// An image released while a recorded draw still reads it stays until that draw has run, and its
// memory is given back afterwards.
TEST_F(GpuLayerTest, ReleasedImagesLiveUntilTheGpuIsDone) {
  constexpr uint64_t kImageBytes = 256 * 256 * 8;
  Media::ResourceBuffer target(256, 256);
  Media::PixelShader& copy = Media::BuiltinShaders::get().shaders->copy;
  {
    Media::ResourceBuffer warmUp(128, 128);  // the upload ring and the pipeline are made here
    copy.drawResourceFromResource(target, warmUp, nullptr, nullptr);
    readTexture(target.texture.get());
  }
  EXPECT_EQ(context().finish(), Gpu::kOk);
  const uint64_t base = d3d().device->allocatedMemory();
  const uint64_t created = d3d().device->createdImageCount();
  {
    Media::ResourceBuffer source(256, 256);
    const float color[4] = {0.75f, 0.5f, 0.25f, 1};
    source.clear(color);
    copy.drawResourceFromResource(target, source, nullptr, nullptr);
  }  // released before the draw is submitted
  EXPECT_EQ(d3d().device->allocatedMemory(), base + kImageBytes);
  EXPECT_EQ(d3d().device->createdImageCount(), created + 1);
  const std::vector<float> out = readFloats(target.texture.get());
  EXPECT_EQ(out[0], 0.75f);
  EXPECT_EQ(out[out.size() - 2], 0.25f);
  EXPECT_EQ(context().finish(), Gpu::kOk);
  // The staging copy is back; the source's image is kept for the next image of its kind.
  EXPECT_EQ(d3d().device->allocatedMemory(), base + kImageBytes);
  {
    Media::ResourceBuffer again(256, 256);
    EXPECT_EQ(d3d().device->createdImageCount(), created + 1);
    Media::ResourceBuffer other(128, 256);
    EXPECT_EQ(d3d().device->createdImageCount(), created + 2);
  }
}

// A reused image starts cleared like a new one, whatever its previous texture held.
TEST_F(GpuLayerTest, AReusedImageStartsCleared) {
  {
    Media::ResourceBuffer first(8, 8);
    const float color[4] = {0.75f, 0.5f, 0.25f, 1};
    first.clear(color);
    readTexture(first.texture.get());
  }
  EXPECT_EQ(context().finish(), Gpu::kOk);
  const uint64_t created = d3d().device->createdImageCount();
  Media::ResourceBuffer second(8, 8);
  EXPECT_EQ(d3d().device->createdImageCount(), created);
  const std::vector<float> values = readFloats(second.texture.get());
  for (float v : values) ASSERT_EQ(v, 0.0f);
}

// A mark covers what was flushed before it was taken, not what was recorded after; waiting for it
// reclaims the images released by then, so the next image of their kind is not made anew.
TEST_F(GpuLayerTest, WaitingForASubmissionMarkReclaimsWhatItReleased) {
  Media::PixelShader& copy = Media::BuiltinShaders::get().shaders->copy;
  Media::ResourceBuffer target(64, 64);
  {
    Media::ResourceBuffer warmUp(64, 64);
    copy.drawResourceFromResource(target, warmUp, nullptr, nullptr);
  }
  EXPECT_EQ(context().finish(), Platform::Gpu::kOk);
  const uint64_t created = d3d().device->createdImageCount();
  {
    Media::ResourceBuffer source(32, 64);
    copy.drawResourceFromResource(target, source, nullptr, nullptr);
  }  // released while its draw is only recorded
  EXPECT_EQ(context().flush(), Platform::Gpu::kOk);
  const uint64_t mark = context().submissionMark();
  {
    Media::ResourceBuffer later(16, 64);
    copy.drawResourceFromResource(target, later, nullptr, nullptr);
  }  // released after the mark: its submission is not flushed yet
  context().waitForMark(mark);
  EXPECT_EQ(context().submissionMark(), mark);  // recording alone makes no new mark
  Media::ResourceBuffer again(32, 64);
  EXPECT_EQ(d3d().device->createdImageCount(), created + 2);  // reused: only source and later were new
  Media::ResourceBuffer notYet(16, 64);
  EXPECT_EQ(d3d().device->createdImageCount(), created + 3);  // its old image is still in use
  EXPECT_EQ(context().finish(), Platform::Gpu::kOk);
}

TEST_F(GpuLayerTest, RepeatedFramesDoNotGrowMemory) {
  auto frame = [&] {
    Media::ResourceBuffer target(512, 256);
    Media::ResourceBuffer source(512, 256);
    Media::BuiltinShaders::get().shaders->copy.drawResourceFromResource(target, source, nullptr, nullptr);
    readTexture(target.texture.get());
  };
  frame();
  frame();
  EXPECT_EQ(context().finish(), Gpu::kOk);
  const uint64_t settled = d3d().device->allocatedMemory();
  const uint64_t created = d3d().device->createdImageCount();
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_EQ(context().finish(), Gpu::kOk);
  EXPECT_EQ(d3d().device->allocatedMemory(), settled);
  EXPECT_EQ(d3d().device->createdImageCount(), created);
}

// Loads outside a texture read zero.
TEST_F(GpuLayerTest, LoadsOutsideTheTextureReadZero) {
  Media::PixelShader shifted;
  shifted.compileFromMemory("test",
                            "Texture2D texture0 : register(t0);\n"
                            "float4 main(float4 p : SV_Position) : SV_Target {\n"
                            "  return texture0.Load(int3(int2(p.xy) + int2(3, 0), 0));\n"
                            "}\n",
                            "main");
  Media::ResourceBuffer source(4, 1), target(4, 1);
  const float white[4] = {1, 1, 1, 1};
  source.clear(white);
  shifted.drawResourceFromResource(target, source, nullptr, nullptr);
  const std::vector<float> out = readFloats(target.texture.get());
  EXPECT_EQ(out[0], 1.0f);  // x 3
  for (size_t i = 4; i < out.size(); ++i) EXPECT_EQ(out[i], 0.0f) << i;
}

// A copy from one part of a texture to another part of the same texture moves the pixels and
// leaves the rest; the fixture fails the test on any validation error of the recording.
TEST_F(GpuLayerTest, ACopyWithinOneTextureMovesItsPixels) {
  const GpuTest::Pixel red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1}, black{0, 0, 0, 1};
  auto image = GpuTest::makeImage(4, 1, {red, green, blue, black});
  const Gpu::Box left{0, 0, 0, 2, 1, 1};
  context().copySubresourceRegion(image->texture.get(), 2, 0, image->texture.get(), &left);
  EXPECT_EQ(readPixels(image->texture.get()), (std::vector<GpuTest::Pixel>{red, green, red, green}));
  // A copy into another texture afterwards takes the two transfer layouts.
  Media::ResourceBuffer other(4, 1);
  context().copyResource(other.texture.get(), image->texture.get());
  EXPECT_EQ(readPixels(other.texture.get()), (std::vector<GpuTest::Pixel>{red, green, red, green}));
}

// Pieces cut out of one image in one call land in their own images, ready to be drawn from, with
// two barriers however many pieces there are; a destination the box does not fill keeps zero in
// the rest, and a box outside the source leaves its destination as it was.
TEST_F(GpuLayerTest, PiecesCutOutInOneCallAreReadyToBeDrawnFrom) {
  const GpuTest::Pixel red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1}, white{1, 1, 1, 1}, none{0, 0, 0, 0};
  auto source = GpuTest::makeImage(4, 1, {red, green, blue, white});
  Media::ResourceBuffer a(2, 1), b(1, 1), c(1, 1), wide(3, 1), outside(1, 1);
  EXPECT_EQ(context().finish(), Gpu::kOk);
  Gpu::Texture2D* whole[3] = {a.texture.get(), b.texture.get(), c.texture.get()};
  const Gpu::Box wholeBoxes[3] = {{1, 0, 0, 3, 1, 1}, {3, 0, 0, 4, 1, 1}, {0, 0, 0, 1, 1, 1}};
  const Gpu::ContextStatistics before = context().statistics();
  context().copyRegionsForSampling(source->texture.get(), 3, whole, wholeBoxes);
  EXPECT_EQ(context().statistics().barriers - before.barriers, 2u);

  // Drawn from straight away, each into a target of its own.
  Media::PixelShader& copy = Media::BuiltinShaders::get().shaders->copy;
  Media::ResourceBuffer drawnA(2, 1), drawnB(1, 1), drawnC(1, 1);
  copy.drawResourceFromResource(drawnA, a, nullptr, nullptr);
  copy.drawResourceFromResource(drawnB, b, nullptr, nullptr);
  copy.drawResourceFromResource(drawnC, c, nullptr, nullptr);
  EXPECT_EQ(readPixels(drawnA.texture.get()), (std::vector<GpuTest::Pixel>{green, blue}));
  EXPECT_EQ(readPixels(drawnB.texture.get()), (std::vector<GpuTest::Pixel>{white}));
  EXPECT_EQ(readPixels(drawnC.texture.get()), (std::vector<GpuTest::Pixel>{red}));

  const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
  outside.clear(grey);
  Gpu::Texture2D* partial[2] = {wide.texture.get(), outside.texture.get()};
  const Gpu::Box partialBoxes[2] = {{2, 0, 0, 4, 1, 1}, {4, 0, 0, 5, 1, 1}};
  context().copyRegionsForSampling(source->texture.get(), 2, partial, partialBoxes);
  Media::ResourceBuffer drawnWide(3, 1);
  copy.drawResourceFromResource(drawnWide, wide, nullptr, nullptr);
  EXPECT_EQ(readPixels(drawnWide.texture.get()), (std::vector<GpuTest::Pixel>{blue, white, none}));
  const std::vector<float> kept = readFloats(outside.texture.get());
  EXPECT_EQ(kept[0], 0.5f);
  EXPECT_EQ(kept[3], 1.0f);

  // A piece can be written again afterwards (back to the transfer layout).
  context().copySubresourceRegion(a.texture.get(), 0, 0, source->texture.get(), &wholeBoxes[2]);
  EXPECT_EQ(readPixels(a.texture.get()), (std::vector<GpuTest::Pixel>{red, blue}));
}

}  // namespace
