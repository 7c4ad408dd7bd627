// The colour window's ring and square: the image built again whenever the hue or the size changes
// (a drag on the ring rebuilds it at every step), at the diameter of a 400-pixel control.
#include <benchmark/benchmark.h>

#include "graphics/ImageBuffer.h"
#include "ui/tools/EffectColorCircleControl.h"

namespace {

void BM_ColorCircleImage(benchmark::State& state) {
  using Circle = Component::EffectColorCircleControl;
  const Circle::Geometry geometry = Circle::Geometry::compute(400, 400);
  Media::ImageBuffer image;
  float hue = 0;
  for (auto _ : state) {
    hue = hue >= 0.99f ? 0.0f : hue + 0.01f;
    Circle::drawImage(image, geometry, hue, 60);
    auto bitmap = image.createRenderTargetBitmap(Media::ImageBuffer::AlphaMode::Premultiplied);
    benchmark::DoNotOptimize(bitmap);
  }
  state.counters["diameter"] = geometry.diameter;
}
BENCHMARK(BM_ColorCircleImage)->Unit(benchmark::kMillisecond);

}  // namespace
