// The graphics resource registry with the real 2D and GPU services: what it installs while it
// lives, the transition list, the noise textures and the wipe masks read back from the device.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "effect/BuiltinEffectTable.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemReference.h"
#include "effect/EffectItemSelect.h"
#include "effect/EffectService.h"
#include "foundation/FileName.h"
#include "foundation/Text.h"
#include "graphics/Direct2DService.h"
#include "graphics/GraphicsResourceRegistry.h"
#include "graphics/ImageBuffer.h"
#include "graphics/NoiseTexture.h"
#include "graphics/WipeMask.h"
#include "tests/graphics/gpu/GpuTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Fixture for the registry on top of real 2D and GPU services. SetUp does not build the registry:
// a test first puts its transition files into the emptied folder, then calls build().
class GraphicsRegistryTest : public GpuTest::GpuFixture {
 protected:
  void SetUp() override {
    direct2D = std::make_unique<System::Singleton<Media::Direct2DService>>();
    GpuFixture::SetUp();
    std::wstring folder = L"%Transition%";
    System::FileName::expandVariable(folder);
    transitionFolder = folder;
    // Files left from an earlier run would add entries and shift the indices the tests rely on.
    fs::remove_all(transitionFolder);
  }
  void TearDown() override {
    // A test's image source can refer to locals of the test body, which are gone by now, so it is
    // dropped first.
    Media::setTransitionImageSource(nullptr);
    // The registry goes before the GPU services it was built on, and the 2D service, created
    // first, goes last.
    registry.reset();
    fs::remove_all(transitionFolder);
    GpuFixture::TearDown();
    direct2D.reset();
  }
  Media::GraphicsResourceRegistry& build() {
    registry = std::make_unique<System::Singleton<Media::GraphicsResourceRegistry>>();
    return Media::GraphicsResourceRegistry::get();
  }
  // The alpha bytes of a mask.
  std::vector<uint8_t> alpha(const std::shared_ptr<Media::ResourceBuffer>& mask) {
    return readTexture(mask->texture.get());
  }
  Media::GraphicsResourceRegistry& reg() { return Media::GraphicsResourceRegistry::get(); }
  // The list returns null past its end and this dereferences the result, so the index must be
  // below the count.
  const Resource::TransitionEntry& transition(int32_t index) { return *reg().transitions.getTransition(index); }

  std::unique_ptr<System::Singleton<Media::Direct2DService>> direct2D;
  std::unique_ptr<System::Singleton<Media::GraphicsResourceRegistry>> registry;
  fs::path transitionFolder;
};

TEST_F(GraphicsRegistryTest, InstallsItsResourcesWhileItLives) {
  // The fixture has already installed its own shader set; the registry replaces it while it lives
  // and must put it back afterwards.
  const Media::BuiltinShaders* before = Media::BuiltinShaders::installed();
  ASSERT_NE(before, nullptr) << "the fixture's own set";
  Media::GraphicsResourceRegistry& r = build();
  EXPECT_EQ(Media::BuiltinShaders::get().shaders, &r.shaderList);
  EXPECT_EQ(Media::BuiltinShaders::get().blends, &r.blendStates);
  EXPECT_EQ(Resource::StrokeStyleResource().strokeStyleList, &r.strokeStyles);
  EXPECT_EQ(&Effect::EffectItemFigureSelect::figureNames(), &r.figureNames);
  EXPECT_EQ(r.figureNames.getName(7), L"ハート");
  EXPECT_EQ(Resource::ShaderResource().shaderList, &r.shaderList);
  EXPECT_EQ(Resource::ShaderStateResource().samplerStates, &r.samplerStates);
  EXPECT_EQ(Resource::FontResource().textFormatList, &r.textFormats);
  EXPECT_EQ(Resource::FigureResource().figureList, &r.figures);
  EXPECT_EQ(Resource::TransitionResource().transitionList, &r.transitions);
  EXPECT_EQ(&r.wipeShader(), &r.shaderList.luminanceMask);
  EXPECT_EQ(&r.sharedConstant(), &r.shaderList.constant16);
  EXPECT_FALSE(r.noiseTexture) << "noise is made on first request only";

  // Leaves r dangling, so the checks below go through the static accessors only.
  registry.reset();
  EXPECT_EQ(Media::BuiltinShaders::installed(), before) << "the set installed before is back";
  EXPECT_EQ(Resource::StrokeStyleResource().strokeStyleList, nullptr);
  EXPECT_TRUE(Effect::EffectItemFigureSelect::figureNames().empty());
  EXPECT_EQ(Resource::FigureResource().figureList, nullptr);
}

TEST_F(GraphicsRegistryTest, WithoutTransitionFilesTheSevenBuiltInsInOrder) {
  Media::GraphicsResourceRegistry& r = build();
  const wchar_t* names[] = {L"ワイプ(円)", L"ワイプ(四角)", L"ワイプ(時計)",  L"ワイプ(横)",
                            L"ワイプ(縦)", L"ワイプ(星型)", L"ワイプ(ハート)"};
  // Kind 0 draws a shape or a picture, 1 is the clock sweep, and 2 and 3 are the horizontal and
  // vertical line wipes.
  const int32_t kinds[] = {0, 0, 1, 2, 3, 0, 0};
  // The scale is how far a shape must grow to hide the mask's corners: a circle spanning a square
  // reaches them at sqrt 2, a diamond at 2. The sweeps keep 1.
  const float scales[] = {1.4142135f, 2.0f, 1.0f, 1.0f, 1.0f, 3.0f, 2.2f};
  const Resource::BuiltinShapes::Index shapes[] = {Resource::BuiltinShapes::Circle, Resource::BuiltinShapes::Diamond,
                                                   Resource::BuiltinShapes::Square, Resource::BuiltinShapes::Square,
                                                   Resource::BuiltinShapes::Square, Resource::BuiltinShapes::Star,
                                                   Resource::BuiltinShapes::Heart};
  ASSERT_EQ(r.transitions.getCount(), 7);
  for (int32_t i = 0; i < 7; ++i) {
    const Resource::TransitionEntry& e = *r.transitions.getTransition(i);
    EXPECT_EQ(e.name, names[i]);
    EXPECT_EQ(e.kind, kinds[i]);
    EXPECT_FLOAT_EQ(e.scale, scales[i]);
    // Compares addresses: entries point into the registry's own shapes, so they must not outlive
    // it.
    EXPECT_EQ(e.shape, &r.shapes[shapes[i]]);
    EXPECT_TRUE(e.imagePath.empty());
    EXPECT_EQ(r.transitions.names().getName(i), names[i]);
  }
  EXPECT_EQ(r.transitions.getTransition(7), nullptr);
}

TEST_F(GraphicsRegistryTest, TransitionImagesFollowSortedWithTheirLastExtensionCut) {
  // A directory with a picture's extension must not be listed.
  fs::create_directories(transitionFolder / "folder.png");
  for (const char* name : {"b.png", "a.b.png", "a.b.PNG", "notes.txt"}) std::ofstream(transitionFolder / name) << "x";
  Media::GraphicsResourceRegistry& r = build();
  // Seven built-ins plus three pictures; the text file and the directory are left out, and the
  // upper-case extension counts.
  ASSERT_EQ(r.transitions.getCount(), 10);
  EXPECT_EQ(r.transitions.getTransition(7)->name, L"a.b");
  EXPECT_EQ(r.transitions.getTransition(8)->name, L"a.b") << "a duplicate name stays";
  EXPECT_EQ(r.transitions.getTransition(9)->name, L"b");
  const Resource::TransitionEntry& image = *r.transitions.getTransition(9);
  // A null shape together with an image path marks an entry that is drawn from a picture.
  EXPECT_EQ(image.shape, nullptr);
  EXPECT_EQ(image.kind, 0);
  EXPECT_FLOAT_EQ(image.scale, 1.0f);
  EXPECT_EQ(fs::path(image.imagePath), transitionFolder / "b.png");
  EXPECT_EQ(r.transitions.names().getName(9), L"b");
}

TEST_F(GraphicsRegistryTest, NoiseTexturesHoldTheirValuesOnTheDevice) {
  const std::vector<float> permutation = Media::Noise::makePermutation();
  ASSERT_EQ(permutation.size(), 65536u);
  std::vector<float> sorted = permutation;
  std::sort(sorted.begin(), sorted.end());
  for (size_t k = 0; k < sorted.size(); ++k) {
    // The exact comparison is sound: k + 0.5 needs at most 17 significant bits and the divisor is
    // a power of two, so nothing is rounded. The values run from 0.5 / 65536 to 65535.5 / 65536
    // and never reach 0 or 1.
    ASSERT_EQ(sorted[k], (static_cast<float>(k) + 0.5f) / 65536.0f) << "value " << k << " exactly once";
  }
  EXPECT_NE(permutation, sorted) << "shuffled";
  const std::vector<float> smooth = Media::Noise::makeSmooth();
  const auto [low, high] = std::minmax_element(smooth.begin(), smooth.end());
  // The smooth noise is stretched so that its extremes land exactly on the ends of the range.
  EXPECT_EQ(*low, -0.5f);
  EXPECT_EQ(*high, 0.5f);
  // A high count of distinct values rules out a table that is coarsely stepped or repeats itself.
  EXPECT_GT(std::set<float>(smooth.begin(), smooth.end()).size(), 60000u);

  Media::GraphicsResourceRegistry& r = build();
  Media::ResourceBuffer* uniform = r.uniformNoiseTable();
  ASSERT_NE(uniform, nullptr);
  EXPECT_EQ(r.uniformNoiseTable(), uniform) << "made once";
  EXPECT_EQ(uniform->format, Platform::Gpu::Format::R32_FLOAT);
  EXPECT_EQ(uniform->width, 256u);
  // A 32-bit float texture is read back without conversion, so whole tables can be compared for
  // equality.
  EXPECT_EQ(readFloats(uniform->texture.get()), permutation);
  EXPECT_EQ(readFloats(r.smoothNoiseTable()->texture.get()), smooth);
}

TEST_F(GraphicsRegistryTest, ShapeWipesGrowFromTheCentre) {
  build();
  const Resource::TransitionEntry& circle = transition(0);
  // A mask with an empty side yields null instead of an empty texture.
  EXPECT_EQ(Media::createWipeMask(circle, 0, 16, 0.5f, 0, false), nullptr);
  EXPECT_EQ(Media::createWipeMask(circle, 16, 0, 0.5f, 0, false), nullptr);

  const auto none = alpha(Media::createWipeMask(circle, 64, 32, 0.0f, 0, false));
  ASSERT_EQ(none.size(), 64u * 32);
  EXPECT_TRUE(std::all_of(none.begin(), none.end(), [](uint8_t a) { return a == 0; })) << "progress 0 shows nothing";

  // At full progress the circle's diameter is 64 * 1.414 = 90.5, a radius of 45.3, while the
  // corners lie sqrt(32² + 16²) = 35.8 from the centre.
  const auto full = alpha(Media::createWipeMask(circle, 64, 32, 1.0f, 0, true));
  EXPECT_TRUE(std::all_of(full.begin(), full.end(), [](uint8_t a) { return a == 255; }))
      << "with fit the circle is sqrt 2 times the larger side and covers the corners";

  // Half way without fit: an ellipse of 0.707 x the mask's sides, centred.
  const auto half = alpha(Media::createWipeMask(circle, 64, 32, 0.5f, 0, false));
  EXPECT_EQ(half[16 * 64 + 32], 255);
  // The half width is 0.5 * 1.414 * 64 / 2 = 22.6 around column 32. Column 52 is 20 away and
  // inside, column 56 is 24 away and outside.
  EXPECT_EQ(half[16 * 64 + 52], 255) << "inside the half width 22.6";
  EXPECT_EQ(half[16 * 64 + 56], 0);
  EXPECT_EQ(half[0], 0);
}

TEST_F(GraphicsRegistryTest, ImageWipesRevealDarkPartsFirst) {
  fs::create_directories(transitionFolder);
  std::ofstream(transitionFolder / "ramp.png") << "x";
  build();
  const Resource::TransitionEntry& ramp = transition(7);
  // The file exists and is listed, but no image source is installed yet that could load it.
  EXPECT_EQ(Media::createWipeMask(ramp, 32, 16, 0.5f, 0, false), nullptr) << "no picture: no mask";

  // Black on the left to white on the right.
  auto picture = Media::ImageBuffer::create(28, 8, 4, 0);
  for (int32_t y = 0; y < 4; ++y) {
    for (uint32_t x = 0; x < 8; ++x) {
      uint8_t* p = picture->data() + y * picture->pitch + x * 4;
      // Integer steps from 0 at x = 0 over 109 at x = 3 to 255 at x = 7.
      p[0] = p[1] = p[2] = static_cast<uint8_t>(x * 255 / 7);
      p[3] = 255;
    }
  }
  std::vector<std::wstring> asked;
  // Captures asked and picture by reference, which holds because masks are made only within this
  // test body.
  Media::setTransitionImageSource([&](const std::wstring& path) {
    asked.push_back(path);
    return picture;
  });
  // Even a wide soft edge must be wholly outside the picture's brightness range at progress 0 and
  // 1, or the wipe would begin or end half visible.
  for (int32_t blur : {0, 200}) {
    const auto start = alpha(Media::createWipeMask(ramp, 32, 16, 0.0f, blur, false));
    EXPECT_TRUE(std::all_of(start.begin(), start.end(), [](uint8_t a) { return a == 0; })) << "blur " << blur;
    const auto end = alpha(Media::createWipeMask(ramp, 32, 16, 1.0f, blur, true));
    EXPECT_TRUE(std::all_of(end.begin(), end.end(), [](uint8_t a) { return a == 255; })) << "blur " << blur;
  }
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(fs::path(asked[0]), transitionFolder / "ramp.png");
  const auto middle = alpha(Media::createWipeMask(ramp, 32, 16, 0.5f, 0, false));
  // Columns 1 and 30 lie near the two ends of the ramp, far from the brightness where the edge
  // stands at half progress.
  EXPECT_EQ(middle[8 * 32 + 1], 255) << "the black side first";
  EXPECT_EQ(middle[8 * 32 + 30], 0) << "the white side last";
}

// Transition pictures whose names are not UTF-8 are listed as two entries, chosen by their names'
// bytes as a project stores them, and each mask is made from the picture its own file holds.
TEST_F(GraphicsRegistryTest, TransitionPicturesWhoseNamesAreNotUtf8AreListedAndOpenedByTheirBytes) {
  fs::create_directories(transitionFolder);
  std::ofstream(transitionFolder / "w\xe9.png") << "dark";
  std::ofstream(transitionFolder / "w\xe8.png") << "light";
  build();
  ASSERT_EQ(reg().transitions.getCount(), 9);
  // A byte that is not valid UTF-8 becomes the lone surrogate 0xDC00 plus the byte, so 0xE8 turns
  // into 0xDCE8. This can be reversed, and it keeps the two names distinct and sorted by byte.
  EXPECT_EQ(transition(7).name, L"w" + std::wstring(1, static_cast<wchar_t>(0xDCE8)));
  EXPECT_EQ(transition(8).name, L"w" + std::wstring(1, static_cast<wchar_t>(0xDCE9)));
  Effect::EffectItemList items;
  Effect::EffectItemSelect kind(items, L"kind", 0, Effect::EffectItemSelect::unownedList(reg().transitions.names()));
  // The raw byte has to pass through the same mapping to match an entry: 0xE9 is the second
  // picture, index 7 + 1 = 8, and toString must give the same byte back.
  kind.fromString("w\xe9");
  EXPECT_EQ(kind.value, 8);
  EXPECT_EQ(kind.toString(), "w\xe9");

  // The source opens the file by the path it is given: a dark picture for "dark", a light one else.
  Media::setTransitionImageSource([](const std::wstring& path) -> std::shared_ptr<Media::ImageBuffer> {
    // Opening works only if toNarrow restores the original byte from the surrogate.
    std::ifstream file(System::toNarrow(path));
    std::string text;
    if (!(file >> text)) return nullptr;
    auto picture = Media::ImageBuffer::create(28, 8, 4, 0);  // 8 x 4, 32 bits a pixel
    for (int32_t y = 0; y < 4; ++y) {
      for (uint32_t x = 0; x < 8; ++x) {
        uint8_t* p = picture->data() + y * picture->pitch + x * 4;
        // One flat colour per file, so a mask's alpha tells which file was opened.
        p[0] = p[1] = p[2] = text == "dark" ? 0 : 255;
        p[3] = 255;
      }
    }
    return picture;
  });
  // At half progress a black picture is fully revealed and a white one fully hidden. Had both
  // entries opened the same file, one of the two checks below would fail.
  const auto dark = alpha(Media::createWipeMask(transition(8), 32, 16, 0.5f, 0, false));
  const auto light = alpha(Media::createWipeMask(transition(7), 32, 16, 0.5f, 0, false));
  // all_of is true for an empty range, so emptiness is ruled out first.
  ASSERT_FALSE(dark.empty());
  ASSERT_FALSE(light.empty());
  EXPECT_TRUE(std::all_of(dark.begin(), dark.end(), [](uint8_t a) { return a == 255; })) << "w\\xe9.png, dark";
  EXPECT_TRUE(std::all_of(light.begin(), light.end(), [](uint8_t a) { return a == 0; })) << "w\\xe8.png, light";
}

// The clipping and blur filters as the wipes see them: they record what they are asked.
struct Calls {
  // One inner vector per call, holding its arguments as floats in parameter order, so that a whole
  // call compares in one line.
  std::vector<std::vector<float>> fan, line, blur;
};

// One class stands for the three filters, registered under each name.
class RecordingFilter final : public Effect::EffectBase,
                              public Media::MaskFanClip,
                              public Media::MaskLineClip,
                              public Media::MaskBlur {
 public:
  // Holds the log by reference, so the Calls object must outlive every filter made from this one.
  RecordingFilter(const wchar_t* name, Calls& calls)
      : Effect::EffectBase(name, Effect::EffectKind::Filter, Effect::EffectMedia::Video,
                           Effect::EffectMenuClass::Video),
        calls_(calls) {}
  std::shared_ptr<Effect::EffectBase> create() const override {
    // Passes the same log on, so calls on a created instance show up in the test's Calls as well.
    return std::make_shared<RecordingFilter>(name, calls_);
  }
  void clipFan(Media::ResourceBuffer& mask, float start, float angle, float cx, float cy, int32_t blur,
               bool centring) override {
    // Only records and leaves the mask untouched, which lets the test see the mask as it was
    // handed over. The width comes first to identify the mask, and the flag is stored as 1 or 0.
    calls_.fan.push_back(
        {static_cast<float>(mask.width), start, angle, cx, cy, static_cast<float>(blur), centring ? 1.0f : 0.0f});
  }
  void clipLine(Media::ResourceBuffer&, float angle, float width, float x, float y, int32_t blur) override {
    calls_.line.push_back({angle, width, x, y, static_cast<float>(blur)});
  }
  // The mask comes as a reference to the pointer, which would let a blur swap in another image;
  // this one keeps it.
  void blurMask(std::shared_ptr<Media::ResourceBuffer>& mask, int32_t size, float aspect, int32_t mode) override {
    calls_.blur.push_back(
        {static_cast<float>(mask->width), static_cast<float>(size), aspect, static_cast<float>(mode)});
  }
  Calls& calls_;
};

TEST_F(GraphicsRegistryTest, SweepsAndSoftShapesGoThroughTheBuiltInFilters) {
  build();
  // Without the registry's prototypes nothing is drawn.
  for (int32_t index : {2, 3, 4}) {
    // Caught by hand instead of with EXPECT_THROW because the message is checked too: another
    // exception would not prove that the filter is what was missing.
    try {
      Media::createWipeMask(transition(index), 32, 16, 0.5f, 0, false);
      ADD_FAILURE() << "wipe " << index << " drew without its filter";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find("default effect not found"), std::string::npos) << e.what();
    }
  }
  // Only a soft edge needs the blur filter: blur 3 throws, while blur 0 on the same shape succeeds
  // below.
  EXPECT_THROW(Media::createWipeMask(transition(0), 32, 16, 0.5f, 3, false), std::exception) << "no blur";
  EXPECT_NE(Media::createWipeMask(transition(0), 32, 16, 0.5f, 0, false), nullptr) << "no blur needed";

  Calls calls;
  Effect::BuiltinEffectTable table;
  for (const wchar_t* name : {L"扇クリッピング", L"斜めクリッピング", L"ぼかし"}) {
    // The lambda copies name, a pointer to a string literal, so it stays valid after the loop;
    // calls is captured by reference.
    table.provide(
        name, [&calls, name] { return std::make_shared<RecordingFilter>(name, calls); }, typeid(RecordingFilter));
  }
  // Built once the table is filled. Declared last, it is destroyed before the table and the log it
  // depends on.
  System::Singleton<Effect::EffectService> effects(table);

  for (float p : {0.0f, 1.0f}) {
    const auto mask = Media::createWipeMask(transition(2), 32, 16, p, 4, false);
    ASSERT_NE(mask, nullptr);
    // The recorder clips nothing, so the opaque pixel shows the state in which the sweep hands its
    // mask to the filter.
    EXPECT_EQ(alpha(mask)[0], 255) << "the clock starts from an opaque mask";
  }
  ASSERT_EQ(calls.fan.size(), 2u);
  // In order: mask width, start angle, sweep angle, centre x and y, blur, centring. The sweep runs
  // from -360 at progress 0 to 0 at progress 1.
  EXPECT_EQ(calls.fan[0], (std::vector<float>{32, 90, -360, 0, 0, 4, 0})) << "progress 0 clips a full turn";
  EXPECT_EQ(calls.fan[1][2], 0.0f) << "progress 1 clips nothing";

  Media::createWipeMask(transition(3), 32, 16, 0.75f, 2, false);
  Media::createWipeMask(transition(4), 32, 16, 0.25f, 0, false);
  ASSERT_EQ(calls.line.size(), 2u);
  // The line is offset from the centre by (progress - 0.5) times the side: (0.75 - 0.5) * 32 = 8
  // along x.
  EXPECT_EQ(calls.line[0], (std::vector<float>{-90, 0, 8, 0, 2}));
  // The vertical wipe moves along y instead: (0.25 - 0.5) * 16 = -4.
  EXPECT_EQ(calls.line[1], (std::vector<float>{0, 0, 0, -4, 0}));

  Media::createWipeMask(transition(5), 32, 16, 0.5f, 6, true);
  // The sweeps above also had a blur but passed it to their clip filters, so the star's is the
  // single separate blur call.
  ASSERT_EQ(calls.blur.size(), 1u);
  EXPECT_EQ(calls.blur[0], (std::vector<float>{32, 6, 0, 2}));
}

}  // namespace
