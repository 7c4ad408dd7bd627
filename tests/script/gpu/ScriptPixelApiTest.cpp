/*
 * Runs short scripts that read and write single pixels or whole images, and checks the results on
 * the device without the video worker. SetUp() builds a scene, an object, a blue frame and a
 * resource cache and hangs them on one render target. run() makes a script filter and executes its
 * text directly on that target with a given picture. What the script did is then seen in three
 * places: the image in the run's result, the frame, and the lines it printed to the log. Failures
 * reach the test as exceptions, which errorOf() turns into text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Singleton.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderObject.h"
#include "render/ResourceCache.h"
#include "script/ScriptApi.h"
#include "script/ScriptEffect.h"
#include "script/ScriptService.h"
#include "tests/graphics/gpu/GpuTestSupport.h"
#include "tests/script/ScriptTestSupport.h"

namespace {

using GpuTest::Pixel;

// The object's 2 x 2 image (white, red / clear, half green) on a 4 x 2 frame of solid blue.
class ScriptPixelTest : public GpuTest::GpuFixture {
 protected:
  // The base comes first because it provides the device context used here. target gets plain
  // pointers to the scene, frame and cache, so these must outlive its use.
  void SetUp() override {
    GpuFixture::SetUp();
    scene = std::make_unique<Edit::Scene>(0, 0);
    scene->width = 4;
    scene->height = 2;
    object = std::make_shared<Edit::Object>(nullptr);
    object->end = 59;
    frame = std::make_unique<Media::RenderBuffer>();
    frame->createTexture2D(4, 2);
    const Pixel blue{0, 0, 1, 1};
    context().clearRenderTargetView(frame->createRenderTargetView(), blue.data());
    cache = std::make_unique<Render::ResourceCache>(1 << 20);
    target.scene = scene.get();
    target.renderKind = Effect::EffectContext::RenderKind::Video;
    target.view.target = frame.get();
    target.resourceCache = cache.get();
    target.setCurrentObject(object);
  }
  void TearDown() override {
    // Emptied first, since it still points at the cache and frame released below; both go before
    // the base tears down.
    target = Render::RenderObject();
    object.reset();
    cache.reset();
    frame.reset();
    GpuFixture::TearDown();
  }

  static std::shared_ptr<Media::ResourceBuffer> image() {
    // Pixels are listed row by row, so index y * 2 + x: 1 is red at (1, 0) and 2 is the clear one
    // at (0, 1).
    return std::shared_ptr<Media::ResourceBuffer>(
        GpuTest::makeImage(2, 2, {{1, 1, 1, 1}, {1, 0, 0, 1}, {0, 0, 0, 0}, {0, 0.5f, 0, 0.5f}}));
  }
  Effect::ScriptEffect::RunResult run(const std::string& text, std::shared_ptr<Media::ResourceBuffer> picture,
                                      Plugin::ScriptOrigin origin = Plugin::ScriptOrigin::TrustedFile) {
    auto effect = std::make_shared<Effect::ScriptFilter>(L"Test");
    effect->createResource();
    ScriptTest::setScript(*effect, {L"Test", text}, L"/scripts");
    // Set on the shared resource before the instance is made, so that the run sees this origin.
    effect->resource()->info.origin = origin;
    auto instance = std::dynamic_pointer_cast<Effect::ScriptFilter>(effect->create());
    instance->shareResource(*effect);
    return instance->runEffectScript(target, std::move(picture), text);
  }
  std::vector<std::string> lines() { return linesOf("Test"); }
  // An empty string means that nothing was thrown.
  std::string errorOf(const std::string& text, std::shared_ptr<Media::ResourceBuffer> picture,
                      Plugin::ScriptOrigin origin = Plugin::ScriptOrigin::TrustedFile) {
    try {
      run(text, std::move(picture), origin);
    } catch (const std::exception& e) {
      return e.what();
    }
    return {};
  }
  static void expectNear(const Pixel& actual, const Pixel& expected, const std::string& where) {
    // The tolerance is just under half an 8-bit step (1 / 510), so a channel off by one step of 1
    // / 255 fails.
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual[c], expected[c], 1.0f / 512) << where << " channel " << c;
  }

  std::unique_ptr<Edit::Scene> scene;
  std::shared_ptr<Edit::Object> object;
  std::unique_ptr<Media::RenderBuffer> frame;
  std::unique_ptr<Render::ResourceCache> cache;
  Render::RenderObject target;
  System::Singleton<Plugin::ScriptService> scripts;
};

TEST_F(ScriptPixelTest, GetPixelReadsBackOnceAndClampsToTheEdge) {
  // The counter is shared by all runs, so the test works with differences from this value.
  const uint64_t before = Plugin::ScriptApi::pixelReadBacks();
  run("print(obj.getpixel())\n"
      "print(obj.getpixel(5, -3))\n"
      "local y, cb, cr, a = obj.getpixel(0, 0, 'yc') print(y, a)\n"
      "print(obj.getpixel(1, 1, 'rgb'))\n"
      "obj.pixeloption('type', 'rgb') print(obj.getpixel(0, 1))\n",
      image());
  // Without arguments the call gives the image size. (5, -3) is clamped to (1, 0), red, which is
  // 0xFF0000 = 16711680. The half green pixel reads 128 and not 255, so the colour comes back
  // premultiplied.
  EXPECT_EQ(lines(), (std::vector<std::string>{"2 2", "16711680 1", "4096 4096", "0 128 0 128", "0 0 0 0"}));
  EXPECT_EQ(Plugin::ScriptApi::pixelReadBacks() - before, 1u);  // four reads, one read-back
  run("obj.getpixel(0, 0) obj.pixeloption('get', 'framebuffer') print(obj.getpixel(3, 1)) print(obj.getpixel())",
      image());
  EXPECT_EQ(Plugin::ScriptApi::pixelReadBacks() - before, 3u);  // a new run and a new source read again
  EXPECT_EQ(lines().back(), "4 2");
  EXPECT_EQ(lines()[lines().size() - 2], "255 1");
}

TEST_F(ScriptPixelTest, PutAndCopyWriteOnePixel) {
  // The put writes (1, 1), index 3, with green 128 / 255 times alpha 0.5. The copy names its
  // target first: (0, 1), index 2, receives the red of (1, 0).
  auto result = run("obj.putpixel(1, 1, 0xFF8000, 0.5) obj.copypixel(0, 1, 1, 0)", image());
  std::vector<Pixel> pixels = readPixels(result.image->texture.get());
  expectNear(pixels[3], {0.5f, 128 / 255.0f * 0.5f, 0, 0.5f}, "premultiplied put");
  expectNear(pixels[2], {1, 0, 0, 1}, "copied within the image: to x1, y1 from x2, y2");
  expectNear(pixels[1], {1, 0, 0, 1}, "the source");
  // From the frame into the image, and "yc" colours into the frame.
  result =
      run("obj.pixeloption('get', 'frm') obj.copypixel(0, 0, 3, 1)\n"
          "obj.pixeloption('put', 'framebuffer') obj.pixeloption('type', 'yc') obj.putpixel(2, 0, 4096, 0, 0, 4096)\n"
          "print(obj.putpixel())",
          image());
  pixels = readPixels(result.image->texture.get());
  // (3, 1) lies outside the 2 x 2 image, so blue can come from the frame alone.
  expectNear(pixels[0], {0, 0, 1, 1}, "copied from the frame");
  expectNear(readPixels(frame->texture.get())[2], {1, 1, 1, 1}, "white from yc");
  EXPECT_EQ(lines().back(), "4 2");
}

TEST_F(ScriptPixelTest, DataFunctionsTransferWholeImages) {
  // bgra bytes read back as rgba swap red and blue.
  auto result = run(
      "local d, w, h = obj.getpixeldata('object', 'bgra') print(w, h) obj.putpixeldata('object', d, w, h)", image());
  std::vector<Pixel> pixels = readPixels(result.image->texture.get());
  expectNear(pixels[1], {0, 0, 1, 1}, "red became blue");
  EXPECT_EQ(lines().back(), "2 2");

  // The 16 bytes of the 2 x 2 image are more than the 8 that 1 x 2 needs. The image takes the new
  // size, and obj.w and obj.h follow it at once.
  result = run("local d = obj.getpixeldata('object') obj.putpixeldata('object', d, 1, 2) print(obj.w, obj.h)", image());
  EXPECT_EQ(lines().back(), "1 2");
  EXPECT_EQ(result.image->width, 1u);
  EXPECT_EQ(result.image->height, 2u);

  // These refusals are logged and the script goes on. A 2 x 2 picture does not fit the 4 x 2
  // frame; an unknown format or buffer returns no values, hence "0 0".
  run("local d = obj.getpixeldata('object') obj.putpixeldata('framebuffer', d, 2, 2)\n"
      "print(select('#', obj.getpixeldata('object', 'xyz')), select('#', obj.getpixeldata('nothing')))\n"
      "obj.putpixeldata('cache:a', d, 2, 2) print(select(2, obj.getpixeldata('cache:a')))",
      image());
  const auto all = lines();
  // The log still holds lines of the earlier runs, so the last five are taken.
  const std::vector<std::string> tail(all.end() - 5, all.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"different buffer size", "invalid format type. name=xyz",
                                            "invalid buffer type. name=nothing", "0 0", "2 2"}));
  expectNear(readPixels(frame->texture.get())[0], {0, 0, 1, 1}, "the frame is untouched");
}

TEST_F(ScriptPixelTest, ShortDataIsRefused) {
  // One pixel is 4 bytes, far below the 64,000,000 that 4000 x 4000 needs. The 16-byte buffer
  // falls short of 3 x 2, which needs 24, but exactly fills 2 x 2 further down.
  auto one = std::shared_ptr<Media::ResourceBuffer>(GpuTest::makeSolidImage(1, 1, {1, 1, 1, 1}));
  const struct {
    const char* code;
    const char* error;
    Plugin::ScriptOrigin origin;
  } cases[] = {
      {"obj.putpixeldata('object', obj.getpixeldata('object'), 4000, 4000)", "invalid userdata size",
       Plugin::ScriptOrigin::TrustedFile},
      {"obj.putpixeldata('object', obj.getpixeldata('object'), 20000, 1)", "invalid buffer size",
       Plugin::ScriptOrigin::TrustedFile},
      {"obj.putpixeldata('object', obj.data('buf'), 3, 2)", "invalid userdata size", Plugin::ScriptOrigin::ProjectRun},
      {"obj.putpixeldata('object', 5, 1, 1)", "invalid userdata", Plugin::ScriptOrigin::TrustedFile},
  };
  for (const auto& c : cases) {
    const std::string header = "--data@buf:16\n";
    EXPECT_NE(errorOf(header + c.code, one, c.origin).find(c.error), std::string::npos) << c.code;
  }
  // What fits is written; nothing for sizes below 1.
  auto result =
      run("--data@buf:16\nobj.putpixeldata('object', obj.data('buf'), 2, 2) print(obj.w)\n"
          "obj.putpixeldata('object', obj.data('buf'), 0, 5) print(obj.w)",
          one, Plugin::ScriptOrigin::ProjectRun);
  EXPECT_EQ(result.image->width, 2u);
  const auto all = lines();
  EXPECT_EQ(std::vector<std::string>(all.end() - 2, all.end()), (std::vector<std::string>{"2", "2"}));
}

}  // namespace
