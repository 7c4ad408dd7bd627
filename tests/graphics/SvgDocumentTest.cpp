// SVG figures: loading, the monochrome test, recolouring and rendering at a size into a GPU image
// (a CPU double here), checked by colour and extent.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "graphics/SvgDocument.h"
#include "tests/graphics/DrawTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

namespace Draw = Platform::Draw;
using DrawTest::CpuImage;
using DrawTest::expectColor;

// The root tag is left open, so that each test can add its own attributes before closing it.
constexpr const char* kHead = "<svg xmlns='http://www.w3.org/2000/svg' ";

class SvgDocumentTest : public DrawTest::ServiceTest {
 protected:
  SvgDocumentTest() : folder(TestSupport::makeScratchFolder("svg")) {}

  // Binary mode writes the bytes just as given. The stream is a temporary that closes at the end
  // of its statement, so the file is complete before the path is returned.
  std::wstring write(const std::string& name, const std::string& text) {
    std::ofstream(folder / name, std::ios::binary) << text;
    return (folder / name).wstring();
  }
  // The static setSize takes a path and not a loaded document, so every call reads the file again.
  std::unique_ptr<Media::D2DImageTarget> render(const std::wstring& path, uint32_t w, uint32_t h,
                                                const System::ColorRGBA& colour) {
    return Media::SvgDocument::setSize(path, w, h, colour, 0);
  }
  // The cast is unchecked and relies on the test services making CpuImage objects. It also
  // dereferences the pointer, so the image must not be null.
  static const CpuImage& cpu(const std::unique_ptr<Media::D2DImageTarget>& image) {
    return static_cast<const CpuImage&>(*image);
  }

  std::filesystem::path folder;
};

TEST_F(SvgDocumentTest, FigureWithoutFillIsDrawnInTheRequestedColourAtEachSize) {
  const std::wstring path =
      write("plain.svg", std::string(kHead) + "viewBox='0 0 10 10'><rect x='0' y='0' width='10' height='5'/></svg>");
  // The rectangle covers the upper 5 of 10 units: rows 0 to 9 at size 20 and rows 0 to 19 at size
  // 40. Its edge falls between two pixel rows, so the colours can be compared with no tolerance.
  for (uint32_t size : {20u, 40u}) {
    auto image = render(path, size, size, {0, 1, 0, 1});
    ASSERT_TRUE(image) << size;
    EXPECT_EQ(cpu(image).clearColor, (System::ColorRGBA{0, 0, 0, 0}));
    const int half = static_cast<int>(size / 2);
    expectColor(cpu(image).at(1, 1), {0, 1, 0, 1}, 0, "top half");
    expectColor(cpu(image).at(static_cast<int>(size) - 1, half - 1), {0, 1, 0, 1}, 0, "last row of the rectangle");
    expectColor(cpu(image).at(1, half), {0, 0, 0, 0}, 0, "first row below it");
  }
}

TEST_F(SvgDocumentTest, TwoFillColoursKeepTheirOwnColours) {
  const std::wstring path = write("two.svg", std::string(kHead) +
                                                 "viewBox='0 0 2 1'><rect width='1' height='1' fill='red'/>"
                                                 "<rect x='1' width='1' height='1' fill='#0000ff'/></svg>");
  Media::SvgDocument svg(path);
  // Red and blue are two colours, so the figure is not recoloured and the green passed to render
  // must not appear.
  EXPECT_FALSE(svg.monochrome);
  // The view box of 2 by 1 is enlarged ten times, which puts red in columns 0 to 9 and blue in
  // columns 10 to 19.
  auto image = render(path, 20, 10, {0, 1, 0, 1});
  expectColor(cpu(image).at(2, 5), {1, 0, 0, 1}, 0, "red half");
  expectColor(cpu(image).at(17, 5), {0, 0, 1, 1}, 0, "blue half");
}

TEST_F(SvgDocumentTest, FillsDifferingOnlyInAlphaAreOneColourAndKeepTheirAlpha) {
  const std::wstring path = write("alpha.svg", std::string(kHead) +
                                                   "viewBox='0 0 2 1'><g style='fill: rgba(255,0,0,0.5)'>"
                                                   "<rect width='1' height='1'/></g>"
                                                   "<rect x='1' width='1' height='1' fill='#ff0000'/></svg>");
  Media::SvgDocument svg(path);
  EXPECT_TRUE(svg.monochrome);
  auto image = render(path, 20, 10, {0, 0, 1, 1});
  // The expected pixel is premultiplied: blue 1 times alpha 0.5 gives 0.5 in both. Half lies
  // between two steps of an 8-bit channel (127.5), hence a tolerance of one and a half steps.
  expectColor(cpu(image).at(2, 5), {0, 0, 0.5f, 0.5f}, 1.5f / 255, "recoloured, half alpha kept");
  expectColor(cpu(image).at(17, 5), {0, 0, 1, 1}, 0, "recoloured, opaque");
}

TEST_F(SvgDocumentTest, MonochromeTestLooksAtFillOnly) {
  // The red stroke differs from the fill, and the circle is filled from a reference and not with a
  // colour. Neither may count as a second colour.
  const std::wstring path = write("stroke.svg", std::string(kHead) +
                                                    "viewBox='0 0 10 10'><rect width='10' height='10' fill='#102030' "
                                                    "stroke='#ff0000'/><circle r='2' fill='url(#g)'/></svg>");
  Media::SvgDocument svg(path);
  EXPECT_TRUE(svg.monochrome);
  System::ColorRGBA colour{0, 0, 0, 0};
  // The colour found is handed back through the second argument, here the fill #102030, with 0x10
  // / 255 as its red.
  EXPECT_TRUE(Media::SvgDocument::checkMonochrome(svg.document->getRoot(), colour));
  EXPECT_NEAR(colour.r, 0x10 / 255.0f, 1e-6);
  EXPECT_NEAR(colour.b, 0x30 / 255.0f, 1e-6);
}

TEST_F(SvgDocumentTest, RootSizeIsReplacedByTheRequestedSize) {
  // Width and height on the root stretch the drawing (no aspect kept here) to the requested size;
  // without them the view box is fitted into the viewport of that size.
  const std::wstring sized = write("sized.svg", std::string(kHead) +
                                                    "width='10' height='10' viewBox='0 0 10 10' "
                                                    "preserveAspectRatio='none'><rect width='5' height='10'/></svg>");
  const std::wstring unsized =
      write("unsized.svg", std::string(kHead) + "viewBox='0 0 10 10'><rect width='5' height='10'/></svg>");
  EXPECT_TRUE(Media::SvgDocument(sized).hasSize);
  EXPECT_FALSE(Media::SvgDocument(unsized).hasSize);
  // From 10 by 10 to 40 by 20, x grows four times and y twice. The 5 units of the rectangle become
  // columns 0 to 19, so column 20 is the first empty one.
  auto wide = render(sized, 40, 20, {1, 0, 0, 1});
  expectColor(cpu(wide).at(19, 19), {1, 0, 0, 1}, 0, "left half, stretched");
  expectColor(cpu(wide).at(20, 19), {0, 0, 0, 0}, 0, "right half");
  // Scaled three times, the 5 units become 15 columns, 0 to 14, over all 30 rows.
  auto square = render(unsized, 30, 30, {1, 0, 0, 1});
  expectColor(cpu(square).at(14, 29), {1, 0, 0, 1}, 0, "view box fitted");
  expectColor(cpu(square).at(15, 29), {0, 0, 0, 0}, 0, "beyond the rectangle");
}

TEST_F(SvgDocumentTest, MissingOrMalformedFilesGiveNoImage) {
  // Three ways to fail: XML that breaks off inside a tag, well-formed XML whose root is not svg,
  // and no file at all.
  const std::wstring broken = write("broken.svg", std::string(kHead) + "><rect");
  const std::wstring html = write("page.svg", "<html><body/></html>");
  const std::wstring missing = (folder / "missing.svg").wstring();
  for (const std::wstring& path : {broken, html, missing}) {
    // These two calls report failure by their results, false and null, while the constructor
    // further down throws for the same missing file.
    EXPECT_FALSE(Media::SvgDocument::canLoadFile(path));
    EXPECT_EQ(render(path, 10, 10, {1, 0, 0, 1}), nullptr);
  }
  // The braces are needed: with round brackets this statement would declare a variable named
  // missing in place of constructing a document from the path.
  EXPECT_THROW(Media::SvgDocument{missing}, std::runtime_error);
  EXPECT_TRUE(Media::SvgDocument::canLoadFile(write("ok.svg", std::string(kHead) + "/>")));
}

TEST_F(SvgDocumentTest, SvgFilesAreRecognisedByTheirExtension) {
  // Letter case does not matter, but the extension must be whole and belong to the last part of
  // the path: "svg" has no dot, and in "x.svg/y.png" the dot and svg are part of the folder name.
  const std::pair<const wchar_t*, bool> cases[] = {{L"a.svg", true},   {L"FIG.SVG", true}, {L"dir/b.Svg", true},
                                                   {L"a.svgz", false}, {L"svg", false},    {L"x.svg/y.png", false},
                                                   {L"a.png", false}};
  for (auto [path, svg] : cases) EXPECT_EQ(Media::SvgDocument::isSvgFile(path), svg) << path;
}

TEST_F(SvgDocumentTest, LoadsAndRendersOnSeparateThreadsDoNotInterfere) {
  const std::wstring path =
      write("busy.svg", std::string(kHead) + "viewBox='0 0 10 10'><rect width='10' height='5'/></svg>");
  // Both threads add to this count, so it is atomic. The checks write no test messages from the
  // second thread, and the sum is tested once at the end.
  std::atomic<int> wrong{0};
  std::thread renderer([&] {
    for (int i = 0; i < 20; ++i) {
      auto image = render(path, 16, 16, {0, 0, 1, 1});
      // At 16 by 16 the rectangle covers rows 0 to 7, so row 2 must be blue and row 12
      // transparent. The null test comes first because cpu dereferences the image.
      if (!image || cpu(image).at(8, 2).b != 1.0f || cpu(image).at(8, 12).a != 0.0f) ++wrong;
    }
  });
  for (int i = 0; i < 40; ++i) {
    if (!Media::SvgDocument::canLoadFile(path)) ++wrong;
  }
  // The thread uses path and wrong by reference, so it has to end before the count is read and
  // before these locals go away.
  renderer.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
