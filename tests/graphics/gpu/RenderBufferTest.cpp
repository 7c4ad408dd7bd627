/*
 * Checks a render target and the buffers that hang off it by writing known colours on the GPU and
 * reading the results back to the CPU. The fixture gives every test a fresh 6 x 4 frame, which the
 * tests fill through a render target view and then pass through resizing, clearing, format
 * conversion or copying. Small sizes keep the expected bytes easy to work out by hand. Rows of a
 * CPU image are reached through its pitch, which may exceed the bytes of the pixels in a row.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>

#include "graphics/ImageBuffer.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "tests/graphics/gpu/GpuTestSupport.h"

namespace {

using GpuTest::GpuFixture;
namespace Gpu = Platform::Gpu;

class RenderBufferTest : public GpuFixture {
 protected:
  void SetUp() override {
    // The base fixture comes up first and goes down last, so the frame's GPU resources live
    // entirely within its lifetime.
    GpuFixture::SetUp();
    frame = std::make_unique<Media::RenderBuffer>();
    frame->createTexture2D(6, 4);
  }
  void TearDown() override {
    frame.reset();
    GpuFixture::TearDown();
  }
  // The values go into the frame as given, with no multiplication by alpha, so callers pass
  // colours that are already premultiplied.
  void fill(float r, float g, float b, float a) {
    const float color[4] = {r, g, b, a};
    context().clearRenderTargetView(frame->createRenderTargetView(), color);
  }
  std::unique_ptr<Media::RenderBuffer> frame;
};

TEST_F(RenderBufferTest, TextureIsKeptWhileTheSizeStays) {
  // Kept only to compare addresses; it must not be dereferenced once the size has changed.
  const Gpu::Texture2D* first = frame->texture.get();
  frame->createTexture2D(6, 4);
  EXPECT_EQ(frame->texture.get(), first);
  frame->createTexture2D(8, 4);
  EXPECT_EQ(frame->texture->desc().width, 8u);
  EXPECT_EQ(frame->width, 8u);
  EXPECT_NE(frame->texture->desc().bindFlags & Gpu::BindUnorderedAccess, 0u);
}

TEST_F(RenderBufferTest, AuxiliaryBuffersStartClearedAndAreClearedAgain) {
  struct Aux {
    Media::ResourceBuffer& (Media::RenderBuffer::*get)();
    Gpu::Format format;
    // The channels of one cleared texel. The checks index it with i modulo its size, so value 7 of
    // a four-channel buffer is compared with entry 3, the alpha.
    std::vector<float> cleared;
  };
  const Aux buffers[] = {
      {&Media::RenderBuffer::getDepthBuffer, Gpu::Format::R32_FLOAT, {0}},
      {&Media::RenderBuffer::getDepthBuffer2, Gpu::Format::R32_FLOAT, {0}},
      {&Media::RenderBuffer::getWorkBuffer, Gpu::Format::R16G16B16A16_FLOAT, {0, 0, 0, 0}},
      {&Media::RenderBuffer::getFloatBuffer, Gpu::Format::R16G16B16A16_FLOAT, {0, 0, 0, -1}},
      {&Media::RenderBuffer::getFloatBuffer2, Gpu::Format::R16G16B16A16_FLOAT, {0, 0, 0, -1}},
  };
  // Shadow maps are indexed by light, so two lights are needed before index 1 can be asked for.
  frame->addLight({});
  frame->addLight({});
  // 0.5 differs from all the cleared values used here (0, -1 and 1), so a buffer that clearBuffers
  // misses shows up in the second round.
  const float scribble[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  for (const Aux& aux : buffers) {
    Media::ResourceBuffer& buffer = (frame.get()->*aux.get)();
    EXPECT_EQ(&buffer, &(frame.get()->*aux.get)());  // made once
    EXPECT_EQ(buffer.format, aux.format);
    EXPECT_EQ(buffer.width, 6u);
    const std::vector<float> values = readFloats(buffer.texture.get());
    for (size_t i = 0; i < values.size(); ++i) ASSERT_EQ(values[i], aux.cleared[i % aux.cleared.size()]) << i;
    buffer.clear(scribble);
  }
  Media::ResourceBuffer& shadow = frame->getShadowBuffer(1);
  EXPECT_EQ(shadow.width, 64u);
  EXPECT_EQ(shadow.format, Gpu::Format::R32G32_FLOAT);
  // Two floats per texel, both 1 after clearing.
  EXPECT_EQ(readFloats(shadow.texture.get()), std::vector<float>(64 * 64 * 2, 1.0f));
  shadow.clear(scribble);

  frame->clearBuffers();
  for (const Aux& aux : buffers) {
    const std::vector<float> values = readFloats((frame.get()->*aux.get)().texture.get());
    for (size_t i = 0; i < values.size(); ++i) ASSERT_EQ(values[i], aux.cleared[i % aux.cleared.size()]) << i;
  }
  EXPECT_EQ(readFloats(shadow.texture.get()), std::vector<float>(64 * 64 * 2, 1.0f));
  EXPECT_EQ(frame->shadowBuffers[0], nullptr);  // a shadow map is made only when asked for
}

TEST_F(RenderBufferTest, ShadowIndexWithoutALightIsRefused) {
  frame->addLight({});
  frame->addLight({});
  try {
    frame->getShadowBuffer(3);
    FAIL() << "a shadow map for a missing light";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("invalid vector subscript"), std::string::npos);
  }
}

TEST_F(RenderBufferTest, ReadImageConvertsAlpha) {
  // Premultiplied, with blue above its alpha so that the clamp shows.
  fill(0.2f, 0.4f, 0.8f, 0.6f);
  // With alpha 0.6, straight red is 0.2 / 0.6 = 1/3, or 85, and blue 0.8 / 0.6 passes 1 and stops
  // at 255. Premultiplied output limits blue to alpha, 0.6 * 255 = 153. The X8 format has no alpha
  // to limit it, so blue stays 204 and the fourth byte is 255.
  struct Case {
    Gpu::Format format;
    bool straight;
    uint8_t r, g, b, a;
  };
  for (const Case& c : {Case{Gpu::Format::B8G8R8A8_UNORM, true, 85, 170, 255, 153},
                        Case{Gpu::Format::B8G8R8A8_UNORM, false, 51, 102, 153, 153},
                        Case{Gpu::Format::R8G8B8A8_UNORM, false, 51, 102, 153, 153},
                        Case{Gpu::Format::B8G8R8X8_UNORM, false, 51, 102, 204, 255}}) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.format) << " straight " << c.straight);
    auto image = frame->readImage(c.format, c.straight);
    ASSERT_EQ(image->format, static_cast<int32_t>(c.format));
    ASSERT_EQ(image->width, 6u);
    ASSERT_EQ(image->height, 4);
    const uint8_t* p = image->data() + 3 * image->pitch + 5 * 4;  // the last pixel
    const bool bgr = c.format != Gpu::Format::R8G8B8A8_UNORM;
    // One unit for the half-float frame's rounding.
    EXPECT_NEAR(p[bgr ? 2 : 0], c.r, 1);
    EXPECT_NEAR(p[1], c.g, 1);
    EXPECT_NEAR(p[bgr ? 0 : 2], c.b, 1);
    EXPECT_NEAR(p[3], c.a, 1);
  }
  // Any other format is a plain copy.
  auto same = frame->readImage(Gpu::Format::R16G16B16A16_FLOAT, false);
  const std::vector<uint8_t> stored = readTexture(frame->texture.get());
  // A row is 6 pixels of 8 bytes, 48 in all; the stored rows are tightly packed, while the image's
  // rows start a pitch apart.
  for (int y = 0; y < 4; ++y) EXPECT_EQ(0, std::memcmp(same->data() + y * same->pitch, stored.data() + y * 48, 48));
}

TEST_F(RenderBufferTest, CopyToRGBAIsForByteFramesOnly) {
  Media::RenderBuffer bytes(Gpu::Format::B8G8R8A8_UNORM);
  bytes.createTexture2D(3, 2);
  const float color[4] = {1, 0, 0, 1};
  context().clearRenderTargetView(bytes.createRenderTargetView(), color);
  std::vector<uint32_t> out(6, 0);
  bytes.copyToRGBA(out.data());
  EXPECT_EQ(out, std::vector<uint32_t>(6, 0xFFFF0000u));  // B, G, R, A bytes
  try {
    frame->copyToRGBA(out.data());
    FAIL() << "a float frame was copied as bytes";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "invalid pixel format.\n\n[Place]\nMedia::RenderBuffer::copyToRGBA()");
  }
}

TEST_F(RenderBufferTest, CreateResourceBufferCopiesOrMakesOpaque) {
  // These values are exact in half floats, so the comparisons need no tolerance. Making the copy
  // opaque replaces alpha alone: red stays 0.25 and is not divided to 0.5.
  fill(0.25f, 0.5f, 0.75f, 0.5f);
  auto direct = frame->createResourceBuffer(true);
  EXPECT_EQ(readTexture(direct->texture.get()), readTexture(frame->texture.get()));
  auto opaque = frame->createResourceBuffer(false);
  const std::vector<float> values = readFloats(opaque->texture.get());
  for (size_t i = 0; i < values.size(); i += 4) {
    ASSERT_EQ(values[i], 0.25f);
    ASSERT_EQ(values[i + 2], 0.75f);
    ASSERT_EQ(values[i + 3], 1.0f);
  }
}

TEST_F(RenderBufferTest, ReadBackForPreviewsGivesBytesWithThePitch) {
  fill(0.2f, 0.4f, 0.6f, 1.0f);
  std::mutex mutex;
  Media::ImageBuffer image;
  Media::readBackRenderBuffer(*frame, mutex, image);
  EXPECT_EQ(image.format, 28);
  EXPECT_EQ(image.width, 6u);
  EXPECT_EQ(image.height, 4);
  EXPECT_GE(image.pitch, 24);
  // The second pixel of the third row, with red in the first byte: 0.2 * 255 = 51.
  const uint8_t* p = image.data() + 2 * image.pitch + 4;
  EXPECT_NEAR(p[0], 51, 1);
  EXPECT_NEAR(p[1], 102, 1);
  EXPECT_NEAR(p[2], 153, 1);
  EXPECT_EQ(p[3], 255);
}

}  // namespace
