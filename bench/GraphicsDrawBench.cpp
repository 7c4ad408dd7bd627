// 2D drawing on the user interface's paths: a line of text laid out and drawn, and rectangles
// filled, into a 1920x1080 window back buffer inside a draw scope; and a line of text drawn into a
// 1920x1080 GPU image target (the render workers' text path, the upload left out).
#include <benchmark/benchmark.h>

#include <memory>

#include "foundation/Singleton.h"
#include "graphics/Direct2DService.h"
#include "graphics/RenderTarget.h"
#include "graphics/RenderTargetDirect3D.h"
#include "graphics/RenderTargetWindow.h"
#include "graphics/ResourceText.h"

namespace {

namespace Draw = Platform::Draw;

constexpr int32_t kWidth = 1920, kHeight = 1080;
const wchar_t* const kLine = L"タイムライン 00:01:23.45 レイヤー 3 — Object [テキスト] 1920x1080 30fps";

class BenchWindow final : public Draw::WindowSurface {
 public:
  Draw::Surface& backBuffer() override { return buffer; }
  void present() override {}
  Draw::Surface buffer{kWidth, kHeight};
};

class NullImage final : public Media::D2DImageTarget {
 public:
  uint32_t getWidth() const override { return kWidth; }
  uint32_t getHeight() const override { return kHeight; }
  void clear(const System::ColorRGBA&) override {}
  void uploadDrawing(const Draw::PixelRows& pixels) override { benchmark::DoNotOptimize(pixels.data); }
};

struct Fixture {
  System::Singleton<Media::Direct2DService> service;
  BenchWindow window;
  Media::RenderTargetWindow target;
  std::shared_ptr<Draw::TextFormat> format = Resource::TextFormat::create(L"Yu Gothic UI", 14.0f);
  Draw::SolidColorBrush brush{{0.9f, 0.9f, 0.9f, 1.0f}};
  Fixture() { target.createRenderTarget(window); }
};

void BM_TextLayoutOnly(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    auto layout = Resource::TextLayout::create(*f.format, kLine, 0);
    benchmark::DoNotOptimize(layout->getMetrics().width);
  }
}
BENCHMARK(BM_TextLayoutOnly);

void BM_TextLayoutAndDraw(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    Media::RenderTarget::DrawScope scope(f.target, 0, 0, kWidth, kHeight, true);
    auto layout = Resource::TextLayout::create(*f.format, kLine, 0);
    f.target.drawTextLayout(40, 500, *layout, f.brush);
  }
}
BENCHMARK(BM_TextLayoutAndDraw);

// A timeline-like repaint: the full background, then rows of object bars.
void BM_FillRectangles(benchmark::State& state) {
  Fixture f;
  Draw::SolidColorBrush back({0.1f, 0.1f, 0.12f, 1.0f});
  const int bars = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Media::RenderTarget::DrawScope scope(f.target, 0, 0, kWidth, kHeight, true);
    f.target.fillArea(back);
    for (int i = 0; i < bars; ++i) {
      const float x = static_cast<float>((i * 97) % 1700), y = static_cast<float>((i % 40) * 26);
      f.target.fillRectangle(x, y, x + 180, y + 24, f.brush);
    }
  }
  state.SetItemsProcessed(state.iterations() * (bars + 1));
}
BENCHMARK(BM_FillRectangles)->Arg(0)->Arg(200);

void BM_TextIntoImageTarget(benchmark::State& state) {
  Fixture f;
  NullImage image;
  for (auto _ : state) {
    Media::RenderTargetDirect3D target(image);
    Media::RenderTargetDirect3D::DrawScope scope(target);
    auto layout = Resource::TextLayout::create(*f.format, kLine, 0);
    target.context().drawTextLayout({40, 500}, *layout, f.brush, false);
    scope.end();
  }
}
BENCHMARK(BM_TextIntoImageTarget);

}  // namespace
