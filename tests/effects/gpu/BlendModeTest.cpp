#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "graphics/BuiltinShaders.h"
#include "tests/effects/gpu/FilterTestSupport.h"
#include "tests/effects/gpu/ObjectDrawSupport.h"

namespace {

using FilterTest::blendReference;
using ObjectDraw::Pixel;
using ObjectDraw::ProbeOutput;

// Destinations (columns) and sources (rows), premultiplied: channels below and above 0.5 for the
// overlay, an empty destination for the alpha modes and a source under the 0.001 alpha limit.
const Pixel kDestinations[4] = {
    {0.25f, 0.75f, 0.5f, 1}, {0.375f, 0.125f, 0.25f, 0.5f}, {0, 0, 0, 0}, {0.5f, 0.25f, 0.0625f, 0.625f}};
const Pixel kSources[4] = {{0.5f, 0.25f, 0.125f, 0.75f},
                           {0.125f, 0.625f, 0.875f, 1},
                           {0.0002f, 0.0002f, 0.0002f, 0.0005f},
                           {0.25f, 0.0625f, 0.375f, 0.5f}};
constexpr float kAlpha = 0.5f;

Pixel scaled(const Pixel& p, float k) { return {p[0] * k, p[1] * k, p[2] * k, p[3] * k}; }

Pixel over(const Pixel& r, const Pixel& d) {
  Pixel out;
  for (int i = 0; i < 4; ++i) out[i] = r[i] + d[i] * (1 - r[3]);
  return out;
}

enum class Path { Object, ToBuffer, Direct };

// What the frame holds after the path drew source s with the mode over destination d.
Pixel expected(Path path, int mode, const Pixel& s, const Pixel& d) {
  if (path == Path::Object) {
    const int shaded = mode < 0 || mode >= 20 ? 0 : mode;
    if (shaded == 0) return over(scaled(s, kAlpha), d);
    if (s[3] < 0.001f) return d;
    return over(blendReference(shaded, s, d, kAlpha), d);
  }
  if (mode == 0) return over(scaled(s, kAlpha), d);
  if (s[3] < 0.001f) return d;
  if (path == Path::Direct) {
    const bool defined = (mode >= 1 && mode <= 12) || (mode >= 20 && mode <= 23);
    return over(defined ? blendReference(mode, s, d, kAlpha) : scaled(s, kAlpha), d);
  }
  const Pixel r = blendReference(mode, s, d, kAlpha);
  if (mode >= 20 && mode <= 29) return r;  // replaces the image
  if (mode == 30) {
    Pixel sum;
    for (int i = 0; i < 4; ++i) sum[i] = r[i] + d[i];
    return sum;
  }
  return over(r, d);
}

class BlendModeTest : public ObjectDraw::ObjectDrawFixture {
 protected:
  // A 4 x 4 frame of the destination columns and a picture of the source rows.
  void SetUp() override {
    ObjectDrawFixture::SetUp();
    probe = std::make_shared<ProbeOutput>();
    probe->alpha = kAlpha;
    makeObject(probe, 4, 4);
    for (uint32_t y = 0; y < 4; ++y) {
      for (uint32_t x = 0; x < 4; ++x) {
        destination[y * 4 + x] = kDestinations[x];
        source[y * 4 + x] = kSources[y];
      }
    }
    picture = GpuTest::makeImage(4, 4, source);
    destinationImage = GpuTest::makeImage(4, 4, destination);
  }

  void TearDown() override {
    picture.reset();
    destinationImage.reset();
    ObjectDrawFixture::TearDown();
  }

  void resetFrame() { frame->Direct3D.context->copyResource(frame->texture.get(), destinationImage->texture.get()); }

  std::shared_ptr<ProbeOutput> probe;
  std::vector<Pixel> destination = std::vector<Pixel>(16);
  std::vector<Pixel> source = std::vector<Pixel>(16);
  std::shared_ptr<Media::ResourceBuffer> picture;
  std::shared_ptr<Media::ResourceBuffer> destinationImage;
};

TEST_F(BlendModeTest, EveryValueOfEveryPathMatchesTheFormulas) {
  for (const Path path : {Path::Object, Path::ToBuffer, Path::Direct}) {
    for (int mode = -1; mode <= 31; ++mode) {
      std::vector<Pixel> got;
      probe->blend = mode;
      if (path == Path::ToBuffer) {
        auto image = GpuTest::makeImage(4, 4, destination);
        Effect::OutputView view;
        view.alpha = kAlpha;
        view.blendMode = mode;
        probe->drawObjectToBuffer(view, *image, picture.get(), nullptr);
        got = readPixels(image->texture.get());
      } else {
        resetFrame();
        probe->path = path == Path::Object ? ProbeOutput::Path::Object : ProbeOutput::Path::Direct;
        Render::RenderObject c = contextAt(0);
        output(c, picture);
        got = pixels();
      }
      for (uint32_t i = 0; i < 16; ++i) {
        expectPixel(got[i], expected(path, mode, source[i], destination[i]),
                    "path " + std::to_string(static_cast<int>(path)) + " mode " + std::to_string(mode) + " source " +
                        std::to_string(i / 4) + " destination " + std::to_string(i % 4));
      }
    }
  }
}

// The examples of the table: mode 1 of grey 0.2 at half opacity over 0.5 gives 0.6, mode 2 gives
// 0.4; mode 23 of an opaque source empties a group image under it.
TEST_F(BlendModeTest, AddSubtractAndAlphaSubtractExamples) {
  const std::shared_ptr<Media::ResourceBuffer> grey = GpuTest::makeSolidImage(4, 4, {0.2f, 0.2f, 0.2f, 1});
  for (const auto& [mode, value] : {std::pair{1, 0.6f}, {2, 0.4f}}) {
    clearFrame({0.5f, 0.5f, 0.5f, 1});
    probe->blend = mode;
    Render::RenderObject c = contextAt(0);
    output(c, grey);
    expectPixel(pixels()[5], {value, value, value, 1}, "mode " + std::to_string(mode));
  }
  auto image = GpuTest::makeSolidImage(4, 4, {0.3f, 0.6f, 0.9f, 1});
  Effect::OutputView view;
  view.blendMode = 23;
  std::vector<Pixel> mask(16, Pixel{0, 0, 0, 0});
  mask[5] = {1, 1, 1, 1};
  probe->drawObjectToBuffer(view, *image, GpuTest::makeImage(4, 4, mask).get(), nullptr);
  const std::vector<Pixel> got = readPixels(image->texture.get());
  expectPixel(got[5], {0, 0, 0, 0}, "under the source");
  expectPixel(got[6], {0.3f, 0.6f, 0.9f, 1}, "beside the source");
}

// The work-buffer draw takes the full placement but neither the opacity nor the mode; the scene
// picture draw replaces the frame unless it keeps blending.
TEST_F(BlendModeTest, WorkBufferAndScenePictureDraws) {
  makeObject(probe, 16, 8);
  probe->blend = 3;
  const std::shared_ptr<Media::ResourceBuffer> colour = GpuTest::makeSolidImage(4, 4, {0.25f, 0.5f, 0.75f, 1});
  const Pixel blue{0, 0, 1, 1};
  auto work = GpuTest::makeSolidImage(16, 8, blue);
  Render::RenderObject c = contextAt(0);
  c.view.x = 2;
  probe->drawObjectOffscreen(c, *work, *colour);
  std::vector<Pixel> got = readPixels(work->texture.get());
  expectPixel(got[3 * 16 + 10], {0.25f, 0.5f, 0.75f, 1}, "work buffer, placed at x + 2");
  expectPixel(got[3 * 16 + 11], {0.25f, 0.5f, 0.75f, 1}, "work buffer, last column");
  expectPixel(got[3 * 16 + 7], blue, "work buffer beside the picture");

  struct Case {
    bool keepBlending;
    Pixel expected;
  };
  for (const Case& k : {Case{false, {0.125f, 0.25f, 0.375f, 0.5f}}, Case{true, {0.125f, 0.25f, 0.875f, 1}}}) {
    clearFrame(blue);
    Effect::OutputView view;
    view.x = -2;
    view.alpha = 0.5f;
    view.blendMode = 3;
    probe->drawObjectToRender(view, *frame, *colour, k.keepBlending);
    got = pixels();
    expectPixel(got[3 * 16 + 4], k.expected, k.keepBlending ? "blended" : "replaced");
    expectPixel(got[3 * 16 + 8], blue, "beside the picture");
  }
}

}  // namespace
