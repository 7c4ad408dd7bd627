/*
 * Runs the mask, fade and wipe filters on small pictures and compares the results with pictures or
 * factors worked out on the CPU. The mask filter gets its mask through the installed
 * ReferenceImageSource, so the fixture installs a source that returns plain white squares, and one
 * test swaps in the program's own. The fade changes only the alpha in the context, while the wipe
 * builds its picture from the entries of its transition list. Both depend on the time that at()
 * sets. The services are started in SetUp in a fixed order and taken down in reverse, with the
 * source removed first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>

#include "effect/BuiltinEffectTable.h"
#include "effect/EffectService.h"
#include "effect/ReferenceImageSource.h"
#include "effects/filters/BokashiFilter.h"
#include "effects/filters/ClipFilter.h"
#include "effects/filters/MaskFilter.h"
#include "foundation/FileName.h"
#include "graphics/Direct2DService.h"
#include "graphics/GraphicsResourceRegistry.h"
#include "project/Scene.h"
#include "render/ReferenceImages.h"
#include "tests/effects/gpu/FilterTestSupport.h"

namespace {

using FilterTest::Image;
using FilterTest::Pixel;

// Figure masks come back as opaque white pictures of the asked size (a square); a mask file named
// "missing.png" does not load.
class SquareMasks final : public Effect::ReferenceImageSource {
 public:
  // The figure is not looked at: any item but the missing file gives white in the asked size. The
  // shape in a result therefore comes from the extent that the filter chooses.
  std::shared_ptr<Media::ResourceBuffer> getMaskImage(const Effect::EffectItemMaskSelect& item,
                                                      const Effect::EffectContext&, int32_t width,
                                                      int32_t height) override {
    if (item.path == L"missing.png") return nullptr;
    return GpuTest::makeSolidImage(static_cast<uint32_t>(width), static_cast<uint32_t>(height), {1, 1, 1, 1});
  }
  // Keeps the item's address, not a copy, so a test can check that the filter passed its own mask
  // item. The pointer is good only while that filter lives.
  void requestMaskImage(const Effect::EffectItemMaskSelect& item, const Effect::EffectContext&) override {
    requested.push_back(&item);
  }
  std::shared_ptr<Media::ResourceBuffer> getMediaImage(const Effect::EffectItemMediaFile&, const Effect::EffectContext&,
                                                       bool) override {
    return nullptr;
  }
  void requestMediaImage(const Effect::EffectItemMediaFile&, const Effect::EffectContext&, bool) override {}
  std::vector<const Effect::EffectItemMaskSelect*> requested;
};

// The picture times the mask's brightness over an extent of mw x mh turned by degrees around the
// picture's centre moved by (mx, my), or times one minus it.
Image maskReference(const Image& picture, const Image& mask, double mw, double mh, double degrees, double mx, double my,
                    bool inverted) {
  const double rot = degrees * std::numbers::pi / 180;
  const float s = static_cast<float>(std::sin(rot)), c = static_cast<float>(std::cos(rot));
  Image out = picture;
  for (int32_t y = 0; y < static_cast<int32_t>(picture.height); ++y) {
    for (int32_t x = 0; x < static_cast<int32_t>(picture.width); ++x) {
      // Position of the pixel's centre relative to the mask's centre, which is the picture's
      // centre moved by (mx, my).
      const float px = static_cast<float>(x + 0.5 - picture.width / 2.0 - mx);
      const float py = static_cast<float>(y + 0.5 - picture.height / 2.0 - my);
      // Turns the position back by the angle, into the mask's own axes. At 90 degrees the point
      // (10, 0) becomes (0, -10).
      const float qx = c * px + s * py, qy = -s * px + c * py;
      // Scales the extent to 0 .. 1 across the mask: with mw = 20, qx = -10 gives 0 and qx = 10
      // gives 1, whatever the mask's own pixel size is.
      const Pixel m = mask.sample(static_cast<float>(qx / mw + 0.5), static_cast<float>(qy / mh + 0.5));
      // Only the colour channels count, so white gives 1 and black or empty gives 0; the mask's
      // alpha is not read.
      const float a = 0.299f * m[0] + 0.587f * m[1] + 0.114f * m[2];
      // All four channels are scaled, alpha included, so the picture fades out instead of turning
      // black.
      for (float& v : out(x, y)) v *= inverted ? 1 - a : a;
    }
  }
  return out;
}

// Owns the services and the mask source that the filters use. The order in SetUp and TearDown is
// part of its contract, because the services are released by hand and not left to the destructors.
class MaskFilterTest : public FilterTest::FilterFixture {
 protected:
  void SetUp() override {
    // The 2D service before the device, which gives it the GPU image factory the figures draw with.
    direct2D = std::make_unique<System::Singleton<Media::Direct2DService>>();
    FilterFixture::SetUp();
    // One transition image after the seven built-ins, in the process's own data folder; nothing
    // gives its picture.
    std::wstring folder = L"%Transition%";
    // Replaces the variable in the string itself, so the lines below use the expanded path.
    System::FileName::expandVariable(folder);
    // An output file stream does not create folders, so without this the file below would not be
    // written.
    std::filesystem::create_directories(folder);
    // A single letter is no picture: the entry appears in the transition list by its file name but
    // fails when its image is wanted.
    std::ofstream(std::filesystem::path(folder) / "unreadable.png") << "x";
    registry = std::make_unique<System::Singleton<Media::GraphicsResourceRegistry>>();
    // The table has to be filled before the effect service is built from it a few lines below.
    table.provide<Effect::BokashiFilter>(L"ぼかし");
    table.provide<Effect::LineClipFilter>(L"斜めクリッピング");
    table.provide<Effect::AngleClipFilter>(L"扇クリッピング");
    effects = std::make_unique<System::Singleton<Effect::EffectService>>(table);
    Effect::ReferenceImageSource::install(&masks);
  }
  void TearDown() override {
    // The installed pointer refers to a member of this fixture, so it is taken out before anything
    // else goes away.
    Effect::ReferenceImageSource::install(nullptr);
    effects.reset();
    registry.reset();
    FilterFixture::TearDown();
    // Released after the device, the mirror image of SetUp, where it was created first.
    direct2D.reset();
  }
  // The context at the frame of the object (0 .. 99 at 30 fps).
  void at(double time) {
    context.time = time;
    // The conversion cuts off the fraction: at(3.75) gives frame 3, while time keeps 3.75.
    context.frame = static_cast<int32_t>(time);
  }

  SquareMasks masks;
  std::unique_ptr<System::Singleton<Media::Direct2DService>> direct2D;
  std::unique_ptr<System::Singleton<Media::GraphicsResourceRegistry>> registry;
  Effect::BuiltinEffectTable table;
  std::unique_ptr<System::Singleton<Effect::EffectService>> effects;
};

TEST_F(MaskFilterTest, AMaskWithoutAreaClearsThePictureUnlessInverted) {
  auto filter = makeFilter<Effect::MaskFilter>();
  const Image picture = FilterTest::distinctImage();
  struct Case {
    double size, aspect;
    bool fit;
  };
  // Each case loses its area in another way: a size of 0, a size under one pixel, no width at
  // aspect 100, no height at aspect -100. The last takes its extent from the picture, so there the
  // aspect and not the size of 0 empties it.
  for (const Case& k :
       {Case{0, 0, false}, Case{0.4, 0, false}, Case{100, 100, false}, Case{100, -100, false}, Case{0, 100, true}}) {
    filter->size.setValue(k.size, 0);
    filter->aspect.setValue(k.aspect, 0);
    filter->fitPicture.value = k.fit;
    const std::string what = "size " + std::to_string(k.size) + " aspect " + std::to_string(k.aspect);
    filter->invert.value = false;
    // The tolerance is zero in both directions: cleared means exactly empty, and inverted means
    // exactly the input.
    FilterTest::expectImage(run(*filter, picture), Image(64, 48), {0}, what);
    filter->invert.value = true;
    FilterTest::expectImage(run(*filter, picture), picture, {0}, what + " inverted");
  }
}

TEST_F(MaskFilterTest, TheMaskIsPlacedTurnedScaledAndBlurredOverThePicture) {
  auto filter = makeFilter<Effect::MaskFilter>();
  const Image picture = FilterTest::distinctImage();
  struct Case {
    double size, aspect, rotation, x, y, blur;
    bool fit, inverted;
    // Written out by hand instead of computed, so the aspect rule is tested too: a positive aspect
    // narrows the width (20 at 50 gives 10), a negative one the height, and fitting takes the
    // picture's 64 x 48 whatever the size.
    double mw, mh;  // the mask's extent
  };
  // The same white square that the fixture's source returns for a size of 20.
  const Image white20(20, 20, {1, 1, 1, 1});
  for (const Case& k :
       {Case{20, 0, 0, 0, 0, 0, false, false, 20, 20}, Case{20, 50, 0, 5, -3, 0, false, false, 10, 20},
        Case{20, -50, 30, -6, 4, 0, false, true, 20, 10}, Case{20, 0, 0, 0, 0, 0, true, false, 64, 48}}) {
    filter->size.setValue(k.size, 0);
    filter->aspect.setValue(k.aspect, 0);
    filter->rotation.setValue(k.rotation, 0);
    filter->x.setValue(k.x, 0);
    filter->y.setValue(k.y, 0);
    filter->fitPicture.value = k.fit;
    filter->invert.value = k.inverted;
    const std::string what = "aspect " + std::to_string(k.aspect) + " rotation " + std::to_string(k.rotation);
    FilterTest::expectImage(run(*filter, picture),
                            maskReference(picture, white20, k.mw, k.mh, k.rotation, k.x, k.y, k.inverted),
                            {2, true, 1.0f}, what);
  }
  // A blurred mask keeps the scale of the sharp one and grows by the blur: 20 px of figure over
  // 20 px of extent, 8 px of blur on every side.
  filter->aspect.setValue(0, 0);
  // The filter keeps its settings from the loop, whose last case had fitPicture on, so they are
  // set back before the blur is tried alone.
  filter->rotation.setValue(0, 0);
  filter->x.setValue(0, 0);
  filter->y.setValue(0, 0);
  filter->fitPicture.value = false;
  filter->invert.value = false;
  filter->blur.setValue(8, 0);
  const Image blurred = FilterTest::blurReference(white20, 8, 0, 0);
  // 20 px plus 8 px on both sides gives 36, at the unchanged scale of one mask pixel to one
  // picture pixel.
  FilterTest::expectImage(run(*filter, picture), maskReference(picture, blurred, 36, 36, 0, 0, 0, false),
                          {4, true, 1.0f}, "blurred");
}

TEST_F(MaskFilterTest, AWhiteSquareOfHalfTheSizeKeepsThatSquare) {
  auto filter = makeFilter<Effect::MaskFilter>();
  filter->size.setValue(50, 0);
  filter->mask.figure = 2;  // "四角形"
  const Image result = run(*filter, Image(100, 100, {1, 1, 1, 1}));
  int32_t kept = 0;
  for (int32_t y = 0; y < 100; ++y) {
    for (int32_t x = 0; x < 100; ++x) {
      // A 50 px square centred in 100 px runs from 25 up to, but not including, 75.
      const bool inside = x >= 25 && x < 75 && y >= 25 && y < 75;
      const float a = result(x, y)[3];
      if (inside && (x == 25 || x == 74 || y == 25 || y == 74)) continue;  // half-covered edge texels
      EXPECT_NEAR(a, inside ? 1.0f : 0.0f, 1e-5) << x << ", " << y;
      kept += a > 0.5f;
    }
  }
  // The skipped rim takes one texel from each side, which leaves 48 of the 50 rows and columns.
  EXPECT_EQ(kept, 48 * 48);
}

// The program's own figure masks: "背景" fills the frame, so its mask is the scene's size whatever
// is asked, and the mask's longer side is the one that takes "サイズ": a 64 x 32 scene's mask of
// size 20 covers 20 x 10 (times "縦横比"), turned and moved as any other.
TEST_F(MaskFilterTest, AFrameFillingFigureMaskIsScaledByItsLongerSide) {
  Render::ReferenceImages figures;
  // Takes the place of the fixture's source for this test. The object is local, so the installed
  // pointer must be changed again before the test returns.
  Effect::ReferenceImageSource::install(&figures);
  auto filter = makeFilter<Effect::MaskFilter>();
  const Image picture = FilterTest::distinctImage();
  struct Case {
    int32_t sceneWidth, sceneHeight;
    double aspect, rotation;
    double mw, mh;  // the mask's extent
  };
  filter->mask.figure = 0;  // "背景"
  filter->size.setValue(20, 0);
  // The longer side becomes 20 and the other follows: 64 x 32 gives 32 * 20 / 64 = 10. An aspect
  // of -50 then halves that height to 5.
  for (const Case& k : {Case{64, 32, 0, 0, 20, 10}, Case{32, 64, 0, 0, 10, 20}, Case{64, 32, -50, 30, 20, 5}}) {
    const std::string what = "scene " + std::to_string(k.sceneWidth) + " x " + std::to_string(k.sceneHeight) +
                             ", aspect " + std::to_string(k.aspect);
    // Set before every run, since the size of this figure's mask follows the scene and not the
    // filter.
    scene->width = k.sceneWidth;
    scene->height = k.sceneHeight;
    filter->aspect.setValue(k.aspect, 0);
    filter->rotation.setValue(k.rotation, 0);
    const Image mask(static_cast<uint32_t>(k.sceneWidth), static_cast<uint32_t>(k.sceneHeight), {1, 1, 1, 1});
    FilterTest::expectImage(run(*filter, picture), maskReference(picture, mask, k.mw, k.mh, k.rotation, 0, 0, false),
                            {2, true, 1.0f}, what);
  }
  // Puts the fixture's source back before figures is destroyed at the end of the test.
  Effect::ReferenceImageSource::install(&masks);
}

TEST_F(MaskFilterTest, AMaskThatDoesNotLoadLeavesThePictureAndTheItemIsPrefetched) {
  auto filter = makeFilter<Effect::MaskFilter>();
  filter->mask.path = L"missing.png";
  filter->mask.figure = -1;
  const std::shared_ptr<Media::ResourceBuffer> picture = upload(FilterTest::distinctImage());
  // Compares pointers: the very input comes back, not an equal copy. The next check makes sure
  // that its content was not written to either.
  EXPECT_EQ(run(*filter, picture).get(), picture.get());
  FilterTest::expectImage(download(*picture), FilterTest::distinctImage(), {0}, "unchanged");
  filter->preInputVideo(context);
  // Exactly one request, although the filter has already run above: only preInputVideo asks ahead.
  ASSERT_EQ(masks.requested.size(), 1u);
  EXPECT_EQ(masks.requested[0], &filter->mask);
}

TEST_F(MaskFilterTest, AMaskSceneIsTheReferenceAndItsTimeMapsIntoTheObject) {
  auto filter = makeFilter<Effect::MaskFilter>();
  Edit::Scene other(3, 1);
  // Frames 0 to 59 at 60 fps, so the scene lasts one second against the object's four.
  other.lastFrame = 59;
  other.videoRate = 60;
  EXPECT_EQ(filter->getReferenceScene(), -1);
  EXPECT_FALSE(filter->isReferenceScene(other));
  filter->mask.scene = 3;
  EXPECT_EQ(filter->getReferenceScene(), 3);
  EXPECT_TRUE(filter->isReferenceScene(other));
  // Goes in as the object's length and comes out as the mapped time, so it has to be set again
  // before the second call.
  double time = 4.0;  // the object's length in seconds
  EXPECT_TRUE(filter->getReferenceSceneTime(other, 30, time));
  EXPECT_DOUBLE_EQ(time, 0.5) << "frame 30 of 60 at 60 fps";
  filter->fitScene.value = true;
  time = 4.0;
  EXPECT_TRUE(filter->getReferenceSceneTime(other, 30, time));
  // Frame 30 is 30 / 60 of the scene, and that share of 4 seconds is 2.
  EXPECT_DOUBLE_EQ(time, 2.0) << "half way through the scene, half way through the object";
}

TEST_F(MaskFilterTest, TheFadeFactorRisesAfterTheStartFallsBeforeTheEndAndTheSmallerWins) {
  auto filter = makeFilter<Effect::FadeFilter>();
  struct Case {
    double in, out, time;
    int32_t partFrame;
    float alpha;
  };
  // 30 fps, the object from frame 0 to 99.
  const Case cases[] = {
      {0, 0, 0, 0, 1},           {0.5, 0.5, 0, 0, 0},   {0.5, 0.5, 7.5, 0, 0.5f}, {0.5, 0.5, 50, 0, 1},
      {0.5, 0.5, 96, 0, 0.2f},   {4, 0.5, 96, 0, 0.2f}, {4, 1, 60, 0, 0.5f},      {0.5, 0.5, 6, 6, 0},
      {0.5, 0.5, 13.5, 6, 0.5f}, {0.5, 0.5, 99, 0, 0},
  };
  // 0.5 s is 15 frames, so time 7.5 gives 0.5, and time 96 gives (99 - 96) / 15 = 0.2. With a 4 s
  // fade-in, frame 96 has risen to 0.8, but the fade-out's 0.2 is smaller and wins. The start is
  // counted from partFrame: 13.5 - 6 = 7.5 gives 0.5 again.
  for (const Case& k : cases) {
    filter->fadeIn.setValue(k.in, 0);
    filter->fadeOut.setValue(k.out, 0);
    at(k.time);
    context.partFrame = k.partFrame;
    // Reset for each case because the filter multiplies it in place. A start other than 1 shows
    // that the factor is multiplied in and does not replace the old alpha.
    context.view.alpha = 0.8f;
    const std::shared_ptr<Media::ResourceBuffer> picture = upload(Image(4, 4, {1, 1, 1, 1}));
    EXPECT_EQ(run(*filter, picture).get(), picture.get());
    EXPECT_NEAR(context.view.alpha, 0.8f * k.alpha, 1e-6) << "in " << k.in << " out " << k.out << " at " << k.time;
  }
}

TEST_F(MaskFilterTest, TheWipeShowsTheMaskOfItsProgressAndLeavesTheMiddleAlone) {
  auto filter = makeFilter<Effect::WipeFilter>();
  ASSERT_NE(filter->transitionList, nullptr);
  filter->blur.setValue(0, 0);
  filter->kind.value = 4;  // "ワイプ(縦)": the top part of the progress
  const Image picture = FilterTest::distinctImage();
  // Keeps the first rows and clears the rest, or with inverted clears the first rows and keeps the
  // rest: topRows(36, true) leaves only rows 36 to 47.
  const auto topRows = [&](int32_t rows, bool inverted) {
    Image out = picture;
    for (int32_t y = 0; y < 48; ++y) {
      if ((y < rows) == inverted) {
        for (int32_t x = 0; x < 64; ++x) out(x, y) = {0, 0, 0, 0};
      }
    }
    return out;
  };
  // In the middle of the object nothing is built: the very picture comes back.
  at(50);
  const std::shared_ptr<Media::ResourceBuffer> input = upload(picture);
  EXPECT_EQ(run(*filter, input).get(), input.get());
  FilterTest::expectImage(download(*input), picture, {0}, "middle");
  // A quarter into the fade-in (0.5 s = 15 frames), and the same hidden when inverted.
  at(3.75);
  FilterTest::expectImage(run(*filter, picture), topRows(12, false), {1}, "in at 0.25");
  filter->invertIn.value = true;
  FilterTest::expectImage(run(*filter, picture), topRows(36, true), {1}, "inverted in at 0.25");
  // Going out, "反転(イン)" no longer counts.
  at(99 - 11.25);
  FilterTest::expectImage(run(*filter, picture), topRows(36, false), {1}, "out at 0.75");
  filter->invertOut.value = true;
  FilterTest::expectImage(run(*filter, picture), topRows(12, true), {1}, "inverted out at 0.75");
}

TEST_F(MaskFilterTest, AWipeIndexPastTheListOrAnUnreadableTransitionImageLeavesThePicture) {
  auto filter = makeFilter<Effect::WipeFilter>();
  // Seven built-in entries and the file from SetUp, so 7 is the last valid index and 8 the first
  // one past the list.
  ASSERT_EQ(filter->transitionList->getCount(), 8);
  // Inside the fade-in, where the wipe has work to do; in the middle of the object the picture
  // would come back for another reason and the test would prove nothing.
  at(3);
  // Index 7 exists but its image cannot be read, while 8 and 100 have no entry; both ways must end
  // with the untouched input.
  for (const int32_t index : {7, 8, 100}) {
    filter->kind.value = index;
    const std::shared_ptr<Media::ResourceBuffer> picture = upload(FilterTest::distinctImage());
    EXPECT_EQ(run(*filter, picture).get(), picture.get()) << index;
    FilterTest::expectImage(download(*picture), FilterTest::distinctImage(), {0},
                            "unchanged, index " + std::to_string(index));
  }
}

}  // namespace
