#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "effect/EffectBase.h"
#include "graphics/ResourceBuffer.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderObject.h"
#include "tests/graphics/gpu/GpuTestSupport.h"
#include "tests/render/gpu/RenderTestSupport.h"

// Filters run outside the scene walk against references computed on the CPU: pictures as plain
// pixel arrays, the tolerance of a GPU path, the reference box blur, and a fixture that runs a
// filter on an object's context.
namespace FilterTest {

using GpuTest::Pixel;

// A premultiplied RGBA picture, rows top first.
struct Image {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<Pixel> pixels;

  Image() = default;
  Image(uint32_t w, uint32_t h, const Pixel& fill = {0, 0, 0, 0}) : width(w), height(h), pixels(size_t{w} * h, fill) {}
  Pixel& operator()(int32_t x, int32_t y) { return pixels[static_cast<size_t>(y) * width + static_cast<size_t>(x)]; }
  const Pixel& operator()(int32_t x, int32_t y) const {
    return pixels[static_cast<size_t>(y) * width + static_cast<size_t>(x)];
  }
  bool inside(int32_t x, int32_t y) const {
    return x >= 0 && y >= 0 && x < static_cast<int32_t>(width) && y < static_cast<int32_t>(height);
  }
  // Transparent black outside.
  Pixel at(int32_t x, int32_t y) const { return inside(x, y) ? (*this)(x, y) : Pixel{0, 0, 0, 0}; }
  // The nearest texel inside.
  Pixel clamped(int32_t x, int32_t y) const;
  // The bilinear sample at normalised (u, v), transparent outside, as a linear sampler with a
  // transparent border reads it.
  Pixel sample(float u, float v) const;
};

// A picture whose texels all differ, premultiplied, every value exact in half floats; the alpha
// runs from 1/2 to 1.
Image distinctImage(uint32_t width = 64, uint32_t height = 48);

// What a GPU path may differ from its reference: each of `stores` half-float stores may lose one
// unit in the last place (lavapipe truncates), n 2^-10 max(1, |reference|); a path that samples
// through a filter adds 2^-8 of the largest difference between the reference texel and its
// neighbours (the sampler's 8 sub-texel bits).
struct Tolerance {
  int stores = 1;
  bool sampled = false;
  // The largest neighbour difference of the sampled picture when the path samples a picture other
  // than the reference (a reduced one); by default the reference's own neighbours.
  float sourceDifference = -1;
};
float allowedError(float reference, const Tolerance& tolerance, float neighbourDifference = 0);

// Compares every channel of every texel; reports the first mismatches and how many there were.
void expectImage(const Image& actual, const Image& reference, const Tolerance& tolerance, const std::string& what);

// A reference for passes that load the texel at a computed position: where the position lies
// within 1/1000 of a texel edge the GPU's rounding may land on either side, so both texels bound
// the result.
struct ImageBounds {
  Image low, high;
  ImageBounds(uint32_t w, uint32_t h) : low(w, h), high(w, h) {}
};
struct SampleSum {
  Pixel low{0, 0, 0, 0};
  Pixel high{0, 0, 0, 0};
  // Adds weight times the texel at trunc(x, y), transparent outside (clamped into the image when
  // clamp is set).
  void add(const Image& source, float x, float y, float weight, bool clamp = false);
  void store(ImageBounds& bounds, int32_t x, int32_t y, float divide) const;
};
void expectWithin(const Image& actual, const ImageBounds& bounds, const Tolerance& tolerance, const std::string& what);

// The reference box passes and blur of the shared blur, with its modes (0 grows and keeps the
// picture at half the growth the 16384 limit leaves, 1 transparent outside, 2 clamped).
Image boxPassReference(const Image& source, bool horizontal, int32_t radius, int32_t mode);
Image blurReference(const Image& source, int32_t size, float aspect, int32_t mode);

// The radial blur's output for an image, with the left and top of the grown image and the samples
// a pixel.
struct RadialReference {
  ImageBounds bounds{0, 0};
  int32_t left = 0, top = 0;
  int32_t samples = 0;
};
RadialReference radialReference(const Image& source, float r, float x, float y, bool fixed);

// The object blend mode's result before the output blend, from the formulas of the blend table;
// s premultiplied, d the destination, k the opacity. Values without a formula give s * k.
Pixel blendReference(int mode, const Pixel& s, const Pixel& d, float k);

// Colour channels of a premultiplied texel through f on the straight colour, as the shaders do
// (alpha below 0.001 empty).
template <typename F>
Pixel onStraightColor(const Pixel& p, F f) {
  if (p[3] < 0.001f) return p;
  Pixel straight{p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]};
  straight = f(straight);
  return {straight[0] * straight[3], straight[1] * straight[3], straight[2] * straight[3], straight[3]};
}

// A sampler's addressing outside the picture: transparent border, clamped, wrapped, mirrored.
enum class Address { Border, Clamp, Wrap, Mirror };
// Bilinear filtering at texture coordinate (u, v) as the GPU samplers do it (texel centres at
// half-integers, D3D's mirror and wrap), in float.
Pixel sampleLinear(const Image& source, float u, float v, Address across, Address down);
// The largest difference between neighbouring texels of a picture: what the sampler's 8 sub-texel
// bits may move a sample of it by is 2^-8 of that.
float neighbourDifference(const Image& image);

// An input of a picture of its own for a scene walk, a new copy for every frame (filters may take
// it).
class PictureInput final : public RenderTest::TestEffect {
 public:
  explicit PictureInput(Image picture)
      : TestEffect(L"picture", Effect::EffectKind::Input, Effect::EffectMedia::Video, {}, nullptr),
        picture(std::move(picture)) {}
  std::shared_ptr<Media::ResourceBuffer> inputVideo(Effect::EffectContext&) override {
    return GpuTest::makeImage(picture.width, picture.height, picture.pixels);
  }
  Image picture;
};

// The GPU services, a 1920 x 1080 scene and an object at frame 0 whose context the filters get.
class FilterFixture : public GpuTest::GpuFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A filter with its own resources made, as the registry makes the prototype.
  template <typename T>
  std::shared_ptr<T> makeFilter() {
    auto filter = std::make_shared<T>();
    filter->createResource();
    return filter;
  }

  std::shared_ptr<Media::ResourceBuffer> upload(const Image& image);
  Image download(Media::ResourceBuffer& image);
  // Runs the filter on the picture with the fixture's context.
  std::shared_ptr<Media::ResourceBuffer> run(Effect::EffectBase& filter,
                                             std::shared_ptr<Media::ResourceBuffer> picture);
  Image run(Effect::EffectBase& filter, const Image& picture);

  std::unique_ptr<Edit::Scene> scene;
  std::shared_ptr<Edit::Object> object;
  Render::RenderObject context;
};

}  // namespace FilterTest
