// The text engine: 1,000 characters (20 lines of 50, size 32) of Japanese and of Latin text, plain
// and edged, measured and drawn into the 2D canvas of a GPU image target (the render object
// worker's text path); and, apart, the upload of such a drawing into a GPU image.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/GpuBenchServices.h"
#include "foundation/Singleton.h"
#include "graphics/Direct2DService.h"
#include "graphics/ResourceBuffer.h"
#include "graphics/ResourceStrokeStyle.h"
#include "graphics/TextDraw.h"

namespace {

namespace Draw = Platform::Draw;

// A drawing target whose upload only keeps the pixels when asked: the canvas is drawn, the GPU
// upload is measured apart.
class CanvasOnly final : public Media::D2DImageTarget {
 public:
  CanvasOnly(uint32_t width, uint32_t height, bool keep = false) : width_(width), height_(height), keep_(keep) {}
  uint32_t getWidth() const override { return width_; }
  uint32_t getHeight() const override { return height_; }
  void clear(const System::ColorRGBA&) override {}
  void uploadDrawing(const Draw::PixelRows& pixels) override {
    benchmark::DoNotOptimize(pixels.data);
    if (!keep_) return;
    stride = pixels.stride;
    data.assign(pixels.data, pixels.data + static_cast<size_t>(pixels.stride) * pixels.height);
  }
  std::vector<uint8_t> data;
  int32_t stride = 0;

 private:
  uint32_t width_, height_;
  bool keep_;
};

std::wstring makeText(const std::wstring& alphabet) {
  std::wstring text;
  for (int line = 0; line < 20; ++line) {
    for (int i = 0; i < 50; ++i) text += alphabet[static_cast<size_t>(line * 50 + i) % alphabet.size()];
    if (line < 19) text += L'\n';
  }
  return text;
}

const std::wstring& japanese() {
  static const std::wstring text =
      makeText(L"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほ日本語文字列表示速度時間編集");
  return text;
}
const std::wstring& latin() {
  static const std::wstring text = makeText(L"The quick brown fox jumps over the lazy dog 0123456789");
  return text;
}

struct Fixture {
  Fixture() { Resource::StrokeStyleResource::setList(&strokes); }
  ~Fixture() { Resource::StrokeStyleResource::setList(nullptr); }
  System::Singleton<Media::Direct2DService> service;
  Resource::StrokeStyleList strokes;
};

Media::TextDraw::Settings settings(const std::wstring& text, bool edged) {
  Media::TextDraw::Settings s;
  s.text = text.c_str();
  s.fontName = L"Noto Sans CJK JP";
  s.size = 32;
  s.edgeRatio = edged ? 0.1f : 0.0f;
  s.textColor = {1, 1, 1, 1};
  s.edgeColor = {0, 0, 0, 1};
  return s;
}

void BM_TextLayoutAndDraw(benchmark::State& state, const std::wstring& text, bool edged) {
  Fixture f;
  Media::TextDraw draw(settings(text, edged));
  for (auto _ : state) {
    draw.initialize(settings(text, edged));
    draw.layout(nullptr);
    CanvasOnly image(draw.imageWidth(), draw.imageHeight());
    draw.drawToResource(image);
    benchmark::DoNotOptimize(draw.characterCount());
  }
  state.counters["characters"] = draw.characterCount();
}
BENCHMARK_CAPTURE(BM_TextLayoutAndDraw, japanese_plain, japanese(), false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TextLayoutAndDraw, japanese_edged, japanese(), true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TextLayoutAndDraw, latin_plain, latin(), false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TextLayoutAndDraw, latin_edged, latin(), true)->Unit(benchmark::kMillisecond);

// The drawn Japanese block uploaded into a GPU image in the frame format, the GPU finished.
void BM_TextUpload(benchmark::State& state) {
  Media::Direct3DService& d3d = GpuBench::d3d();
  Fixture f;
  Media::TextDraw draw(settings(japanese(), true));
  draw.layout(nullptr);
  CanvasOnly drawn(draw.imageWidth(), draw.imageHeight(), true);
  draw.drawToResource(drawn);
  const Draw::PixelRows rows{drawn.data.data(), static_cast<int32_t>(draw.imageWidth()),
                             static_cast<int32_t>(draw.imageHeight()), drawn.stride};
  Media::ResourceBuffer image(draw.imageWidth(), draw.imageHeight());
  for (auto _ : state) {
    image.uploadDrawing(rows);
    if (d3d.context->finish() != Platform::Gpu::kOk) state.SkipWithError("GPU failed");
  }
}
BENCHMARK(BM_TextUpload)->Unit(benchmark::kMillisecond);

}  // namespace
