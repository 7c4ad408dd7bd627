/*
 * Checks obj.load for each kind of source: image, video and SVG files, figures, text, planes, the
 * frame, the temporary buffer, other layers and the image of the object before. A test runs a
 * script and compares the size and pixels of the returned image with known values or with what the
 * text engine draws directly. Many runs start with a small image of their own, which shows whether
 * a load that finds nothing clears the image or keeps it. The fixture adds the Direct2D, graphics
 * registry and input services to the base one, and they must be made and freed in a fixed order
 * around it.
 */
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/FileName.h"
#include "graphics/Direct2DService.h"
#include "graphics/GraphicsResourceRegistry.h"
#include "graphics/TextDraw.h"
#include "plugin/InputMediaHooks.h"
#include "plugin/InputService.h"
#include "render/RenderVideoWorker.h"
#include "tests/graphics/ImageFixtures.h"
#include "tests/plugin/AviBuilder.h"
#include "tests/render/gpu/RenderTestSupport.h"
#include "tests/script/gpu/ScriptDrawTestSupport.h"

namespace {

using GpuTest::Pixel;
using namespace ScriptDrawTest;

class ScriptLoadApiTest : public ScriptDrawFixture {
 protected:
  // Direct2D is made before everything else and freed last. The hooks are filled after the base
  // SetUp(), which installs a reader for still images; filled earlier, they would be overwritten
  // by it.
  void SetUp() override {
    direct2D = std::make_unique<System::Singleton<Media::Direct2DService>>();
    ScriptDrawFixture::SetUp();
    registry = std::make_unique<System::Singleton<Media::GraphicsResourceRegistry>>();
    inputs = std::make_unique<System::Singleton<Plugin::InputService>>();
    (*inputs)->updateExtTypeList();
    Plugin::fillMediaFileHooks(Cache::MediaFileHooks::instance());
  }
  // The image cache is stopped and the hooks are emptied while the input service still exists, so
  // no read is left that goes through a freed service. The base TearDown() then repeats both
  // steps.
  void TearDown() override {
    (*caches)->image.stop();
    Cache::MediaFileHooks::instance() = Cache::MediaFileHooks{};
    inputs.reset();
    registry.reset();
    ScriptDrawFixture::TearDown();
    direct2D.reset();
  }
  // The text drawn by the engine itself with the settings.
  std::vector<Pixel> drawnText(const std::wstring& text, Media::TextDraw::Settings s, uint32_t& w, uint32_t& h) {
    // The settings keep only a pointer into text, which lives until this call returns.
    s.text = text.c_str();
    Media::TextDraw engine(s);
    // The layout comes before the size is asked for, and the size is needed to make the image.
    engine.layout(nullptr);
    w = engine.imageWidth();
    h = engine.imageHeight();
    auto image = std::make_shared<Media::ResourceBuffer>(w, h);
    const float clear[4] = {0, 0, 0, 0};
    // A new buffer is cleared first so that the pixels around the glyphs are defined and can be
    // compared.
    image->clear(clear);
    engine.drawToResource(*image);
    return readPixels(image->texture.get());
  }
  void expectImage(const Effect::ScriptEffect::RunResult& result, uint32_t w, uint32_t h, const std::string& where) {
    // ASSERT_NE leaves just this helper when there is no image; the calling test goes on.
    ASSERT_NE(result.image, nullptr) << where;
    EXPECT_EQ(result.image->width, w) << where;
    EXPECT_EQ(result.image->height, h) << where;
  }

  std::unique_ptr<System::Singleton<Media::Direct2DService>> direct2D;
  std::unique_ptr<System::Singleton<Media::GraphicsResourceRegistry>> registry;
  std::unique_ptr<System::Singleton<Plugin::InputService>> inputs;
};

TEST_F(ScriptLoadApiTest, FilesLoadByTheirKindAndTheViewStartsAgain) {
  // Four bytes a pixel: the first is opaque red, the second opaque blue.
  ImageFixtures::Picture picture{2, 1, {255, 0, 0, 255, 0, 0, 255, 255}};
  writeFile("a.png", ImageFixtures::png8(picture, true));
  const std::string avi = PluginTest::makeAvi({});
  writeFile("clip.avi", std::vector<uint8_t>(avi.begin(), avi.end()));
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><rect width=\"10\" height=\"10\" "
      "fill=\"#ff0000\"/></svg>";
  writeFile("shape.svg", std::vector<uint8_t>(svg.begin(), svg.end()));

  // The offset 5 and the zoom 2 are set before the load and read back as 0 and 1 after it, so
  // loading resets the view.
  auto result = run("obj.ox = 5 obj.zoom = 2 obj.load('a.png') print(obj.w, obj.h, obj.ox, obj.zoom)");
  expectImage(result, 2, 1, "png");
  EXPECT_EQ(lines().back(), "2 1 0 1");
  const std::vector<Pixel> png = readPixels(result.image->texture.get());
  expectNear(png[0], {1, 0, 0, 1}, "png red");
  expectNear(png[1], {0, 0, 1, 1}, "png blue");
  EXPECT_EQ(target.view.x, 0.0f);

  result = run("print(obj.load('clip.avi', 0))");
  expectImage(result, PluginTest::kAviWidth, PluginTest::kAviHeight, "avi");
  EXPECT_EQ(lines().back(), "0.1");
  // A video that is missing returns 0 and takes away the image the run started with, without an
  // error.
  result = run("print(obj.load('movie', 'missing.avi'))", solid(2, 2, {1, 1, 1, 1}));
  EXPECT_EQ(result.image, nullptr);
  EXPECT_EQ(lines().back(), "0");

  // The colour given replaces the file's red, and the size 20 scales the 10 x 10 view box up to 20
  // x 20.
  result = run("obj.load('" + folder + "/shape.svg', 0x00ff00, 20)");
  expectImage(result, 20, 20, "svg");
  expectNear(readPixels(result.image->texture.get())[10 * 20 + 10], {0, 1, 0, 1}, "svg tinted");

  // The name is taken from the registry, so the test does not depend on how the built-in figures
  // are called. Without a size the figure comes out 100 x 100.
  const std::wstring figure = registry->get().figures.getFigure(1)->name;  // a circle
  result = run("obj.load(" + std::string("'") + System::toNarrow(figure) + "') print(obj.w)");
  expectImage(result, 100, 100, "built-in figure");
  EXPECT_EQ(readPixels(result.image->texture.get())[50 * 100 + 50][3], 1.0f) << "the figure covers its centre";
  // A size of 0 is no error and leaves no image, while the unknown figure name below throws.
  result = run("obj.load('figure', '" + System::toNarrow(figure) + "', 0xffffff, 0)", solid(2, 2, {1, 1, 1, 1}));
  EXPECT_EQ(result.image, nullptr);
  EXPECT_NE(errorOf("obj.load('figure', 'no such figure')").find("figure not exist"), std::string::npos);
  // An image that does not read leaves no image.
  EXPECT_EQ(run("obj.load('image', 'missing.png')", solid(2, 2, {1, 1, 1, 1})).image, nullptr);

  // A file name that is no UTF-8 (a byte of Latin-1) is found by its bytes, bare and by kind.
  writeFile("caf\xE9.png", ImageFixtures::png8(picture, true));
  // The escape ends at the dot, which is no hexadecimal digit, so E9 is a single byte and not
  // valid UTF-8 in this place.
  expectImage(run("obj.load('caf\xE9.png')"), 2, 1, "a name of Latin-1");
  expectImage(run("obj.load('image', '" + folder + "/caf\xE9.png')"), 2, 1, "a path of Latin-1");
}

TEST_F(ScriptLoadApiTest, AFigureWhoseFileNameIsNoUtf8IsLoadedByItsBytes) {
  std::wstring figures = L"%Figure%";
  System::FileName::expandVariable(figures);
  // The registry looks in the folder this variable expands to, not in the test's temporary folder.
  const std::filesystem::path file = std::filesystem::path(System::toNarrow(figures)) / "caf\xE9.svg";
  std::filesystem::create_directories(file.parent_path());
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before the new registry reads the folder.
  std::ofstream(file) << "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 8 8'><rect width='8' height='8'/></svg>";
  // The figure folder is read when the registry is made.
  registry.reset();
  // The old registry is freed first; plain assignment would construct the second singleton while
  // the first still exists.
  registry = std::make_unique<System::Singleton<Media::GraphicsResourceRegistry>>();
  expectImage(run("obj.load('caf\xE9')"), 100, 100, "a bare figure name");
  expectImage(run("obj.load('figure', 'caf\xE9')"), 100, 100, "a figure by kind");
  // TearDown() removes the temporary folder only, so this file has to be deleted here.
  std::filesystem::remove(file);
}

TEST_F(ScriptLoadApiTest, TextIsDrawnWithTheFontStateUntilTheNextRun) {
  Media::TextDraw::Settings set;
  // These settings are the counterpart of the setfont call below: its type 3 matches an edge ratio
  // of 0.15 with round joins, 0xff0000 the red text and 0x0000ff the blue edge.
  set.fontName = L"Noto Serif CJK JP";
  set.size = 20;
  set.edgeRatio = 0.15f;  // "縁取り文字"
  set.roundJoins = true;
  set.textColor = {1, 0, 0, 1};
  set.edgeColor = {0, 0, 1, 1};
  uint32_t w = 0, h = 0;
  const std::vector<Pixel> expected = drawnText(L"Ab", set, w, h);
  // Guards the comparison: two empty pictures would be equal too.
  ASSERT_GT(w, 0u);
  // 'Ab' names no file or figure, so the bare form draws it as text. The 'textlayout' form returns
  // the size and leaves the image alone, hence the same two numbers twice.
  auto result =
      run("setfont('Noto Serif CJK JP', 20, 3, 0xff0000, 0x0000ff) obj.load('Ab')"
          "local lw, lh = obj.load('textlayout', 'Ab') print(lw, lh, obj.w, obj.h)");
  expectImage(result, w, h, "text");
  EXPECT_EQ(readPixels(result.image->texture.get()), expected);
  EXPECT_EQ(lines().back(),
            std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(w) + " " + std::to_string(h));

  // The next run starts at size 40, white with black.
  Media::TextDraw::Settings defaults;
  defaults.size = 40;
  const std::vector<Pixel> plain = drawnText(L"Ab", defaults, w, h);
  result = run("obj.load('text', 'Ab')");
  expectImage(result, w, h, "default font");
  EXPECT_EQ(readPixels(result.image->texture.get()), plain);
  // An empty text keeps the image.
  result = run("obj.load('text', '')", solid(3, 3, {1, 1, 1, 1}));
  expectImage(result, 3, 3, "kept");
}

TEST_F(ScriptLoadApiTest, PlanesAndCopiesOfTheFrameAndTheTempBuffer) {
  // The width 20000 is cut to 16384 while the height stays 10.
  auto result = run("obj.load('plane', 20000, 10, 0x00ff00) print(obj.w, obj.h)");
  expectImage(result, 16384, 10, "plane");
  EXPECT_EQ(lines().back(), "16384 10");
  // A side of 0 gives no image, and the one passed in is dropped.
  EXPECT_EQ(run("obj.load('plane', 0, 10)", solid(2, 2, {1, 1, 1, 1})).image, nullptr);

  // A rectangle partly outside the frame is cut to it; one wholly outside keeps the image.
  result = run("obj.load('framebuffer', 30, 10, 10, 10)");
  expectImage(result, 2, 6, "clipped frame");
  for (const Pixel& p : readPixels(result.image->texture.get())) expectNear(p, background, "frame copy");
  result = run("obj.load('framebuffer', 40, 0, 5, 5)", solid(3, 3, {1, 1, 1, 1}));
  expectImage(result, 3, 3, "kept");
  EXPECT_EQ(lines().back(), "invalid framebuffer range");

  EXPECT_NE(errorOf("obj.load('tempbuffer')").find("tempbuffer not exist"), std::string::npos);
  std::vector<Pixel> quarters;
  for (int y = 0; y < 4; ++y) {
    // The two left columns are red and the two right ones green, so the colour tells which part
    // was copied.
    for (int x = 0; x < 4; ++x) quarters.push_back(x < 2 ? Pixel{1, 0, 0, 1} : Pixel{0, 1, 0, 1});
  }
  cache->insert("tempbuffer", std::shared_ptr<Media::ResourceBuffer>(GpuTest::makeImage(4, 4, quarters)), 16);
  // Starting at column 2 only 2 of the 8 columns asked for exist; the 3 rows fit.
  result = run("obj.load('tempbuffer', 2, 0, 8, 3)", solid(5, 5, {1, 1, 1, 1}));
  expectImage(result, 2, 3, "part of the tempbuffer");
  for (const Pixel& p : readPixels(result.image->texture.get())) expectNear(p, {0, 1, 0, 1}, "right half");
  // The image passed in already has the size 2 x 3 but is blue; none of the blue may remain.
  result = run("obj.load('tempbuffer', 0, 1, 2, 3)", solid(2, 3, {0, 0, 1, 1}));
  expectImage(result, 2, 3, "into an image of the rectangle's size");
  for (const Pixel& p : readPixels(result.image->texture.get())) expectNear(p, {1, 0, 0, 1}, "left half");
  result = run("obj.load('tempbuffer')");
  expectImage(result, 4, 4, "whole tempbuffer");
  EXPECT_NE(result.image, cache->find("tempbuffer")) << "a copy, not the cache's image";
}

TEST_F(ScriptLoadApiTest, LayersAndTheObjectBefore) {
  // Layer 2 holds a solid 2 x 2 white picture with a filter that halves it.
  auto other = std::make_shared<Edit::Object>(nullptr);
  // Scripts count layers from 1, so index 1 here is layer 2 in obj.load.
  other->layer = 1;
  other->end = 59;
  auto half = std::make_shared<RenderTest::ScaleFilter>(0.5f);
  // Scaling by 0 would blank the picture, so the 0.5 found below proves that the disabled filter
  // is skipped.
  auto off = std::make_shared<RenderTest::ScaleFilter>(0.0f);
  off->disabled = true;
  other->effects = {std::make_shared<RenderTest::SolidInput>(Pixel{1, 1, 1, 1}, 2, 2), half, off,
                    std::make_shared<RenderTest::OffsetOutput>()};
  scene->ensureLayer(1);
  scene->layers[1]->objects.push_back(other);
  // The object was pushed straight into the list, so the layer's order and ranges are marked stale
  // by hand before the new layout.
  scene->layers[1]->orderDirty = true;
  scene->layers[1]->rangesDirty = true;
  scene->relayoutObjects();

  auto result = run("obj.load('layer', 2)");
  expectImage(result, 2, 2, "layer without filters");
  expectNear(readPixels(result.image->texture.get())[0], {1, 1, 1, 1}, "its input");
  result = run("obj.load('layer', 2, true)");
  expectImage(result, 2, 2, "layer with filters");
  expectNear(readPixels(result.image->texture.get())[0], {0.5f, 0.5f, 0.5f, 0.5f}, "the switched-on filter only");
  // There is no layer 0 or 9, and layer 1 is empty because the fixture never adds its own object
  // to the scene. All three clear the image.
  for (const char* code : {"obj.load('layer', 0)", "obj.load('layer', 1)", "obj.load('layer', 9)"}) {
    EXPECT_EQ(run(code, solid(2, 2, {1, 1, 1, 1})).image, nullptr) << code;
  }

  Render::RenderVideoWorker worker;
  target.worker = &worker;
  auto kept = solid(3, 1, {0, 0, 1, 1});
  worker.setPreviousObjectImage(kept);
  // The first load takes the 3 pixel wide image; the second finds none left, so the width becomes
  // 0 and the run ends without an image.
  result = run("obj.load('before') print(obj.w) obj.load('before') print(obj.w)");
  EXPECT_EQ(result.image, nullptr);
  const auto all = lines();
  EXPECT_EQ(std::vector<std::string>(all.end() - 2, all.end()), (std::vector<std::string>{"3", "0"}));
  // The worker is a local variable and is gone before TearDown() runs, so the target must not keep
  // its address.
  target.worker = nullptr;
}

}  // namespace
