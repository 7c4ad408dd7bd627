// 2D drawing that lands in GPU images: the Direct3D service's image factory and the upload of a
// drawing into images of the frame, mask and byte formats.
#include <gtest/gtest.h>

#include "graphics/Direct2DService.h"
#include "graphics/RenderTargetDirect3D.h"
#include "graphics/ResourceBuffer.h"
#include "platform/draw/Brush.h"
#include "tests/graphics/gpu/GpuTestSupport.h"

namespace {

namespace Gpu = Platform::Gpu;
namespace Draw = Platform::Draw;

// Adds the 2D service to the GPU fixture. It is created before the GPU services and destroyed
// after them, since a test asks it for its factory once the GPU services have stopped.
class DrawIntoImageTest : public GpuTest::GpuFixture {
 protected:
  void SetUp() override {
    direct2D = std::make_unique<System::Singleton<Media::Direct2DService>>();
    GpuFixture::SetUp();
  }
  void TearDown() override {
    GpuFixture::TearDown();
    direct2D.reset();
  }
  // A 16 x 8 image with the red rectangle (4, 2)-(12, 6) drawn into it.
  std::unique_ptr<Media::D2DImageTarget> drawRectangle(int32_t format) {
    std::unique_ptr<Media::D2DImageTarget> image =
        Media::Direct2DService::Get().imageFactory->createImage(16, 8, format);
    Media::RenderTargetDirect3D target(*image);
    Draw::SolidColorBrush red(Draw::Color{1, 0, 0, 1});
    Media::RenderTargetDirect3D::DrawScope scope(target);
    // The right and bottom edges are exclusive: columns 4 to 11 and rows 2 to 5 turn red.
    target.context().fillRectangle({4, 2, 12, 6}, red);
    // Ends the drawing explicitly, because the destructors of scope and target run only after the
    // return value is set up.
    scope.end();
    return image;
  }
  std::unique_ptr<System::Singleton<Media::Direct2DService>> direct2D;
};

TEST_F(DrawIntoImageTest, TheFactoryLivesWithTheService) {
  Media::D2DImageFactory* factory = Media::Direct2DService::Get().imageFactory;
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(factory->getMaskFormat(), 65);
  auto image = factory->createImage(20, 10, 0);
  auto& buffer = static_cast<Media::ResourceBuffer&>(*image);
  // Format 0 resolves to the pixel format of the Direct3D service.
  EXPECT_EQ(buffer.format, d3d().pixelFormat);
  EXPECT_EQ(image->getWidth(), 20u);
  image.reset();
  // TearDown calls stopServices again, which is harmless because the service pointers are null by
  // then.
  stopServices();
  EXPECT_EQ(Media::Direct2DService::Get().imageFactory, nullptr);
}

TEST_F(DrawIntoImageTest, DrawingLandsInTheFrameFormat) {
  auto image = drawRectangle(0);
  const std::vector<float> pixels = readFloats(static_cast<Media::ResourceBuffer&>(*image).texture.get());
  // Four floats a pixel and 16 pixels a row: (11, 5) starts at (5 * 16 + 11) * 4 = 364.
  auto at = [&](int x, int y) { return &pixels[(y * 16 + x) * 4]; };
  EXPECT_EQ(at(4, 2)[0], 1.0f);
  EXPECT_EQ(at(11, 5)[3], 1.0f);
  EXPECT_EQ(at(11, 5)[1], 0.0f);
  // One column left of the rectangle, and then its exclusive corner, must both stay transparent.
  EXPECT_EQ(at(3, 2)[3], 0.0f);
  EXPECT_EQ(at(12, 6)[3], 0.0f);
}

TEST_F(DrawIntoImageTest, MasksAndByteImagesTakeTheDrawingToo) {
  auto mask = drawRectangle(65);
  const std::vector<uint8_t> alpha = readTexture(static_cast<Media::ResourceBuffer&>(*mask).texture.get());
  // A mask holds one byte a pixel, so the index is y * 16 + x without a factor.
  ASSERT_EQ(alpha.size(), 16u * 8);
  EXPECT_EQ(alpha[2 * 16 + 4], 255);
  EXPECT_EQ(alpha[2 * 16 + 3], 0);
  auto bytes = drawRectangle(87);
  const std::vector<uint8_t> bgra = readTexture(static_cast<Media::ResourceBuffer&>(*bytes).texture.get());
  const uint8_t* p = &bgra[(2 * 16 + 4) * 4];
  EXPECT_EQ(p[0], 0);    // blue
  EXPECT_EQ(p[2], 255);  // red
  EXPECT_EQ(p[3], 255);
  EXPECT_EQ(bgra[(2 * 16 + 3) * 4 + 3], 0);
}

}  // namespace
