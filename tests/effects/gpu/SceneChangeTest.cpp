// The scene change in real scene walks on the device: a 5-frame transition object between a before
// picture (a red-green gradient on the layer above until the frame before it) and an after picture
// (a blue checker from its first frame), 64 x 36 frames read back in the frame format, against
// references computed here.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "effect/BuiltinEffectTable.h"
#include "effect/EffectService.h"
#include "effects/filters/BlurFilter.h"
#include "effects/filters/BokashiFilter.h"
#include "effects/filters/ClipFilter.h"
#include "effects/objects/BasicOutput.h"
#include "effects/objects/ObjectComposite.h"
#include "effects/objects/SceneChange.h"
#include "graphics/Direct2DService.h"
#include "graphics/GraphicsResourceRegistry.h"
#include "graphics/NoiseTexture.h"
#include "graphics/WipeMask.h"
#include "render/PreInputBuffer.h"
#include "tests/effects/gpu/FilterTestSupport.h"
#include "tests/render/gpu/RenderTestSupport.h"

namespace {

using FilterTest::Image;
using Render::RenderTaskType;
using RenderTest::Pixel;
// Loops cast these unsigned sizes to int32_t, since the coordinates they feed are shifted by
// offsets that may be negative.
constexpr uint32_t kWidth = 64, kHeight = 36;
// The tests look up reported messages by these two names; an empty result means that step of the
// scene change reported nothing.
constexpr const char* kControlPlace = "Effect::SceneChange::controlVideo";
constexpr const char* kWipePlace = "Effect::SceneChange::wipe";

// Both channels divide by 64, so green ends at 35.5 / 64. Being linear, the gradient comes out of
// bilinear sampling unchanged away from its edges, which is why drawReference skips nothing inside
// it.
Image gradient() {
  Image image(kWidth, kHeight);
  for (int32_t y = 0; y < static_cast<int32_t>(kHeight); ++y) {
    for (int32_t x = 0; x < static_cast<int32_t>(kWidth); ++x) image(x, y) = {(x + 0.5f) / 64, (y + 0.5f) / 64, 0, 1};
  }
  return image;
}

// Cells of 16 x 12 pixels, blue and dark blue.
constexpr int32_t kCellW = 16, kCellH = 12;
// The cell at (0, 0) is blue, the one starting at x = 16 dark, the one starting at (16, 12) blue
// again: 4 columns by 3 rows over the frame.
Image checker() {
  Image image(kWidth, kHeight);
  for (int32_t y = 0; y < static_cast<int32_t>(kHeight); ++y) {
    for (int32_t x = 0; x < static_cast<int32_t>(kWidth); ++x) {
      image(x, y) = ((x / kCellW + y / kCellH) % 2 == 0) ? Pixel{0, 0, 1, 1} : Pixel{0, 0, 0.25f, 1};
    }
  }
  return image;
}

Pixel mix(const Pixel& a, const Pixel& b, float k) {  // a x (1 - k) + b x k
  Pixel r;
  for (int c = 0; c < 4; ++c) r[c] = a[c] * (1 - k) + b[c] * k;
  return r;
}

// One expected frame: a pixel per texel, or none where the comparison is skipped.
struct Expected {
  // Every entry starts empty, so a test may fill in just the pixels it has an answer for and the
  // comparison passes over the rest.
  std::vector<std::optional<Pixel>> pixels = std::vector<std::optional<Pixel>>(size_t{kWidth} * kHeight);
  std::optional<Pixel>& at(int32_t x, int32_t y) {
    return pixels[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)];
  }
  // Makes every pixel count. The image must be of the frame's size, because pixels are copied by
  // index.
  static Expected of(const Image& image) {
    Expected e;
    for (size_t i = 0; i < e.pixels.size(); ++i) e.pixels[i] = image.pixels[i];
    return e;
  }
};

// The picture at frame pixel p after the offset draw (input at p + offset, the frame elsewhere).
void offsetReference(Image& frame, const Image& picture, int32_t dx, int32_t dy) {
  // A positive dx moves the picture left: with dx = 16 pixel 0 shows column 16, and the last 16
  // columns keep what the frame held.
  Image out = frame;
  for (int32_t y = 0; y < static_cast<int32_t>(kHeight); ++y) {
    for (int32_t x = 0; x < static_cast<int32_t>(kWidth); ++x) {
      if (picture.inside(x + dx, y + dy)) out(x, y) = picture(x + dx, y + dy);
    }
  }
  frame = out;
}

// Rounds down for a positive b, where plain division rounds towards zero: floorDivide(-1, 64) is
// -((1 + 63) / 64) = -1, not 0, so strips left of the origin keep their full width.
int32_t floorDivide(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// A picture drawn through a view, as the frame sees it: each pixel centre mapped back onto the
// picture's plane through the placement and sampled bilinearly. Pixels whose footprint reaches a
// picture edge or a checker border are skipped (the device averages its footprint there).
struct ViewDraw {
  Effect::OutputView view;
  // Not owned. It points at the fixture's before or after image, which outlives the draw.
  const Image* picture;
  bool checkered;  // the picture is the checker, else the linear gradient
};

// Where the pixel centre falls on the picture, in texels; none behind the eye.
std::optional<std::pair<float, float>> backProject(const System::Matrix4& m, float px, float py) {
  // Pixel coordinates become device coordinates from -1 to 1, with y turned to point up: the frame
  // centre (32, 18) gives (0, 0).
  const float nx = px / kWidth * 2 - 1, ny = 1 - py / kHeight * 2;
  // With row vectors and z = 0 on the picture's plane, the projected x is (lx m00 + ly m10 + m30)
  // / (lx m03 + ly m13 + m33). Setting that equal to nx and multiplying out gives a lx + b ly = c;
  // the next line does the same for y with d, e and f.
  const float a = m.m[0][0] - nx * m.m[0][3], b = m.m[1][0] - nx * m.m[1][3], c = -(m.m[3][0] - nx * m.m[3][3]);
  const float d = m.m[0][1] - ny * m.m[0][3], e = m.m[1][1] - ny * m.m[1][3], f = -(m.m[3][1] - ny * m.m[3][3]);
  const float det = a * e - b * d;
  // A plane seen edge-on has no single point under the pixel, and dividing by this determinant
  // would blow up.
  if (std::abs(det) < 1e-12f) return std::nullopt;
  const float lx = (c * e - b * f) / det, ly = (a * f - c * d) / det;
  // The divisor w must be positive for a point in front of the eye. Written as a negated
  // comparison, the test also turns away a NaN.
  if (!(lx * m.m[0][3] + ly * m.m[1][3] + m.m[3][3] > 0)) return std::nullopt;
  // The plane's origin is the picture's centre and texels count from its corner, so (0, 0) on the
  // plane becomes (32, 18).
  return std::make_pair(lx + kWidth / 2.0f, ly + kHeight / 2.0f);
}

// Works on two things at once: frame carries the colours from one draw to the next so that later
// views blend over earlier ones, and expected receives those that can be compared. A pixel skipped
// by one draw becomes comparable again when a later draw surely covers it.
void drawReference(Expected& expected, Image& frame, const ViewDraw& draw, bool over) {
  // The matrices come from the renderer's own functions, so the reference checks which placement,
  // order and blending a transition uses, not the matrix arithmetic.
  const System::Matrix4 m = Render::RenderObject::getLocalMatrix(draw.view) *
                            Render::RenderObject::getViewMatrix(draw.view.x, draw.view.y, kWidth, kHeight);
  for (int32_t y = 0; y < static_cast<int32_t>(kHeight); ++y) {
    for (int32_t x = 0; x < static_cast<int32_t>(kWidth); ++x) {
      const auto q = backProject(m, x + 0.5f, y + 0.5f);
      if (!q) continue;
      const auto qx = backProject(m, x + 1.5f, y + 0.5f), qy = backProject(m, x + 0.5f, y + 1.5f);
      // Stands when a neighbouring pixel has no point on the plane. A margin of 65.5 texels then
      // makes any pixel not clearly outside count as unsure.
      float reach = 64;
      if (qx && qy) {
        // The footprint is estimated from how far the sample moves for one pixel to the right and
        // one down. An unscaled, unturned picture gives 1, hence a margin of 2.5 texels.
        reach = std::max(std::abs(qx->first - q->first) + std::abs(qy->first - q->first),
                         std::abs(qx->second - q->second) + std::abs(qy->second - q->second));
      }
      const auto [u, v] = *q;
      const float margin = reach + 1.5f;
      // Clearly outside, the draw leaves the pixel alone and the earlier expectation stays; within
      // the margin on either side of the edge it is unsure. With margin 2.5, u = -3 is outside, u
      // = 1 unsure and u = 10 compared.
      const bool outside = u < -margin || v < -margin || u > kWidth + margin || v > kHeight + margin;
      if (outside) continue;
      bool unsure = u < margin || v < margin || u > kWidth - margin || v > kHeight - margin;
      if (draw.checkered) {
        // Position within the checker cell: with margin 2.5 only 2.5 to 13.5 across and 2.5 to 9.5
        // down is compared. A negative u or v may reach this line, but the edge test has already
        // marked it unsure.
        const float cu = std::fmod(u, static_cast<float>(kCellW)), cv = std::fmod(v, static_cast<float>(kCellH));
        unsure = unsure || cu < margin || cu > kCellW - margin || cv < margin || cv > kCellH - margin;
      }
      if (unsure) {
        expected.at(x, y).reset();
        continue;
      }
      const Pixel s = draw.picture->sample(u / kWidth, v / kHeight);
      // Colours are premultiplied, so the view's alpha scales all four channels; the blend below
      // then weights only the frame.
      const Pixel sa = {s[0] * draw.view.alpha, s[1] * draw.view.alpha, s[2] * draw.view.alpha, s[3] * draw.view.alpha};
      Pixel& f = frame(x, y);
      if (over) {
        for (int c = 0; c < 4; ++c) f[c] = sa[c] + f[c] * (1 - sa[3]);
      } else {
        f = sa;
      }
      expected.at(x, y) = f;
    }
  }
}

// Renders the transition through the real video worker and computes the same frame on the CPU.
// makeScene builds the scene and returns the effect, the test sets its parameters, frameAt renders
// one frame, and expectFrame compares it with what reference computed.
class SceneChangeTest : public RenderTest::RenderFixture {
 protected:
  void SetUp() override {
    direct2D = std::make_unique<System::Singleton<Media::Direct2DService>>();
    RenderFixture::SetUp();
    registry = std::make_unique<System::Singleton<Media::GraphicsResourceRegistry>>();
    // The effects are registered before the effect service is built from the table at the end of
    // SetUp.
    table.provide<Effect::BokashiFilter>(L"ぼかし");
    table.provide<Effect::BlurFilter>(L"放射ブラー");
    table.provide<Effect::LineClipFilter>(L"斜めクリッピング");
    table.provide<Effect::AngleClipFilter>(L"扇クリッピング");
    effects = std::make_unique<System::Singleton<Effect::EffectService>>(table);
  }
  void TearDown() override {
    // Roughly SetUp backwards: the worker and the project go before the services they use, and
    // Direct2D, made first, goes last.
    worker.reset();
    project.clear();
    effects.reset();
    registry.reset();
    RenderFixture::TearDown();
    direct2D.reset();
  }
  // Layer 0: the gradient until frame 4, the checker from frame 5; the transition from 5 to 9.
  std::shared_ptr<Effect::SceneChange> makeScene(int32_t transitionLayer = 1) {
    // Dropping the earlier scene lets one test call this again for each of its cases.
    project.clear();
    Edit::Scene& scene = RenderFixture::makeScene(0);
    scene.width = kWidth;
    scene.height = kHeight;
    addObject(scene, 0,
              {std::make_shared<FilterTest::PictureInput>(before), std::make_shared<RenderTest::OffsetOutput>()}, 0, 4);
    addObject(scene, 0,
              {std::make_shared<FilterTest::PictureInput>(after), std::make_shared<RenderTest::OffsetOutput>()}, 5, 20);
    auto change = std::make_shared<Effect::SceneChange>();
    change->createResource();
    auto object = placeObject(scene, [&] {
      auto o = std::make_shared<Edit::Object>(nullptr);
      o->start = 5;
      // The end is inclusive: frames 5 to 9 are five frames, with progress (frame - 5) / 4, so
      // frame 6 is at 0.25 and frame 9 at 1. The gradient has ended by frame 5, so the transition
      // has to fetch the before picture itself.
      o->end = 9;
      o->layer = transitionLayer;
      o->effects = {change};
      return o;
    }());
    return change;
  }
  Image frameAt(int32_t frame) {
    const RenderTest::FrameResult r = render(RenderTaskType::OneOff, 0, frame);
    EXPECT_TRUE(r.completed);
    Image image(kWidth, kHeight);
    // On a size mismatch the image keeps its initial contents, so the comparison that follows
    // reports differences instead of reading past the end.
    if (r.pixels.size() == image.pixels.size()) image.pixels = r.pixels;
    return image;
  }
  // Every compared pixel within the tolerance; the first few misses reported.
  static void expectFrame(const Image& actual, const Expected& expected, const std::string& what) {
    int misses = 0, compared = 0;
    for (int32_t y = 0; y < static_cast<int32_t>(kHeight); ++y) {
      for (int32_t x = 0; x < static_cast<int32_t>(kWidth); ++x) {
        const std::optional<Pixel>& want = expected.pixels[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)];
        if (!want) continue;
        ++compared;
        for (int c = 0; c < 4; ++c) {
          // The counter moves only for a channel out of tolerance, so a wholly wrong frame yields
          // six messages rather than thousands.
          if (std::abs(actual(x, y)[c] - (*want)[c]) > kTolerance && misses++ < 6) {
            ADD_FAILURE() << what << " at (" << x << ", " << y << ") channel " << c << ": " << actual(x, y)[c]
                          << " != " << (*want)[c];
          }
        }
      }
    }
    // More than 576 of the 2304 pixels must have been compared; otherwise a reference that skipped
    // nearly everything would pass.
    EXPECT_GT(compared, static_cast<int>(kWidth * kHeight / 4)) << what << ": too little compared";
  }

  // The frame the transition of the type leaves at t.
  Expected reference(int32_t type, float t, bool invert, bool vertical, int32_t divide, int32_t angle) {
    const float W = kWidth, H = kHeight;
    // Inverted transitions run the movement backwards with the pictures exchanged: at t = 0.25 the
    // after picture is placed where the before picture would be at 0.75, and comes in instead of
    // leaving.
    const float x = invert ? 1 - t : t;
    Image frame = after;
    Expected expected;
    const auto all = [&](const Image& image) { return Expected::of(image); };
    switch (type) {
      case 0:
        for (size_t i = 0; i < frame.pixels.size(); ++i) frame.pixels[i] = mix(before.pixels[i], after.pixels[i], t);
        return all(frame);
      case 1:
      case 2: {
        const Pixel color = type == 1 ? Pixel{0, 0, 0, 1} : Pixel{1, 1, 1, 1};
        // Two fades in one: t = 0.25 gives s = 0.5, half before picture and half colour; t = 0.5
        // gives the plain colour; t = 0.75 is half colour and half after picture.
        const float s = 2 * t;
        for (size_t i = 0; i < frame.pixels.size(); ++i) {
          frame.pixels[i] = s < 1 ? mix(before.pixels[i], color, s) : mix(color, after.pixels[i], s - 1);
        }
        return all(frame);
      }
      case 3: {
        // The strip count is held between 1 and half the frame height: 5 stays 5, and 1000 becomes
        // 18.
        const int32_t d = static_cast<int32_t>(H / 2) < divide ? static_cast<int32_t>(H / 2) : std::max(divide, 1);
        // Truncated, where the slides of types 5 and 6 round. At progress 0.25 the shift is 16
        // pixels across or 9 down.
        const int32_t ox = vertical ? 0 : static_cast<int32_t>(std::trunc(W * x));
        const int32_t oy = vertical ? static_cast<int32_t>(std::trunc(H * x)) : 0;
        const Image& source = invert ? after : before;
        frame = invert ? before : after;
        Image out = frame;
        for (int32_t py = 0; py < static_cast<int32_t>(kHeight); ++py) {
          for (int32_t px = 0; px < static_cast<int32_t>(kWidth); ++px) {
            // With 5 strips rows 0 to 7 are band 0 and row 8 starts band 1 (40 / 36). Even bands
            // move right and odd ones left; columns move down and up likewise. One of ox and oy is
            // always 0, so a picture splits in one direction only.
            const int32_t band = floorDivide(py * d, kHeight);
            const int32_t sx = band % 2 == 0 ? px - ox : px + ox;
            const int32_t column = floorDivide(sx * d, kWidth);
            const int32_t sy = (column & 1) == 0 ? py - oy : py + oy;
            if (source.inside(sx, sy)) out(px, py) = source(sx, sy);
          }
        }
        return all(out);
      }
      case 4: {
        const int32_t d = static_cast<int32_t>(H / 2) < divide ? static_cast<int32_t>(H / 2) : std::max(divide, 1);
        const std::vector<float> noise = Media::Noise::makePermutation();
        for (int32_t py = 0; py < static_cast<int32_t>(kHeight); ++py) {
          for (int32_t px = 0; px < static_cast<int32_t>(kWidth); ++px) {
            const uint32_t n =
                vertical ? static_cast<uint32_t>(px * d / kWidth) : static_cast<uint32_t>(py * d / kHeight);
            if (!(noise[n] < t)) frame(px, py) = before(px, py);
          }
        }
        return all(frame);
      }
      case 5: {
        const float a = angle * std::numbers::pi_v<float> / 180, c = std::cos(a), s = std::sin(a);
        float m, l;
        // Finds the shift along the angle that just takes the picture out of the frame, through
        // whichever side it meets first. At 30 degrees 36 x 0.866 = 31.2 is below 64 x 0.5 = 32,
        // so the height decides: the full shift is (62.4, 36), and (16, 9) at progress 0.25. The
        // branch taken also keeps its divisor away from zero.
        if (std::abs(H * c) > std::abs(W * s)) {
          m = c > 0 ? W : -W;
          l = W * s / std::abs(c);
        } else {
          m = H * c / std::abs(s);
          l = s > 0 ? H : -H;
        }
        frame = invert ? before : after;
        offsetReference(frame, invert ? after : before, static_cast<int32_t>(std::roundf(m * x)),
                        static_cast<int32_t>(std::roundf(l * x)));
        return all(frame);
      }
      case 6: {
        // Both pictures move together, one frame size apart, and leave no gap: at t = 0.25 the
        // before picture is 16 pixels to the left and the after picture 48 to the right, meeting
        // at column 48.
        float a = vertical ? 0 : W, b = vertical ? -H : 0;
        if (invert) a = -a, b = -b;
        frame = Image(kWidth, kHeight);
        offsetReference(frame, before, static_cast<int32_t>(std::roundf(a * t)),
                        static_cast<int32_t>(std::roundf(b * t)));
        offsetReference(frame, after, static_cast<int32_t>(std::roundf(a * (t - 1))),
                        static_cast<int32_t>(std::roundf(b * (t - 1))));
        return all(frame);
      }
      default: break;
    }
    // The turning transitions: the frame cleared, then the views in drawing order.
    frame = Image(kWidth, kHeight);
    // Pixels that no view reaches are thereby still compared, as transparent.
    expected = all(frame);
    std::vector<ViewDraw> draws;
    bool over = true;
    if (type == 7) {
      const float angle180 = t * std::numbers::pi_v<float>;
      const float sn = std::sin(angle180), cs = std::cos(angle180), f = invert ? sn : -sn;
      const float dx = vertical ? 0 : f, dy = vertical ? -f : 0, m = vertical ? H : W;
      ViewDraw a{{}, &after, true}, b{{}, &before, false};
      // The pictures trade places on opposite sides of a circle. At t = 0.25 the after picture is
      // at x = 14.9, z = 874 and the before picture at x = -14.9, z = 150. The larger z is drawn
      // first, and the order swaps at the half.
      a.view.x = -dx * m * 0.33f, a.view.y = -dy * m * 0.33f, a.view.z = (1 + cs) * 512;
      b.view.x = dx * m * 0.33f, b.view.y = dy * m * 0.33f, b.view.z = (1 - cs) * 512;
      draws = t < 0.5f ? std::vector<ViewDraw>{a, b} : std::vector<ViewDraw>{b, a};
      // Here the nearer picture replaces what lies under it instead of blending.
      over = false;
    } else if (type == 8) {
      frame = invert ? before : after;
      // This transition plays over a full picture, so the cleared expectation made above is
      // replaced.
      expected = all(frame);
      ViewDraw d{{}, invert ? &after : &before, invert};
      // One full turn while the picture recedes and fades: at x = 0.5 it is at z = 2048, turned
      // 180 degrees, with alpha 0.75.
      d.view.z = x * x * 8192, d.view.rotationZ = 360 * x, d.view.alpha = 1 - x * x;
      draws = {d};
    } else if (type == 9) {
      const float r = invert ? -180 * t : 180 * t;
      // One picture is drawn at a time. The before picture turns to 90 degrees; the after picture
      // carries on with 180 added, so that it is not mirrored: t = 0.75 gives 315 degrees, and t =
      // 1 gives 360, facing front.
      ViewDraw d{{}, t < 0.5f ? &before : &after, !(t < 0.5f)};
      (vertical ? d.view.rotationX : d.view.rotationY) = t < 0.5f ? r : r + 180;
      draws = {d};
    } else if (type == 10) {
      const float e = vertical ? H : W, k = invert ? -90.0f : 90.0f;
      const auto at = [&](const Image* picture, float degrees) {
        // Told by address, so the draws must point at the fixture's images themselves and not at
        // copies.
        ViewDraw d{{}, picture, picture == &after};
        // The turning centre lies half an edge from the picture, 32 across or 18 down, which makes
        // the two pictures neighbouring faces of a cube.
        d.view.z = e / 2, d.view.centerZ = e / 2;
        (vertical ? d.view.rotationX : d.view.rotationY) = degrees;
        return d;
      };
      // The faces stay 90 degrees apart: at t = 0.25 the after picture is at -67.5 and the before
      // picture at 22.5. The one turned further away is drawn first.
      const ViewDraw a = at(&after, (t - 1) * k), b = at(&before, t * k);
      draws = t < 0.5f ? std::vector<ViewDraw>{a, b} : std::vector<ViewDraw>{b, a};
    }
    for (const ViewDraw& d : draws) drawReference(expected, frame, d, over);
    return expected;
  }

  Image before = gradient();
  Image after = checker();
  // Declared ahead of the effect service built from it, so it outlives that service even if the
  // members are destroyed without TearDown.
  Effect::BuiltinEffectTable table;
  std::unique_ptr<System::Singleton<Media::Direct2DService>> direct2D;
  std::unique_ptr<System::Singleton<Media::GraphicsResourceRegistry>> registry;
  std::unique_ptr<System::Singleton<Effect::EffectService>> effects;
};

TEST_F(SceneChangeTest, TheTableAndTheTypeList) {
  const auto& table = Effect::SceneChange::defineTable();
  ASSERT_EQ(table.size(), 13u);
  const int32_t flags[13] = {0, 0, 0, 37, 36, 3, 33, 33, 1, 33, 33, 0, 0};
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].flags, flags[i]) << i;
    EXPECT_TRUE(table[i].function) << i;
  }
  Effect::SceneChange change;
  const auto list = Effect::SceneChange::buildTypeList();
  EXPECT_EQ(list->getName(0), L"クロスフェード");
  EXPECT_EQ(list->getName(12), L"ぼかし");
  const Resource::TransitionList& wipes = (*registry)->transitions;
  ASSERT_GT(wipes.getCount(), 0);
  // The wipes follow the 13 built-in entries directly, so list index 13 is the first wipe.
  EXPECT_EQ(list->getName(13), wipes.names().getName(0));
  // The panel enables what the choice uses.
  struct Case {
    int32_t type;
    bool angle, divide, invert, aspect, vertical;
  } cases[] = {{0, false, false, false, false, false},
               {3, false, true, true, false, true},
               {5, true, false, true, false, false},
               {13, false, false, true, true, false},
               {9999, false, false, true, true, false}};
  for (const Case& k : cases) {
    change.type.value = k.type;
    // The disabled marks follow the type only once this has run.
    change.updateItemState();
    EXPECT_EQ(!change.angle.disabled, k.angle) << k.type;
    EXPECT_EQ(!change.divide.disabled, k.divide) << k.type;
    EXPECT_EQ(!change.invert.disabled, k.invert) << k.type;
    EXPECT_EQ(!change.keepAspect.disabled, k.aspect) << k.type;
    EXPECT_EQ(!change.vertical.disabled, k.vertical) << k.type;
    EXPECT_TRUE(change.blur.disabled) << k.type;
  }
}

TEST_F(SceneChangeTest, EveryTransitionRunsFromTheBeforeToTheAfterPicture) {
  struct Case {
    int32_t type;
    bool invert, vertical;
    int32_t divide = 5, angle = 0;
  };
  // Besides plain, inverted and vertical runs, this covers the strip limit (divide 1000) and both
  // branches of the slide: angle 0 is decided by the width, 30 and 90 by the height.
  const std::vector<Case> cases = {
      {0, false, false}, {1, false, false},        {2, false, false},        {3, false, false}, {3, true, false},
      {3, false, true},  {3, false, false, 1000},  {4, false, false},        {4, false, true},  {5, false, false},
      {5, true, false},  {5, false, false, 5, 90}, {5, false, false, 5, 30}, {6, false, false}, {6, true, false},
      {6, false, true},  {7, false, false},        {7, true, false},         {7, false, true},  {8, false, false},
      {8, true, false},  {9, false, false},        {9, true, false},         {9, false, true},  {10, false, false},
      {10, true, false}, {10, false, true},
  };
  for (const Case& k : cases) {
    const std::string name = "type " + std::to_string(k.type) + (k.invert ? " inverted" : "") +
                             (k.vertical ? " vertical" : "") + " divide " + std::to_string(k.divide) + " angle " +
                             std::to_string(k.angle);
    SCOPED_TRACE(name);
    auto change = makeScene();
    change->type.value = k.type;
    change->invert.value = k.invert;
    change->vertical.value = k.vertical;
    change->divide.setValue(k.divide, 0);
    change->angle.setValue(k.angle, 0);
    // The end frames are compared with the pictures themselves, so that no pixel is skipped there,
    // not even for the turning types.
    expectFrame(frameAt(5), Expected::of(before), "t = 0 shows the before picture");
    for (int32_t frame : {6, 7, 8}) {
      const float t = (frame - 5) / 4.0f;
      expectFrame(frameAt(frame), reference(k.type, t, k.invert, k.vertical, k.divide, k.angle),
                  "t = " + std::to_string(t));
    }
    expectFrame(frameAt(9), Expected::of(after), "t = 1 shows the after picture");
  }
  EXPECT_TRUE(linesOf(kControlPlace).empty());
}

TEST_F(SceneChangeTest, TheBlurTransitionsBlurThePictureOfTheirHalf) {
  for (int32_t type : {11, 12}) {
    SCOPED_TRACE(type);
    auto change = makeScene();
    change->type.value = type;
    for (int32_t frame : {6, 7, 8}) {
      const float t = (frame - 5) / 4.0f;
      const Image& source = t < 0.5f ? before : after;
      // The blur is strongest where the pictures change over: 0.5 at t = 0.25, 1 at 0.5, 0.5 at
      // 0.75. That is 40, 80, 40 for the radial blur and 200, 400, 200 for the other.
      const float peak = 1 - std::abs(2 * t - 1);
      const Image actual = frameAt(frame);
      if (type == 11) {
        const FilterTest::RadialReference ref = FilterTest::radialReference(source, peak * 80, 0, 0, true);
        FilterTest::expectWithin(actual, ref.bounds, {4, true}, "radial at t = " + std::to_string(t));
      } else {
        const Image ref = FilterTest::blurReference(source, static_cast<int32_t>(std::roundf(peak * 400)), 0, 2);
        FilterTest::expectImage(actual, ref, {4, true}, "blur at t = " + std::to_string(t));
      }
    }
    const Image end = frameAt(9);
    FilterTest::expectImage(end, after, {1}, "t = 1");
  }
}

TEST_F(SceneChangeTest, AWipeMixesThroughItsMask) {
  const Resource::TransitionList& wipes = (*registry)->transitions;
  const int32_t circle = wipes.names().findValue(L"ワイプ(円)");
  for (bool invert : {false, true}) {
    SCOPED_TRACE(invert);
    auto change = makeScene();
    change->type.value = Effect::SceneChange::kWipeBase + circle;
    // Matches the blur of 0 handed to createWipeMask below; the two must agree for the masks to be
    // the same.
    change->blur.setValue(0, 0);
    change->invert.value = invert;
    for (int32_t frame : {6, 7, 8}) {
      const float t = (frame - 5) / 4.0f;
      const Image actual = frameAt(frame);
      // The mask the wipe makes for that progress, read back.
      const std::shared_ptr<Media::ResourceBuffer> mask = Media::createWipeMask(
          *wipes.getTransition(circle), kWidth, kHeight, invert ? 1 - t : t, 0, change->keepAspect.value);
      ASSERT_NE(mask, nullptr);
      std::vector<float> m;
      if (mask->texture->desc().format == Platform::Gpu::Format::R16G16B16A16_FLOAT) {
        for (const Pixel& p : readPixels(mask->texture.get())) m.push_back(p[3]);
      } else {
        // Eight-bit coverage: one byte a texel, or the alpha of four.
        const std::vector<uint8_t> bytes = readTexture(mask->texture.get());
        // Bytes per texel: 2304 bytes give 1 and 9216 give 4. Starting at step - 1 picks the only
        // byte or the last of four, the alpha.
        const size_t step = bytes.size() / (size_t{kWidth} * kHeight);
        for (size_t i = step - 1; i < bytes.size(); i += step) m.push_back(bytes[i] / 255.0f);
      }
      ASSERT_EQ(m.size(), size_t{kWidth} * kHeight);
      Expected expected;
      float covered = 0;
      for (size_t i = 0; i < m.size(); ++i) {
        const float a = m[i];
        covered += a;
        // The covered part shows the after picture, or the before picture when inverted: at t =
        // 0.25 the inverted mask is made for 0.75 and the after picture takes the part left
        // uncovered.
        expected.pixels[i] =
            invert ? mix(after.pixels[i], before.pixels[i], a) : mix(before.pixels[i], after.pixels[i], a);
      }
      expectFrame(actual, expected, "t = " + std::to_string(t));
      // A mask that is empty or full everywhere would make the comparison above say nothing about
      // mixing.
      EXPECT_GT(covered, 0) << "the mask covers part of the frame";
      EXPECT_LT(covered, static_cast<float>(m.size()));
    }
  }
  EXPECT_TRUE(linesOf(kWipePlace).empty());
}

TEST_F(SceneChangeTest, WithoutABeforePictureOrAMaskTheAfterPictureStays) {
  // A type past the list (a wipe file that went): the after picture, with a warning.
  auto change = makeScene();
  change->type.value = Effect::SceneChange::kWipeBase + 100000;
  expectFrame(frameAt(7), Expected::of(after), "no mask");
  EXPECT_EQ(linesOf(kWipePlace), std::vector<std::string>{"no scene change mask"});

  // No before picture, or one of another kind.
  Media::RenderBuffer frame;
  frame.createTexture2D(kWidth, kHeight);
  Render::RenderObject context;
  context.view.target = &frame;
  // Called directly, without the worker, to reach the two refusals in turn: first with no preInput
  // at all, then with a plain PreInputBuffer.
  change->controlVideo(context);
  context.preInput = std::make_shared<Render::PreInputBuffer>();
  change->controlVideo(context);
  EXPECT_EQ(linesOf(kControlPlace),
            (std::vector<std::string>{"no before frame buffer", "invalid before frame buffer"}));

  // On layer 0 nothing is above it: the before picture is the scene's background.
  project.clear();
  Edit::Scene& scene = RenderFixture::makeScene(0, {0.5f, 0.5f, 0.5f, 1});
  scene.width = kWidth;
  scene.height = kHeight;
  auto first = std::make_shared<Effect::SceneChange>();
  first->createResource();
  addFrameControl(scene, 0, {first});
  addObject(scene, 1,
            {std::make_shared<FilterTest::PictureInput>(after), std::make_shared<RenderTest::OffsetOutput>()});
  const Image mixed = frameAt(40);
  Image expected(kWidth, kHeight);
  for (size_t i = 0; i < expected.pixels.size(); ++i) expected.pixels[i] = after.pixels[i];
  expectFrame(mixed, Expected::of(expected), "the layer below drawn over the background");
  // Still the two messages from the direct calls: the background was accepted as a before picture.
  EXPECT_EQ(linesOf(kControlPlace).size(), 2u);
}

// The before picture is a walk of its own over the layers above: a composite covering the scene
// change is composed there apart from the frame's own composite, which keeps every object.
TEST_F(SceneChangeTest, ANestedWalkKeepsItsOwnComposite) {
  project.clear();
  Edit::Scene& scene = RenderFixture::makeScene(0);
  scene.width = kWidth;
  scene.height = kHeight;
  auto composite = std::make_shared<Effect::ObjectComposite>();
  // Takes in layers 1 to 3: the red square, the scene change and the blue square.
  composite->layers.value = 3;
  addObject(scene, 0, {composite, std::make_shared<Effect::VideoOutput>()});
  const auto square = [&](int32_t layer, Pixel color, float x) {
    auto output = std::make_shared<Effect::VideoOutput>();
    output->x.setValue(x, 0);
    addObject(scene, layer, {std::make_shared<RenderTest::SolidInput>(color, 8, 8), output});
  };
  square(1, {1, 0, 0, 1}, -12);
  auto change = std::make_shared<Effect::SceneChange>();
  change->createResource();
  placeObject(scene, [&] {
    auto o = std::make_shared<Edit::Object>(nullptr);
    // Frame 12, rendered below, is halfway through, when a before picture composed into the wrong
    // composite would show.
    o->start = 10;
    o->end = 14;
    o->layer = 2;
    o->effects = {change};
    return o;
  }());
  square(3, {0, 0, 1, 1}, 12);
  const Image frame = frameAt(12);
  Expected expected;
  // Each square is 8 pixels wide around 32 - 12 = 20 or 32 + 12 = 44, so these pixels lie well
  // inside. The red one must have its full strength although the change is half done.
  expected.at(32 - 12, 18) = Pixel{1, 0, 0, 1};
  expected.at(32 + 12, 18) = Pixel{0, 0, 1, 1};
  expected.at(32, 18) = Pixel{0, 0, 0, 0};
  for (int32_t x = 0; x < static_cast<int32_t>(kWidth); x += 7) expected.at(x, 2) = Pixel{0, 0, 0, 0};
  int compared = 0;
  // Compared here and not with expectFrame, which demands a quarter of the frame; this reference
  // holds just 13 pixels.
  for (size_t i = 0; i < expected.pixels.size(); ++i) {
    if (!expected.pixels[i]) continue;
    ++compared;
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(frame.pixels[i][c], (*expected.pixels[i])[c], kTolerance) << i << " " << c;
  }
  EXPECT_GT(compared, 3);
  EXPECT_TRUE(linesOf(kControlPlace).empty());
}

}  // namespace
