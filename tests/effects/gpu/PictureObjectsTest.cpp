// The figure and frame-buffer objects and the off-screen drawing, rendered by the video worker in
// 160 x 90 scenes on the device and read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "effects/filters/BasicTransform.h"
#include "effects/objects/BasicOutput.h"
#include "effects/objects/FigureLoad.h"
#include "effects/objects/TempDraw.h"
#include "foundation/FileName.h"
#include "graphics/Direct2DService.h"
#include "graphics/GraphicsResourceRegistry.h"
#include "project/EffectLookup.h"
#include "project/Project.h"
#include "tests/render/gpu/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using RenderTest::FrameResult;
using RenderTest::Pixel;

// Components run from 0 to 1 in the order red, green, blue, alpha; coverage() reads index 3 as the
// alpha.
constexpr Pixel kClear{0, 0, 0, 0};
constexpr Pixel kWhite{1, 1, 1, 1};
constexpr Pixel kRed{1, 0, 0, 1};

class PictureObjectsTest : public RenderTest::DrawingRenderFixture {
 protected:
  // The bounding box of the pixels with any alpha; right < left when there are none.
  struct Box {
    // The edges are inclusive, so a box holds right - left + 1 columns. The default right of -1
    // lies left of column 0 and marks an empty box.
    int32_t left = 0, top = 0, right = -1, bottom = -1;
  };
  static Box coverage(const FrameResult& f) {
    // Starts inside out, so the first drawn pixel sets all four edges. A 160 x 90 frame without
    // alpha comes back as {160, 90, -1, -1}, which callers recognise by right < 0.
    Box b{static_cast<int32_t>(f.width), static_cast<int32_t>(f.height), -1, -1};
    for (uint32_t y = 0; y < f.height; ++y) {
      for (uint32_t x = 0; x < f.width; ++x) {
        // Compared exactly with 0: the faintest trace of alpha widens the box.
        if (f.at(x, y)[3] == 0) continue;
        b.left = std::min(b.left, static_cast<int32_t>(x));
        b.top = std::min(b.top, static_cast<int32_t>(y));
        b.right = std::max(b.right, static_cast<int32_t>(x));
        b.bottom = std::max(b.bottom, static_cast<int32_t>(y));
      }
    }
    return b;
  }
  // Every pixel inside the box has the colour, every one outside is clear.
  void expectOnlyBox(const FrameResult& f, const Box& box, const Pixel& color, const std::string& what) {
    // Mismatches are counted over the whole frame and asserted once, so a misplaced picture gives
    // one message and not thousands. The count is of channels: one pixel can add up to four.
    int wrong = 0;
    for (uint32_t y = 0; y < f.height; ++y) {
      for (uint32_t x = 0; x < f.width; ++x) {
        const bool inside = static_cast<int32_t>(x) >= box.left && static_cast<int32_t>(x) <= box.right &&
                            static_cast<int32_t>(y) >= box.top && static_cast<int32_t>(y) <= box.bottom;
        const Pixel& want = inside ? color : kClear;
        for (int c = 0; c < 4; ++c) {
          // Two steps of an 8-bit channel are allowed for rounding on the device.
          if (std::abs(f.at(x, y)[c] - want[c]) > 2.0f / 255) ++wrong;
        }
      }
    }
    EXPECT_EQ(wrong, 0) << what;
  }

  // The figure comes before the output in the object's effect list. The returned pointer is the
  // instance the scene holds, so a test can change its items afterwards and the next frame() shows
  // the change.
  std::shared_ptr<Effect::FigureLoad> addFigure(Edit::Scene& scene, int32_t layer) {
    auto figure = std::make_shared<Effect::FigureLoad>();
    addObject(scene, layer, {figure, std::make_shared<Effect::VideoOutput>()});
    return figure;
  }
};

TEST_F(PictureObjectsTest, FigureSizeAndAspectGiveTheRectangleAtExactPixels) {
  struct Case {
    double size;
    double aspect;
    Box box;  // empty: no picture
  };
  // 160 x 90: a w x h picture is centred with its left column at 80 - w / 2.
  const Case cases[] = {
      {60, 50, {65, 15, 94, 74}},    // 30 x 60: narrowed
      {60, -50, {50, 30, 109, 59}},  // 60 x 30: flattened
      {40, 0, {60, 25, 99, 64}},     // square
      {0, 0, {}},                    // below one pixel: nothing
      {1, 50, {}},                   // half a pixel wide: nothing
  };
  for (const Case& k : cases) {
    // The items are set after the object is in the scene, and each case renders one frame of its
    // own scene.
    Edit::Scene& scene = scene160();
    auto figure = addFigure(scene, 0);
    figure->figure.index = 2;  // "四角形"
    figure->size.setValue(k.size, 0);
    figure->aspect.setValue(k.aspect, 0);
    const FrameResult f = frame();
    ASSERT_TRUE(f.completed);
    const std::string what = "size " + std::to_string(k.size) + " aspect " + std::to_string(k.aspect);
    // The cases that draw nothing keep the default box, whose right edge -1 is left of its left
    // edge 0. Only the absence of alpha is checked for them.
    if (k.box.right < k.box.left) {
      EXPECT_LT(coverage(f).right, 0) << what;
    } else {
      expectOnlyBox(f, k.box, kWhite, what);
    }
    // Drops this case's scene so that the next scene160() starts without the figure just drawn.
    project.clear();
  }
  // The size calculation alone, without rendering: a positive aspect takes its percentage off the
  // width, a negative one off the height. Size 100 at 50 gives 100 x (1 - 0.5) = 50 wide and
  // leaves the height at 100.
  float w = 0, h = 0;
  Effect::FigureLoad::figureSize(100, 50, w, h);
  EXPECT_EQ(w, 50);
  EXPECT_EQ(h, 100);
  Effect::FigureLoad::figureSize(100, -50, w, h);
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 50);
}

TEST_F(PictureObjectsTest, SvgFilesAreDrawnAtTheFigureSizeAndBadOnesFallBackToTheCircle) {
  const std::filesystem::path folder = TestSupport::makeScratchFolder("figure-svg");
  // The rectangle fills the whole view box, so the drawn figure must fill its square to the edge.
  // Its green fill differs from the red set later, which makes the recolouring visible.
  const std::filesystem::path good = folder / "block.svg";
  std::ofstream(good) << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">"
                         "<rect width=\"10\" height=\"10\" fill=\"#00ff00\"/></svg>";
  // Ends in the middle of a tag, so it can't be parsed as XML.
  const std::filesystem::path bad = folder / "broken.svg";
  std::ofstream(bad) << "<svg xmlns=";

  Edit::Scene& scene = scene160();
  auto figure = addFigure(scene, 0);
  auto object = scene.layers[0]->objects.front();
  // The test creates neither of these two files: the answer depends on the extension, whatever its
  // case.
  EXPECT_TRUE(figure->acceptDropFile(L"/x/NOTES.SVG"));
  EXPECT_FALSE(figure->acceptDropFile(L"/x/notes.png"));
  Effect::EffectItemEvent given;
  given.kind = Effect::ItemEventKind::FileGiven;
  given.filePath = good.wstring();
  EXPECT_TRUE(figure->onItemEvent(given));
  // An index of -1 stands for a figure taken from a file path and not from the list; the display
  // name is then the file's name.
  EXPECT_EQ(figure->figure.index, -1);
  EXPECT_EQ(figure->getDisplayName(), L"block.svg");
  // 20 x 20 about the centre (80, 45) gives columns 70 to 89 and rows 35 to 54.
  figure->size.setValue(20, 0);
  figure->color.fromString("FF0000");
  // One fill colour: the figure is recoloured with the item's colour.
  expectOnlyBox(frame(), {70, 35, 89, 54}, kRed, "the SVG at 20 x 20");

  // The index is still -1 from the first file, so the changed path is what the handler has to
  // load. Writing the field does nothing by itself; the event below triggers the check.
  figure->figure.path = bad.wstring();
  Effect::EffectItemEvent changed;
  changed.kind = Effect::ItemEventKind::Changed;
  changed.item = &figure->figure;
  EXPECT_FALSE(figure->onItemEvent(changed));
  // A failed load is reported by the return value and also repaired: the item falls back to list
  // entry 1 with an empty path, so it no longer refers to the broken file.
  EXPECT_EQ(figure->figure.index, 1);
  EXPECT_TRUE(figure->figure.path.empty());
  EXPECT_EQ(figure->getDisplayName(), L"円");
  figure->figure.index = 2;
  EXPECT_TRUE(figure->onItemEvent(changed)) << "a list figure needs no file";
}

// The figure folder holds two pictures whose names are not UTF-8 (Latin-1 bytes) while the
// registry lists it: "caf\xe9.svg" fills its square, "caf\xe8.svg" its left half.
class FigureFileNamesTest : public PictureObjectsTest {
 protected:
  void SetUp() override {
    // The folder and both pictures are made before the base class sets up, because the figure list
    // has to find them when it is built.
    std::wstring folder = L"%Figure%";
    System::FileName::expandVariable(folder);
    dir = folder;
    std::filesystem::create_directories(dir);
    // Stops just before the width value, so the two files differ only there: 8 fills the 8-unit
    // view box and 4 leaves its right half clear.
    const std::string head = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 8 8'><rect height='8' width=";
    std::ofstream(dir / "caf\xe9.svg") << head << "'8'/></svg>";
    std::ofstream(dir / "caf\xe8.svg") << head << "'4'/></svg>";
    PictureObjectsTest::SetUp();
    lookup.add(std::make_shared<Effect::FigureLoad>());
    lookup.add(std::make_shared<Effect::VideoOutput>());
    // The installed pointer refers to this fixture's member, so TearDown has to take it back
    // before the fixture is destroyed.
    Edit::EffectLookup::install(&lookup);
  }
  // The lookup is withdrawn first, and the pictures are removed after the base class has shut
  // down. The folder itself stays.
  void TearDown() override {
    Edit::EffectLookup::install(nullptr);
    PictureObjectsTest::TearDown();
    for (const char* name : {"caf\xe9.svg", "caf\xe8.svg"}) std::filesystem::remove(dir / name);
  }
  static int32_t figureNamed(const std::wstring& name) {
    const int32_t* value = Effect::EffectItemFigureSelect::figureNames().lookupValue(name);
    // An unknown name becomes -1, which the callers' ASSERT_GE(..., 0) turns into a failure before
    // it could be used as an index.
    return value ? *value : -1;
  }

  std::filesystem::path dir;
  RenderTest::PrototypeLookup lookup;
};

TEST_F(FigureFileNamesTest, FiguresWhoseFileNamesAreNotUtf8AreDrawnAndReopenFromTheProject) {
  // A byte that isn't valid UTF-8 appears in the wide name as 0xDC00 plus the byte, so 0xE9
  // becomes 0xDCE9. The string is built from a number because a lone surrogate can't be written as
  // a universal character name.
  const int32_t whole = figureNamed(L"caf" + std::wstring(1, static_cast<wchar_t>(0xDCE9)));
  const int32_t half = figureNamed(L"caf" + std::wstring(1, static_cast<wchar_t>(0xDCE8)));
  ASSERT_GE(whole, 0);
  ASSERT_GE(half, 0);
  ASSERT_NE(whole, half) << "two names that differ in a byte stay two figures";

  Edit::Scene& scene = scene160();
  auto figure = addFigure(scene, 0);
  figure->size.setValue(20, 0);
  figure->figure.index = whole;
  expectOnlyBox(frame(), {70, 35, 89, 54}, kWhite, "caf\\xe9.svg, the whole square");
  figure->figure.index = half;
  // Half of the 20 columns are filled: 4 of 8 units become 10 pixels, columns 70 to 79.
  expectOnlyBox(frame(), {70, 35, 79, 54}, kWhite, "caf\\xe8.svg, its left half");

  // Saved and read back by the project reader: the project names the figure by the file's bytes.
  const std::filesystem::path path = TestSupport::makeScratchFolder("figure-names") / "figures.knp2";
  Edit::Project::writeProjectFile(project, path.wstring());
  // Binary mode keeps the line ends as written, which the search for "\r\n" below relies on.
  std::ifstream in(path, std::ios::binary);
  const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Looks for the single raw byte E8 right before the line end; a name converted to UTF-8 would
  // not match.
  EXPECT_NE(saved.find("=caf\xe8\r\n"), std::string::npos) << saved;
  // Emptied before reading, so the scene found below can only come from the file.
  project.clear();
  Edit::Project::readProjectFile(project, path.wstring());
  const std::shared_ptr<Edit::Scene> reopened = project.findScene(1);
  ASSERT_TRUE(reopened && reopened->layers.size() > 0 && !reopened->layers[0]->objects.empty());
  const auto& effects = reopened->layers[0]->objects.front()->effects;
  ASSERT_FALSE(effects.empty());
  // addFigure() put the figure first in the object, and the file has to keep that order.
  auto* read = dynamic_cast<Effect::FigureLoad*>(effects.front().get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->figure.index, half);
  expectOnlyBox(frame(), {70, 35, 79, 54}, kWhite, "the reopened project draws caf\\xe8.svg");
}

// Layer 0 draws a red 10 x 10 square 40 pixels left of the centre; layer 1 shows the frame so far
// 40 pixels further right.
class FrameBufferTest : public PictureObjectsTest {
 protected:
  std::shared_ptr<Effect::FrameLoad> build() {
    Edit::Scene& scene = scene160();
    // The square is centred on column 80 - 40 = 40. The copy is as large as the frame, so moving
    // it by 40 puts the square's image at column 80.
    addSolid(scene, 0, kRed, 10, 10, -40, 0);
    auto load = std::make_shared<Effect::FrameLoad>();
    auto output = std::make_shared<Effect::VideoOutput>();
    output->x.setValue(40, 0);
    addObject(scene, 1, {load, output});
    return load;
  }
};

TEST_F(FrameBufferTest, TheCopyShowsWhatTheLayersBelowDrewAndTheClearCheckLeavesItAlone) {
  auto load = build();
  FrameResult f = frame();
  expectPixel(f.at(40, 45), kRed, "the square itself");
  expectPixel(f.at(80, 45), kRed, "its copy moved right");
  expectPixel(f.at(120, 45), kClear, "nothing further right");

  // The copy is taken before the frame is emptied: the square vanishes from column 40 but survives
  // in the copy at column 80.
  load->clearFrame.value = true;
  f = frame();
  expectPixel(f.at(40, 45), kClear, "the frame was cleared under the copy");
  expectPixel(f.at(80, 45), kRed, "the copy");
  expectPixel(f.at(100, 10), kClear, "the copy's transparent part");

  // Clearing is still on. The copy moved right by 40 covers columns 40 to 159, so column 100
  // becomes opaque black while column 20 lies outside it and stays clear.
  load->keepAlpha.value = false;
  f = frame();
  expectPixel(f.at(80, 45), kRed, "the opaque copy");
  expectPixel(f.at(100, 10), (Pixel{0, 0, 0, 1}), "without alpha the empty frame is opaque black");
  expectPixel(f.at(20, 10), kClear, "left of the moved copy");
}

TEST_F(PictureObjectsTest, OffscreenDrawingLetsLaterFiltersActOnTheOnScreenLook) {
  struct Case {
    int temporaryDraws;
    bool flip;
    int32_t expectedLeft;  // the square's left column
  };
  // A 10 x 10 square at X 40 has its left column at 80 + 40 - 5. Flipping its own picture keeps
  // it there; flipping the frame-sized image drawn off-screen mirrors it about the centre.
  const Case cases[] = {{0, true, 115}, {1, false, 115}, {1, true, 35}, {2, true, 35}};
  // The mirror sends column x to 159 - x, so columns 115 to 124 land on 35 to 44. A second
  // off-screen draw must not apply the X offset again, hence 35 in the last case too.
  for (const Case& k : cases) {
    Edit::Scene& scene = scene160();
    auto output = std::make_shared<Effect::VideoOutput>();
    output->x.setValue(40, 0);
    std::vector<std::shared_ptr<Effect::EffectBase>> chain{std::make_shared<RenderTest::SolidInput>(kRed, 10, 10),
                                                           output};
    // Placed after the output and before the flip: the order decides whether the flip gets the
    // small square or the frame-sized image.
    for (int i = 0; i < k.temporaryDraws; ++i) chain.push_back(std::make_shared<Effect::TempDraw>());
    if (k.flip) {
      auto invert = std::make_shared<Effect::BasicInvert>();
      invert->createResource();
      invert->flipHorizontal.value = true;
      chain.push_back(invert);
    }
    addObject(scene, 0, chain);
    const std::string what = std::to_string(k.temporaryDraws) + " off-screen draws" + (k.flip ? ", flipped" : "");
    expectOnlyBox(frame(), {k.expectedLeft, 40, k.expectedLeft + 9, 49}, kRed, what);
    project.clear();
  }
}

}  // namespace
