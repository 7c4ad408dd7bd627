/*
 * Builds a script, an object that carries it, a frame and a render object tied together, so that a
 * test can pass a script text to run() and then look at the returned image, the frame's pixels or
 * the logged lines. The render object holds plain pointers to the scene, the frame and the cache,
 * so these are made before it is wired up, and it is cleared first on the way down. Files written
 * with writeFile() are found by their bare names, because run() gives the temporary folder as the
 * script's folder. A derived fixture may put other file hooks in place once SetUp() is done.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "effect/EffectBase.h"
#include "effects/objects/BasicOutput.h"
#include "foundation/Singleton.h"
#include "foundation/Text.h"
#include "graphics/ImageService.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/CacheService.h"
#include "render/RenderObject.h"
#include "render/ResourceCache.h"
#include "render/cache/MediaFileHooks.h"
#include "script/ScriptEffect.h"
#include "script/ScriptService.h"
#include "tests/graphics/gpu/GpuTestSupport.h"
#include "tests/script/ScriptTestSupport.h"

// The scripts' drawing fixture: a 32 x 16 frame of one colour, an object drawn by the standard
// output (whose first effect gives no picture of its own), the script under test after it, the
// temporary images and the image cache reading files of a script folder made for the test.
namespace ScriptDrawTest {

using GpuTest::Pixel;

constexpr uint32_t kWidth = 32, kHeight = 16;
constexpr float kTolerance = 2e-3f;  // float16 frames

// Its kind is Input and its name is "solid"; ScriptEffectApiTest registers it to show that
// obj.effect refuses an effect that is not a filter.
class NoPictureInput final : public Effect::EffectBase {
 public:
  NoPictureInput()
      : EffectBase(L"solid", Effect::EffectKind::Input, Effect::EffectMedia::Video, Effect::EffectMenuClass::Video) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return std::make_shared<NoPictureInput>(); }
};

class ScriptDrawFixture : public GpuTest::GpuFixture {
 protected:
  void SetUp() override {
    GpuFixture::SetUp();
    // A writable array, since mkdtemp puts the real name over the X's in place.
    char pattern[] = "/tmp/kinelo-scripts-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    caches = std::make_unique<System::Singleton<Cache::CacheService>>();
    // Reads any source as a still image and ignores the number passed with it, so a test of video
    // files needs other hooks.
    Cache::MediaFileHooks::instance().readVideo = [](const std::wstring& source, int32_t) {
      return Media::ImageService().loadFromFile(source);
    };
    scene = std::make_unique<Edit::Scene>(0, 0);
    scene->width = kWidth;
    scene->height = kHeight;
    script = std::make_shared<Effect::ScriptFilter>(L"Test");
    script->createResource();
    output = std::make_shared<Effect::VideoOutput>();
    object = std::make_shared<Edit::Object>(nullptr);
    object->layer = 0;
    object->end = 59;
    object->effects = {std::make_shared<NoPictureInput>(), output, script};
    frame = std::make_unique<Media::RenderBuffer>();
    frame->createTexture2D(kWidth, kHeight);
    clearFrame(background);
    cache = std::make_unique<Render::ResourceCache>(1 << 24);
    target.scene = scene.get();
    target.renderKind = Effect::EffectContext::RenderKind::Video;
    target.view.target = frame.get();
    target.resourceCache = cache.get();
    // The vector's count-and-value constructor: a group of one, the object itself.
    target.groupList = std::make_shared<std::vector<std::shared_ptr<Edit::Object>>>(1, object);
    target.setCurrentObject(object);
  }
  void TearDown() override {
    // Must come first: the old value points at the frame and the cache freed below and shares
    // ownership of the object.
    target = Render::RenderObject();
    object.reset();
    script.reset();
    output.reset();
    cache.reset();
    frame.reset();
    (*caches)->image.stop();
    caches.reset();
    // The hooks are reached through instance() and outlive the fixture, so the reader set in SetUp
    // would otherwise carry over into the next test.
    Cache::MediaFileHooks::instance() = Cache::MediaFileHooks{};
    std::filesystem::remove_all(folder);
    GpuFixture::TearDown();
  }

  void clearFrame(const Pixel& color) {
    context().clearRenderTargetView(frame->createRenderTargetView(), color.data());
  }
  // The name may contain subfolders, which are made first; binary mode keeps the bytes as given.
  void writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(folder + "/" + name).parent_path());
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // The text goes in twice, once as the script's content and once as what is run. Exceptions of
  // the script pass through to the caller.
  Effect::ScriptEffect::RunResult run(const std::string& text, std::shared_ptr<Media::ResourceBuffer> image = nullptr) {
    ScriptTest::setScript(*script, {L"Test", text}, System::toWide(folder));
    script->resource()->info.origin = Plugin::ScriptOrigin::TrustedFile;
    return script->runEffectScript(target, std::move(image), text);
  }
  // Gives the message of the exception, or an empty string if the script ends normally, so a
  // search for part of a message fails when nothing was thrown.
  std::string errorOf(const std::string& text, std::shared_ptr<Media::ResourceBuffer> image = nullptr) {
    try {
      run(text, std::move(image));
    } catch (const std::exception& e) {
      return e.what();
    }
    return {};
  }
  std::vector<std::string> lines() { return linesOf("Test"); }
  std::vector<Pixel> framePixels() { return readPixels(frame->texture.get()); }
  // Rows follow one another: with width 32, x 3 and y 2 the index is 2 * 32 + 3 = 67. An index
  // past the end throws.
  static Pixel at(const std::vector<Pixel>& pixels, uint32_t width, uint32_t x, uint32_t y) {
    return pixels.at(static_cast<size_t>(y) * width + x);
  }
  static void expectNear(const Pixel& actual, const Pixel& expected, const std::string& where) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual[c], expected[c], kTolerance) << where << " channel " << c;
  }
  static std::shared_ptr<Media::ResourceBuffer> solid(uint32_t w, uint32_t h, const Pixel& color) {
    return std::shared_ptr<Media::ResourceBuffer>(GpuTest::makeSolidImage(w, h, color));
  }

  Pixel background{0, 0, 0.5f, 1};
  std::string folder;
  std::unique_ptr<System::Singleton<Cache::CacheService>> caches;
  std::unique_ptr<Edit::Scene> scene;
  std::shared_ptr<Effect::ScriptFilter> script;
  std::shared_ptr<Effect::VideoOutput> output;
  std::shared_ptr<Edit::Object> object;
  std::unique_ptr<Media::RenderBuffer> frame;
  std::unique_ptr<Render::ResourceCache> cache;
  Render::RenderObject target;
  // A direct member, so it exists before SetUp() and still after TearDown() has let go of the
  // script.
  System::Singleton<Plugin::ScriptService> scripts;
};

}  // namespace ScriptDrawTest
