/*
 * Lets drawing tests run without a GPU or a real window by keeping the results in CPU memory.
 * ServiceTest hangs its CpuImageFactory into the shared Direct2DService and its stroke styles into
 * StrokeStyleResource, so code that asks the service's factory for an image gets a CpuImage. A
 * drawing arrives there through uploadDrawing() and is read back with at(), which decodes bytes
 * through pixelAt(). TestWindow stands in for a window and records its presents. Both shared
 * pointers are set in the fixture's constructor and cleared in its destructor, so two such
 * fixtures must not live at the same time.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "foundation/Singleton.h"
#include "graphics/D2DImageTarget.h"
#include "graphics/Direct2DService.h"
#include "graphics/ResourceStrokeStyle.h"
#include "platform/draw/Canvas.h"
#include "platform/draw/Surface.h"

namespace DrawTest {

using Platform::Draw::Color;

// The premultiplied colour of a pixel of B8G8R8A8 rows.
inline Color pixelAt(const Platform::Draw::PixelRows& rows, int32_t x, int32_t y) {
  // The stride is in bytes and may be wider than the pixels: with a stride of 40, pixel (3, 2)
  // starts at 2 * 40 + 3 * 4 = 92. The bytes lie in the order blue, green, red, alpha, hence p[2]
  // for red. There is no range check; x and y must lie inside the rows.
  const uint8_t* p = rows.data + static_cast<size_t>(y) * rows.stride + static_cast<size_t>(x) * 4;
  return {p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, p[3] / 255.0f};
}

inline void expectColor(const Color& actual, const Color& expected, float tolerance, const char* where) {
  EXPECT_NEAR(actual.r, expected.r, tolerance) << where;
  EXPECT_NEAR(actual.g, expected.g, tolerance) << where;
  EXPECT_NEAR(actual.b, expected.b, tolerance) << where;
  EXPECT_NEAR(actual.a, expected.a, tolerance) << where;
}

// A GPU image double that keeps on the CPU what the 2D layer hands it.
class CpuImage final : public Media::D2DImageTarget {
 public:
  CpuImage(uint32_t width, uint32_t height, int32_t format) : width_(width), height_(height), format(format) {}
  uint32_t getWidth() const override { return width_; }
  uint32_t getHeight() const override { return height_; }
  // Dropping the pixels makes at() return transparent black after a clear, not the clear colour. A
  // test that wants the colour reads clearColor.
  void clear(const System::ColorRGBA& color) override {
    ++clears;
    clearColor = color;
    pixels.clear();
  }
  // Copies row by row because the source stride can differ from the tight width * 4 kept here. The
  // rows must be at least as wide as the image and no taller, as the loop follows rows.height.
  // Rows missing at the bottom stay zero, that is transparent.
  void uploadDrawing(const Platform::Draw::PixelRows& rows) override {
    ++uploads;
    stride = width_ * 4;
    pixels.assign(static_cast<size_t>(stride) * height_, 0);
    for (int32_t y = 0; y < rows.height; ++y) {
      std::memcpy(pixels.data() + static_cast<size_t>(y) * stride, rows.data + static_cast<size_t>(y) * rows.stride,
                  stride);
    }
  }
  // The uploaded pixel; transparent where nothing was uploaded.
  Color at(int32_t x, int32_t y) const {
    if (pixels.empty()) return {0, 0, 0, 0};
    return pixelAt({pixels.data(), static_cast<int32_t>(width_), static_cast<int32_t>(height_), stride}, x, y);
  }

  uint32_t width_, height_;
  int32_t format;
  int32_t stride = 0;
  int clears = 0;
  int uploads = 0;
  System::ColorRGBA clearColor{};
  std::vector<uint8_t> pixels;
};

class CpuImageFactory final : public Media::D2DImageFactory {
 public:
  static constexpr int32_t kPixelFormat = 10;
  static constexpr int32_t kMaskFormat = 28;
  std::unique_ptr<Media::D2DImageTarget> createImage(uint32_t width, uint32_t height, int32_t format) override {
    ++created;
    // Format 0 asks for the factory's default and becomes kPixelFormat; another value is passed on
    // unchanged.
    return std::make_unique<CpuImage>(width, height, format == 0 ? kPixelFormat : format);
  }
  int32_t getMaskFormat() const override { return kMaskFormat; }
  int created = 0;
};

// A window double: a back buffer, a count of presents and the areas of each (empty: the whole).
class TestWindow final : public Platform::Draw::WindowSurface {
 public:
  TestWindow(int32_t width, int32_t height) : buffer(std::make_unique<Platform::Draw::Surface>(width, height)) {}
  Platform::Draw::Surface& backBuffer() override { return *buffer; }
  void present() override {
    ++presents;
    // An empty entry stands for the whole window, so presented has one entry per present whichever
    // of the two calls was used.
    presented.emplace_back();
  }
  void presentAreas(const std::vector<Platform::Draw::PixelArea>& areas) override {
    ++presents;
    presented.push_back(areas);
  }
  std::unique_ptr<Platform::Draw::Surface> buffer;
  int presents = 0;
  std::vector<std::vector<Platform::Draw::PixelArea>> presented;
};

// The Direct2D service with the system fonts, the interface stroke styles and a CPU image factory.
class ServiceTest : public testing::Test {
 protected:
  // Members are built before this body runs, so the addresses handed out are already valid, and
  // derived fixtures can use the service in their own constructors. On the way out the destructor
  // body clears both pointers before images and strokeStyles are destroyed.
  ServiceTest() {
    Media::Direct2DService::Get().imageFactory = &images;
    Resource::StrokeStyleResource::setList(&strokeStyles);
  }
  ~ServiceTest() override {
    Media::Direct2DService::Get().imageFactory = nullptr;
    Resource::StrokeStyleResource::setList(nullptr);
  }

  System::Singleton<Media::Direct2DService> service;
  CpuImageFactory images;
  Resource::StrokeStyleList strokeStyles;
};

// A slanted star with curves: every edge pixel is partly covered.
inline void addSlantedStar(Platform::Draw::PathGeometry& path) {
  namespace Draw = Platform::Draw;
  // The points lie within 1 to 31, so the shape fits a 32 by 32 surface. The outline crosses
  // itself, which makes the fill mode matter for what counts as inside.
  Draw::PathGeometry::Sink* sink = path.open();
  sink->setFillMode(Draw::FillMode::Winding);
  sink->beginFigure({16, 1}, Draw::FigureBegin::Filled);
  sink->addLine({21, 27});
  sink->addQuadraticBezier({2, 6}, {30, 11});
  sink->addBezier({20, 20}, {9, 31}, {3, 26});
  sink->endFigure(Draw::FigureEnd::Closed);
  // ASSERT_EQ leaves only this function, which must therefore return void; a caller goes on after
  // a failure.
  ASSERT_EQ(sink->close(), Draw::kOk);
}

}  // namespace DrawTest
