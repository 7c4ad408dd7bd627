// The image loop and the object divide: the tiled picture against its reference, and the parts
// drawn through the later filters and the object's output into a frame, as the walk runs them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effects/filters/FilterBase.h"
#include "effects/filters/LoopFilter.h"
#include "tests/effects/gpu/FilterTestSupport.h"
#include "tests/effects/gpu/ObjectDrawSupport.h"

namespace {

using FilterTest::Image;
using FilterTest::Pixel;

// A later filter that records the part it gets and hands the picture on.
class PartRecorder final : public Effect::VideoFilter<PartRecorder> {
 public:
  // Holds copies of the context's values, because the context arrives by reference and changes
  // from one part to the next; a stored reference would show the last state for every entry.
  struct Part {
    int32_t index, num;
    uint32_t width, height;
    float x, y;
  };
  PartRecorder() : VideoFilter(L"recorder") {}
  // Returning the same picture keeps the chain going, so the part still reaches the object's
  // output and the frame can be compared afterwards.
  std::shared_ptr<Media::ResourceBuffer> filterVideo(Effect::EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override {
    parts.push_back({context.index, context.num, picture->width, picture->height, context.view.x, context.view.y});
    return picture;
  }
  // Entries are only ever appended. A test that needs a count from zero gets it from a fresh
  // recorder, which chain() makes on each call.
  std::vector<Part> parts;
};

// Gives the tests an object whose effect list is the filter followed by a recorder, and two ways
// to draw: the filter itself, called directly by the test, and drawnWhole(), which makes the frame
// to compare with. What the filter sends on as parts shows up both in the recorder and in the
// frame.
class LoopFilterTest : public ObjectDraw::ObjectDrawFixture {
 protected:
  // An object of a 200 x 120 scene whose chain is the filter under test, then the recorder.
  template <typename T>
  std::shared_ptr<T> chain() {
    makeObject(std::make_shared<ObjectDraw::ProbeOutput>(), 200, 120);
    auto filter = std::make_shared<T>();
    filter->createResource();
    recorder = std::make_shared<PartRecorder>();
    // The order matters: the recorder sees only what the effect before it passes on, so it has to
    // come after the filter.
    object->effects.push_back(filter);
    object->effects.push_back(recorder);
    return filter;
  }
  // Makes a fresh context for each run, since a filter that splits the object changes index, num
  // and splitObject in the context it is given. The group list holds just the object under test.
  Render::RenderObject walkContext() {
    Render::RenderObject c = contextAt(0);
    c.groupList = std::make_shared<Render::RenderObject::GroupList>(Render::RenderObject::GroupList{object});
    return c;
  }
  std::shared_ptr<Media::ResourceBuffer> upload(const Image& image) {
    return GpuTest::makeImage(image.width, image.height, image.pixels);
  }
  Image download(Media::ResourceBuffer& image) {
    Image out;
    out.width = image.width;
    out.height = image.height;
    out.pixels = readPixels(image.texture.get());
    return out;
  }
  // The frame with the picture drawn whole by the object's output.
  std::vector<Pixel> drawnWhole(const std::shared_ptr<Media::ResourceBuffer>& picture) {
    // The frame is shared by all draws of a test, so it is emptied first. The picture goes
    // straight to the output and past the effect list, which leaves the recorder without entries.
    clearFrame({0, 0, 0, 0});
    Render::RenderObject c = contextAt(0);
    output(c, picture);
    return pixels();
  }
  // Frames compared with the tolerance of pictures sampled twice (the tiles are drawn through the
  // sampler, then the output samples them).
  void expectFrames(const std::vector<Pixel>& actual, const std::vector<Pixel>& expected, const Image& source,
                    const std::string& what) {
    // The pixel vectors carry no size of their own; both take the frame's, so they must have been
    // read from that same frame.
    Image a, e;
    a.width = e.width = frame->width;
    a.height = e.height = frame->height;
    a.pixels = actual;
    e.pixels = expected;
    FilterTest::Tolerance tolerance;
    tolerance.stores = 2;
    tolerance.sampled = true;
    // Measured on the source picture and not on the frame, because the allowance for sampling
    // depends on how much neighbouring source texels differ.
    tolerance.sourceDifference = FilterTest::neighbourDifference(source);
    FilterTest::expectImage(a, e, tolerance, what);
  }
  std::shared_ptr<PartRecorder> recorder;
};

TEST_F(LoopFilterTest, TheLoopTilesThePictureWithWrappedOffsets) {
  auto filter = chain<Effect::ImageLoop>();
  const Image in = FilterTest::distinctImage(16, 12);
  struct Case {
    const char* what;
    int32_t nx, ny;
    double ox, oy;
  };
  // The cases cover no tiling at all, whole-texel offsets with one negative, and half-texel
  // offsets where each result pixel mixes neighbouring texels.
  for (const Case& c :
       {Case{"1 x 1", 1, 1, 0, 0}, Case{"3 x 2 shifted", 3, 2, 5, -3}, Case{"2 x 3 by half texels", 2, 3, 2.5, 0.5}}) {
    filter->across.setValue(c.nx, 0);
    filter->down.setValue(c.ny, 0);
    filter->offsetX.setValue(c.ox, 0);
    filter->offsetY.setValue(c.oy, 0);
    Render::RenderObject context = walkContext();
    std::shared_ptr<Media::ResourceBuffer> picture = upload(in);
    std::shared_ptr<Media::ResourceBuffer> out = filter->filterVideo(context, picture);
    ASSERT_NE(out, nullptr);
    // Even 1 x 1 without offset, where the content stays the same, must not hand back the input.
    EXPECT_NE(out, picture) << c.what << ": a new image";
    // The result grows by the tile counts: 3 x 2 tiles of 16 x 12 make 48 x 24.
    Image reference(16 * static_cast<uint32_t>(c.nx), 12 * static_cast<uint32_t>(c.ny));
    for (int32_t y = 0; y < static_cast<int32_t>(reference.height); ++y) {
      for (int32_t x = 0; x < static_cast<int32_t>(reference.width); ++x) {
        // The offset counts source pixels and moves the sampling position. With offsetX 5, column
        // 0 samples at 5.5 / 16, the centre of texel 5, and column 11 samples at 16.5 / 16, which
        // wraps to texel 0. With offsetY -3, row 0 samples at -2.5 / 12, which wraps to row 9.
        reference(x, y) = FilterTest::sampleLinear(in, static_cast<float>(c.ox / 16 + (x + 0.5) / 16),
                                                   static_cast<float>(c.oy / 12 + (y + 0.5) / 12),
                                                   FilterTest::Address::Wrap, FilterTest::Address::Wrap);
      }
    }
    FilterTest::Tolerance tolerance;
    tolerance.sampled = true;
    tolerance.sourceDifference = FilterTest::neighbourDifference(in);
    FilterTest::expectImage(download(*out), reference, tolerance, c.what);
    EXPECT_TRUE(recorder->parts.empty()) << "the later filters run on the whole image, in the walk";
  }
}

TEST_F(LoopFilterTest, IndividualTilesAreDrawnAsPartsSymmetricAboutTheObject) {
  const Image in = FilterTest::distinctImage(32, 24);
  // An even and an odd count place the tiles differently: two columns lie at -16 and 16 around the
  // object, three at -32, 0 and 32.
  for (const int32_t nx : {2, 3}) {
    // A new chain in each round also brings a new recorder, so the part count below starts from
    // zero.
    auto filter = chain<Effect::ImageLoop>();
    filter->across.setValue(nx, 0);
    filter->down.setValue(2, 0);
    filter->offsetX.setValue(7, 0);
    // The tiled image drawn whole is what the parts draw together.
    Render::RenderObject plain = walkContext();
    // Has to run before individual is switched on, since from then on the filter returns null and
    // there is no whole picture to draw.
    std::shared_ptr<Media::ResourceBuffer> whole = filter->filterVideo(plain, upload(in));
    const std::vector<Pixel> expected = drawnWhole(whole);

    filter->individual.value = true;
    // Removes the whole drawing, so that the pixels compared at the end come from the parts alone.
    clearFrame({0, 0, 0, 0});
    Render::RenderObject context = walkContext();
    // Poses as the second of two parts made by an earlier split. With nx = 2 each of those becomes
    // 4 tiles, so num goes from 2 to 8, this part's tiles are numbered 4 to 7, and index ends at
    // 8.
    context.index = 1;
    context.num = 2;
    EXPECT_EQ(filter->filterVideo(context, upload(in)), nullptr) << "the parts are drawn already";
    EXPECT_TRUE(context.splitObject);
    EXPECT_EQ(context.num, 2 * nx * 2);
    EXPECT_EQ(context.index, nx * 2 + nx * 2) << "the part index moved on by every tile";
    ASSERT_EQ(recorder->parts.size(), static_cast<size_t>(nx * 2));
    for (size_t k = 0; k < recorder->parts.size(); ++k) {
      const PartRecorder::Part& p = recorder->parts[k];
      EXPECT_EQ(p.index, nx * 2 + static_cast<int32_t>(k));
      EXPECT_EQ(p.num, 2 * nx * 2);
      EXPECT_EQ(p.width, 32u);
      EXPECT_EQ(p.height, 24u);
      // Tiles are drawn row by row: with nx = 3, k = 4 is row 1, column 1, which lies at x = 0, y
      // = 12.
      const int32_t i = static_cast<int32_t>(k) / nx, j = static_cast<int32_t>(k) % nx;
      EXPECT_FLOAT_EQ(p.x, static_cast<float>((j - (nx - 1) / 2.0) * 32)) << k;
      EXPECT_FLOAT_EQ(p.y, static_cast<float>((i - 0.5) * 24)) << k;
    }
    expectFrames(pixels(), expected, in, std::to_string(nx) + " x 2 tiles as parts");
  }
}

TEST_F(LoopFilterTest, DivideCutsThePictureIntoPartsDrawnInPlace) {
  auto filter = chain<Effect::ObjectDivide>();
  const Image in = FilterTest::distinctImage(64, 48);
  // Drawn ahead of the division; the pieces must add up to this frame without gaps, overlaps or
  // shifts.
  const std::vector<Pixel> expected = drawnWhole(upload(in));
  filter->across.setValue(3, 0);
  filter->down.setValue(2, 0);
  clearFrame({0, 0, 0, 0});
  Render::RenderObject context = walkContext();
  EXPECT_EQ(filter->filterVideo(context, upload(in)), nullptr);
  EXPECT_TRUE(context.splitObject);
  EXPECT_EQ(context.num, 6);
  EXPECT_EQ(context.index, 6);
  ASSERT_EQ(recorder->parts.size(), 6u);
  // The cuts lie at c * 64 / 3 in whole numbers, that is 0, 21, 42 and 64, so the last column
  // takes the remaining pixel.
  const uint32_t widths[] = {21, 21, 22};
  for (size_t k = 0; k < 6; ++k) {
    // Pieces come row by row, so the column is k % 3 and both rows repeat the same widths.
    EXPECT_EQ(recorder->parts[k].width, widths[k % 3]) << k;
    EXPECT_EQ(recorder->parts[k].height, 24u) << k;
    EXPECT_EQ(recorder->parts[k].index, static_cast<int32_t>(k));
  }
  expectFrames(pixels(), expected, in, "3 x 2 pieces in place");
}

TEST_F(LoopFilterTest, DividePieceSizesAndEmptyPieces) {
  // widths and indices run in parallel, with one entry for each piece that is really drawn; there
  // may be fewer of them than nx.
  struct Case {
    const char* what;
    int32_t nx;
    std::vector<uint32_t> widths;
    std::vector<int32_t> indices;
  };
  const Case cases[] = {
      {"3 x 1 on 10 pixels", 3, {3, 3, 4}, {0, 1, 2}},
      // x0 = c * 10 / 20: every even piece is empty and skipped, but counted.
      {"20 x 1 on 10 pixels", 20, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 3, 5, 7, 9, 11, 13, 15, 17, 19}},
  };
  for (const Case& c : cases) {
    auto filter = chain<Effect::ObjectDivide>();
    filter->across.setValue(c.nx, 0);
    filter->down.setValue(1, 0);
    Render::RenderObject context = walkContext();
    EXPECT_EQ(filter->filterVideo(context, upload(FilterTest::distinctImage(10, 4))), nullptr);
    // The index ends at the full count even where only ten of twenty pieces were drawn, so the
    // numbering does not depend on the picture's size.
    EXPECT_EQ(context.index, c.nx) << c.what;
    // Stops the test on a wrong count, because the loop below indexes the recorded parts by the
    // expected number.
    ASSERT_EQ(recorder->parts.size(), c.widths.size()) << c.what;
    for (size_t k = 0; k < c.widths.size(); ++k) {
      EXPECT_EQ(recorder->parts[k].width, c.widths[k]) << c.what << " " << k;
      EXPECT_EQ(recorder->parts[k].index, c.indices[k]) << c.what << " " << k;
    }
  }
}

}  // namespace
