// 2D drawing into GPU images (a CPU double stands for the GPU image here): the drawing bracket,
// its upload, failures at its end, and figures drawn into new images.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/FileName.h"
#include "foundation/Text.h"
#include "graphics/FigureList.h"
#include "graphics/RenderTargetDirect3D.h"
#include "graphics/ResourceBrush.h"
#include "platform/system/Encoding.h"
#include "tests/graphics/DrawTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

namespace Draw = Platform::Draw;
using DrawTest::CpuImage;
using DrawTest::expectColor;

constexpr Draw::Color kRed{1, 0, 0, 1};
constexpr Draw::Color kClear{0, 0, 0, 0};

// Base of the tests that draw into images. The shapes live here so that the figure lists of the
// derived fixture, built after this part, can be given them.
class DrawDirect3DTest : public DrawTest::ServiceTest {
 protected:
  // An unchecked downcast that also dereferences the pointer: the image must exist, and it must be
  // a CpuImage, the double whose pixels and counters the tests read.
  static CpuImage& cpu(const std::unique_ptr<Media::D2DImageTarget>& image) { return static_cast<CpuImage&>(*image); }
  // The extent of the pixels with any coverage.
  static Draw::Rect coverage(const CpuImage& image) {
    // Starts inside out, so the first covered pixel sets all four edges. An image without coverage
    // returns this start value, with left greater than right. Right and bottom are exclusive, and
    // the threshold of 0.02 passes over alpha of up to 5 of 255, the faint rim of antialiasing.
    Draw::Rect r{1e9f, 1e9f, -1, -1};
    for (uint32_t y = 0; y < image.height_; ++y) {
      for (uint32_t x = 0; x < image.width_; ++x) {
        if (image.at(static_cast<int>(x), static_cast<int>(y)).a > 0.02f) {
          r = {std::min(r.left, float(x)), std::min(r.top, float(y)), std::max(r.right, float(x + 1)),
               std::max(r.bottom, float(y + 1))};
        }
      }
    }
    return r;
  }

  Resource::BuiltinShapes shapes;
};

TEST_F(DrawDirect3DTest, DrawingIsUploadedWhenTheScopeEnds) {
  CpuImage image(32, 16, 10);
  Media::RenderTargetDirect3D target(image);
  Draw::SolidColorBrush red(kRed);
  {
    // The scope opens the drawing on construction. Drawing calls change only the target's own
    // surface; the image gets the pixels in one upload when end() succeeds.
    Media::RenderTargetDirect3D::DrawScope scope(target);
    target.context().fillRectangle({4, 4, 12, 8}, red);
    EXPECT_EQ(image.uploads, 0);
    scope.end();
  }
  ASSERT_EQ(image.uploads, 1);
  expectColor(image.at(4, 4), kRed, 0, "drawn");
  expectColor(image.at(12, 4), kClear, 0, "outside");
}

TEST_F(DrawDirect3DTest, FailingEndIsRaisedAndUploadsNothing) {
  CpuImage image(8, 8, 10);
  Media::RenderTargetDirect3D target(image);
  Media::RenderTargetDirect3D::DrawScope scope(target);
  // The clip is left pushed on purpose: it makes the end of the drawing fail, which end() turns
  // into an exception carrying the text of the failed call.
  target.context().pushAxisAlignedClip({0, 0, 4, 4}, Draw::AntialiasMode::Aliased);
  try {
    scope.end();
    FAIL() << "the failed end passed";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("d2dContext->EndDraw() failed."), std::string::npos) << e.what();
  }
  EXPECT_EQ(image.uploads, 0);
}

TEST_F(DrawDirect3DTest, ScopeLeftByAnErrorUploadsNothing) {
  CpuImage image(8, 8, 10);
  Media::RenderTargetDirect3D target(image);
  try {
    // Leaves the scope by an exception without end() having run. Its destructor has to close the
    // drawing without uploading, or a half-drawn image would be shown.
    Media::RenderTargetDirect3D::DrawScope scope(target);
    throw std::runtime_error("drawing failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(image.uploads, 0);
  // The target can draw again.
  Media::RenderTargetDirect3D::DrawScope again(target);
  // Going from 0 to 1 uploads shows that the abandoned scope left no open drawing or stored
  // failure that would spoil the next end.
  again.end();
  EXPECT_EQ(image.uploads, 1);
}

TEST_F(DrawDirect3DTest, GeometryIsStrokedFirstThenFilled) {
  CpuImage image(32, 32, 10);
  Media::RenderTargetDirect3D target(image);
  auto square = shapes[Resource::BuiltinShapes::Square].createPathGeometry(0, 0, 10, 10);
  Draw::SolidColorBrush red(kRed), blue({0, 0, 1, 1});
  Media::RenderTargetDirect3D::DrawScope scope(target);
  // The square is placed at (10, 10), so its left edge is x = 10 and the outline of width 4 covers
  // x = 8 to 12. The fill comes second and hides the inner half, 10 to 12; in the other order
  // pixel 10 would be red.
  target.drawGeometry(*square, &blue, 10, 10, &red, 4, nullptr);
  scope.end();
  expectColor(image.at(9, 15), kRed, 0, "outer half of the outline");
  expectColor(image.at(10, 15), {0, 0, 1, 1}, 0, "inner half is covered by the fill");
  expectColor(image.at(15, 15), {0, 0, 1, 1}, 0, "fill");
}

TEST_F(DrawDirect3DTest, FigureListHoldsTheBuiltInsThenTheSvgFiles) {
  std::wstring folder = L"%Figure%";
  System::FileName::expandVariable(folder);
  const std::filesystem::path dir(folder);
  std::filesystem::create_directories(dir);
  // The names cover the choice of files and their order: created out of order, one with its ending
  // in capitals, one with the name of a built-in figure and one that is no SVG and must not be
  // listed.
  for (const char* name : {"b.svg", "円.svg", "a.SVG", "notes.txt"}) {
    std::ofstream(dir / name) << "<svg xmlns='http://www.w3.org/2000/svg'/>";
  }
  std::vector<std::pair<int32_t, std::wstring>> choices;
  Resource::FigureList list(shapes, [&](int32_t i, const std::wstring& n) { choices.emplace_back(i, n); });
  // The list has read the folder by now. The files go before the first assertion, because a
  // failing ASSERT leaves the test and would leave them behind for others that count the figures.
  for (const char* name : {"b.svg", "円.svg", "a.SVG", "notes.txt"}) std::filesystem::remove(dir / name);

  // Eight built-in figures and three SVG files.
  ASSERT_EQ(list.getCount(), 11);
  const wchar_t* builtIns[] = {L"背景", L"円", L"四角形", L"三角形", L"五角形", L"六角形", L"星型", L"ハート"};
  const int32_t kinds[] = {1, 3, 2, 0, 0, 0, 0, 0};
  for (int32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(list.getFigure(i)->name, builtIns[i]);
    EXPECT_EQ(list.getFigure(i)->kind, kinds[i]);
    EXPECT_NE(list.getFigure(i)->shape, nullptr);
  }
  EXPECT_EQ(list.getFigure(8)->name, L"a");
  EXPECT_EQ(list.getFigure(9)->name, L"b");
  EXPECT_EQ(list.getFigure(10)->name, L"円") << "an SVG named like a built-in is a second entry";
  // An SVG entry has no built-in shape, which is what tells the two sorts of entries apart.
  EXPECT_EQ(list.getFigure(10)->shape, nullptr);
  EXPECT_EQ(list.getFigure(11), nullptr);
  ASSERT_EQ(choices.size(), 11u);
  EXPECT_EQ(choices[10], std::make_pair(int32_t{10}, std::wstring(L"円")));
}

// A name keeps its bytes that are not UTF-8: such a file is listed, drawn from its own bytes and
// shown with U+FFFD, and two of them stay two. What cannot be opened is left out with one warning.
TEST_F(DrawDirect3DTest, FigureFilesAreListedByTheirOwnBytesAndThoseThatCannotBeOpenedAreLeftOut) {
  std::wstring folder = L"%Figure%";
  System::FileName::expandVariable(folder);
  const std::filesystem::path dir(folder);
  std::filesystem::create_directories(dir);
  const std::string whole =
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 8 8'><rect width='8' height='8'/></svg>";
  // Covers only the left half, so that the drawn images show which file was opened. With equal
  // contents, mixing up the two names that differ in a single byte would go unnoticed.
  const std::string leftHalf =
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 8 8'><rect width='4' height='8'/></svg>";
  std::ofstream(dir / "good.svg") << whole;
  std::ofstream(dir / "caf\xe9.svg") << whole;  // Latin-1 bytes, no UTF-8 name
  std::ofstream(dir / "caf\xe8.svg") << leftHalf;
  std::filesystem::create_directory(dir / "folder.svg");
  // The link's target does not exist, so the name matches but the file cannot be opened.
  std::filesystem::create_symlink(dir / "missing.svg", dir / "dangling.svg");
  TestSupport::LogCapture log;
  std::vector<std::wstring> choices;
  Resource::FigureList list(shapes, [&](int32_t, const std::wstring& n) { choices.push_back(n); });
  std::vector<std::unique_ptr<Media::D2DImageTarget>> drawn;
  // File entries start at index 8, after the built-ins. They are drawn here, while the files still
  // exist.
  for (int32_t i = 8; i < list.getCount(); ++i) {
    drawn.push_back(list.createFigureImage(i, {640, 360}, 16, 16, {1, 0, 0, 1}, 4000, false));
  }
  std::filesystem::remove_all(dir / "folder.svg");
  for (const char* name : {"good.svg", "caf\xe9.svg", "caf\xe8.svg", "dangling.svg"})
    std::filesystem::remove(dir / name);

  // Eight built-ins and three files: neither the folder nor the broken link has an entry.
  ASSERT_EQ(list.getCount(), 11);
  // Each byte that is not UTF-8 is kept as U+DC80 + byte.
  EXPECT_EQ(list.getFigure(8)->name, L"caf" + std::wstring(1, static_cast<wchar_t>(0xDCE8)));
  EXPECT_EQ(list.getFigure(9)->name, L"caf" + std::wstring(1, static_cast<wchar_t>(0xDCE9)));
  EXPECT_EQ(list.getFigure(10)->name, L"good");
  EXPECT_EQ(System::toNarrow(list.getFigure(9)->path), System::toNarrow(folder) + "/caf\xe9.svg") << "its own bytes";
  ASSERT_EQ(choices.size(), 11u);
  EXPECT_EQ(Platform::Encoding::wideToDisplayUtf8(choices[8]), "caf\uFFFD") << "the list shows U+FFFD";
  ASSERT_EQ(drawn.size(), 3u);
  for (const auto& image : drawn) ASSERT_TRUE(image);
  // The view box of 8 x 8 is scaled to 16 x 16, so the rectangle of width 4 ends at 8 and the one
  // of width 8 at 16.
  EXPECT_EQ(coverage(cpu(drawn[0])).right, 8) << "caf\\xe8.svg, the left half";
  EXPECT_EQ(coverage(cpu(drawn[1])).right, 16) << "caf\\xe9.svg, the whole square";
  EXPECT_EQ(coverage(cpu(drawn[2])).right, 16) << "good.svg";
  const std::vector<std::string> warnings = log.texts("WARN", "System::FileName::listMatchingFiles");
  ASSERT_EQ(warnings.size(), 1u);  // the link; a folder is no file and no surprise
  EXPECT_NE(warnings[0].find("dangling.svg"), std::string::npos) << warnings[0];
}

// Adds a list of the built-in figures, made without a callback for the choices, and a short way to
// draw one of them in opaque red.
class DrawFigureTest : public DrawDirect3DTest {
 protected:
  DrawFigureTest() : list(shapes, nullptr) {}
  // Width, height, line width and round corners are the test's to choose. The scene size is fixed
  // at 640 x 360 and decides only the size of the background figure.
  std::unique_ptr<Media::D2DImageTarget> figure(int32_t index, uint32_t w, uint32_t h, float lw, bool round) {
    return list.createFigureImage(index, {640, 360}, w, h, {1, 0, 0, 1}, lw, round);
  }
  // Positions in the list, which starts with the built-in figures in a fixed order.
  static constexpr int32_t kBackground = 0, kCircle = 1, kSquare = 2, kTriangle = 3, kHeart = 7;
  Resource::FigureList list;
};

TEST_F(DrawFigureTest, SquareWithTheLineAcrossHalfItsSideIsAClear) {
  for (bool round : {false, true}) {
    // The line of 10 is half the shorter side of 20, so the outlines from opposite sides meet and
    // the whole image has one colour. It is then cleared on the image directly, without a drawing
    // and an upload; a line of 4 leaves a hollow middle and has to be drawn.
    auto image = figure(kSquare, 40, 20, 10, round);
    ASSERT_TRUE(image);
    EXPECT_EQ(cpu(image).clears, 1);
    EXPECT_EQ(cpu(image).uploads, 0);
    EXPECT_EQ(cpu(image).clearColor, (System::ColorRGBA{1, 0, 0, 1}));
  }
  auto outlined = figure(kSquare, 40, 20, 4, false);
  EXPECT_EQ(cpu(outlined).uploads, 1);
  expectColor(cpu(outlined).at(1, 1), kRed, 0, "the outline");
  expectColor(cpu(outlined).at(20, 10), kClear, 0, "the inside");
}

TEST_F(DrawFigureTest, TriangleOutlineOrFillDependsOnTheLineWidth) {
  // lineScale 0.5: m = 50; 2 * 20 < 50 outlines, 2 * 25 fills.
  auto outline = figure(kTriangle, 100, 100, 20, false);
  const Draw::Rect box = coverage(cpu(outline));
  EXPECT_LE(box.top, 1.0f);
  EXPECT_GE(box.bottom, 74.0f);
  // With the geometry in the box from 20 to 80, the apex is at y = 20 and the base at 65. A line
  // of 20 reaches 10 to each side of the base, to 55 and 75, and at the 60 degree apex 20 along
  // the middle, to 0 and 40. The hollow thus runs from 40 to 55 on x = 50.
  expectColor(cpu(outline).at(50, 50), kClear, 0, "the hollow middle");
  expectColor(cpu(outline).at(50, 25), kRed, 0, "the band below the apex");
  auto filled = figure(kTriangle, 100, 100, 25, false);
  expectColor(cpu(filled).at(50, 55), kRed, 0, "filled");
}

TEST_F(DrawFigureTest, TriangleOutlineGeometrySitsInsideByTheInset) {
  const Resource::PathData& triangle = shapes[Resource::BuiltinShapes::Triangle];
  // inset = 20 / 0.5 = 40: the geometry box is (20, 20) sized 60 x 60.
  auto path = triangle.createPathGeometry(20, 20, 60, 60);
  const Draw::Rect b = path->getBounds();
  // An equilateral triangle in a circle is sin 60 degrees = 0.866 of the box wide and 0.75 of it
  // high. In a box of 60 the left edge is at 20 + 60 * 0.067 = 24.02 and the base at 65.
  EXPECT_NEAR(b.left, 20 + 60 * (1 - std::sin(std::numbers::pi / 3)) / 2, 1e-3);
  EXPECT_NEAR(b.top, 20, 1e-4);
  EXPECT_NEAR(b.bottom, 20 + 60 * 0.75, 1e-3);
}

TEST_F(DrawFigureTest, FilledCircleUsesTheHalfPixelBox) {
  // A line of 60 is more than half of the side of 100, so the circle is filled instead of
  // outlined.
  auto image = figure(kCircle, 100, 100, 60, false);
  const Draw::Rect box = coverage(cpu(image));
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 100);
  // The circle starts at x = 0.5, so column 0 is covered by half at most. It still counts as
  // covered, which is why the extent is the full 0 to 100.
  EXPECT_LT(cpu(image).at(0, 49).a, 0.6f) << "the box starts at 0.5";
  expectColor(cpu(image).at(50, 50), kRed, 0, "centre");
  expectColor(cpu(image).at(2, 2), kClear, 0, "corner");
}

TEST_F(DrawFigureTest, HeartFillsTheWholeRectangle) {
  // The heart's box (0.09..0.91) is mapped onto the rectangle; its curves touch the box within a
  // few pixels at this size.
  auto image = figure(kHeart, 80, 60, 1000, false);
  const Draw::Rect box = coverage(cpu(image));
  EXPECT_NEAR(box.left, 0, 1);
  EXPECT_NEAR(box.top, 0, 3);
  EXPECT_NEAR(box.right, 80, 1);
  EXPECT_NEAR(box.bottom, 60, 1);
  // The box is 0.82 wide in the shape's own units, so a size of 82 makes one unit 100 pixels and
  // the point at 0.9 lands at 81.
  const Draw::Rect b = shapes[Resource::BuiltinShapes::Heart].createPathGeometry(0, 0, 82, 82)->getBounds();
  EXPECT_NEAR(b.bottom, (0.9 - 0.09) * 100, 1e-3) << "the point of the heart";
}

TEST_F(DrawFigureTest, RoundCornersOutlineEvenForWideLines) {
  // m = 50 for the triangle: round corners outline with width min(40, 50) = 40 instead of filling.
  auto image = figure(kTriangle, 100, 100, 40, true);
  EXPECT_EQ(cpu(image).uploads, 1);
  const Draw::Rect box = coverage(cpu(image));
  EXPECT_GT(box.left, 0.0f) << "round joins stay inside";
  auto filled = figure(kTriangle, 100, 100, 40, false);
  // A line of 40 without round corners fills the triangle, since 2 * 40 is not below 50. The
  // rounded outline's apex is blunted, so the two must start at different heights.
  EXPECT_NE(coverage(cpu(filled)).top, box.top);
}

TEST_F(DrawFigureTest, OutOfRangeIndexOrEmptySizeGivesNoImage) {
  EXPECT_EQ(figure(-1, 10, 10, 1, false), nullptr);
  // The count is the first index past the end.
  EXPECT_EQ(figure(list.getCount(), 10, 10, 1, false), nullptr);
  EXPECT_EQ(figure(kSquare, 0, 10, 1, false), nullptr);
  EXPECT_EQ(figure(kSquare, 10, 0, 1, false), nullptr);
  EXPECT_EQ(list.createFigureMask(99, {10, 10}, 10, 10), nullptr);
  // Index and size are checked before an image is requested, so none was created and thrown away.
  EXPECT_EQ(images.created, 0);
}

TEST_F(DrawFigureTest, BackgroundTakesTheSceneSize) {
  auto image = figure(kBackground, 5, 5, 1, false);
  // The size asked for, 5 x 5, is ignored: the background always covers the scene.
  EXPECT_EQ(image->getWidth(), 640u);
  EXPECT_EQ(image->getHeight(), 360u);
}

TEST_F(DrawFigureTest, MaskIsFilledOpaqueBlackInTheMaskFormat) {
  // A mask is asked for without a colour or a line width. It is always filled, and its alpha is
  // what counts.
  auto mask = list.createFigureMask(kCircle, {640, 360}, 50, 50);
  EXPECT_EQ(cpu(mask).format, DrawTest::CpuImageFactory::kMaskFormat);
  expectColor(cpu(mask).at(25, 25), {0, 0, 0, 1}, 0, "filled");
  auto image = figure(kCircle, 50, 50, 1, false);
  EXPECT_EQ(cpu(image).format, DrawTest::CpuImageFactory::kPixelFormat);
}

}  // namespace

namespace {

// The alpha kept on the CPU is the mask's, texel for texel, for every kind of figure: the
// background (of the scene's size), a clear square, drawn shapes and an SVG file.
TEST_F(DrawFigureTest, FigureAlphaIsTheAlphaOfTheFigureMask) {
  std::wstring folder = L"%Figure%";
  System::FileName::expandVariable(folder);
  const std::filesystem::path dir(folder);
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "ring.svg";
  // Removes the file however the test is left, also by a failing ASSERT. It is declared before the
  // file is written.
  struct Removal {
    std::filesystem::path path;
    ~Removal() { std::filesystem::remove(path); }
  } removal{file};
  std::ofstream(file) << "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'>"
                         "<circle cx='5' cy='5' r='4' fill='none' stroke='red' stroke-width='2'/></svg>";
  // The fixture's own list was built before the file existed, so a second one is needed to include
  // it.
  const Resource::FigureList withFile(shapes, nullptr);
  ASSERT_EQ(withFile.getCount(), 9);
  for (int32_t index = 0; index < withFile.getCount(); ++index) {
    for (const uint32_t size : {11u, 41u}) {
      const std::string what = "figure " + std::to_string(index) + " size " + std::to_string(size);
      auto mask = withFile.createFigureMask(index, {64, 36}, size, size);
      ASSERT_NE(mask, nullptr) << what;
      const Resource::FigureList::MaskAlpha alpha = withFile.createFigureAlpha(index, {64, 36}, size, size);
      ASSERT_EQ(alpha.width, mask->getWidth()) << what;
      ASSERT_EQ(alpha.height, mask->getHeight()) << what;
      // Checked with ASSERT because the loops below index the alpha by this size.
      ASSERT_EQ(alpha.alpha.size(), size_t{alpha.width} * alpha.height) << what;
      const auto& drawn = cpu(mask);
      int32_t covered = 0;
      for (uint32_t y = 0; y < alpha.height; ++y) {
        for (uint32_t x = 0; x < alpha.width; ++x) {
          // An image that was only cleared has no pixels on the CPU; its alpha is that of the
          // clear colour, as a byte. For a drawn one it is the fourth byte of each texel, in rows
          // of the image's stride, while the figure's alpha is packed without gaps.
          const int32_t expected = drawn.pixels.empty()
                                       ? static_cast<int32_t>(std::lround(drawn.clearColor.a * 255))
                                       : drawn.pixels[static_cast<size_t>(y) * drawn.stride + size_t{x} * 4 + 3];
          const int32_t got = alpha.alpha[size_t{y} * alpha.width + x];
          if (got != expected) ADD_FAILURE() << what << " at " << x << ", " << y << ": " << got << " not " << expected;
          covered += got > 0;
        }
      }
      // Two empty results would agree everywhere, so each figure must also cover something.
      EXPECT_GT(covered, 0) << what;
    }
  }
  // An unknown index or an empty size gives an empty result instead of an error.
  EXPECT_TRUE(withFile.createFigureAlpha(99, {64, 36}, 11, 11).alpha.empty());
  EXPECT_TRUE(withFile.createFigureAlpha(kCircle, {64, 36}, 0, 11).alpha.empty());
}

}  // namespace
