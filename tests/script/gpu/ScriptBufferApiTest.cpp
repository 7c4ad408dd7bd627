/*
 * Runs short Lua scripts through the shared drawing fixture and checks what `obj.copybuffer` and
 * `obj.clearbuffer` do to the frame, the object's image and the images kept in the resource cache.
 * Each result is read from up to three places: the lines the script printed, the image in the
 * run's result, and the pixels read back from the frame or a cached image. Rejected calls go
 * through `errorOf`, which gives the error text to search. State in the cache and the frame
 * outlives a run, so the copy test resets both before each case, while the clear test builds on
 * what earlier runs left.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/graphics/ImageFixtures.h"
#include "tests/script/gpu/ScriptDrawTestSupport.h"

namespace {

using GpuTest::Pixel;
using namespace ScriptDrawTest;

class ScriptBufferApiTest : public ScriptDrawFixture {
 protected:
  // A 3 x 2 opaque PNG: red, green, blue / white, black, grey 0x80.
  std::vector<uint8_t> picturePng() {
    // Bytes are RGBA, row by row, so texel 4 (second row, middle) is the black one. Six different
    // colours make a swapped row, column or channel show up.
    ImageFixtures::Picture picture{
        3, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255, 128, 128, 128, 255}};
    return ImageFixtures::png8(picture, true);
  }
  // The sizes are asserted first because the loop indexes six texels. A failed ASSERT leaves only
  // this helper, so the calling check goes on after it.
  void expectPicture(const Media::ResourceBuffer& image, const std::string& where) {
    ASSERT_EQ(image.width, 3u) << where;
    ASSERT_EQ(image.height, 2u) << where;
    const std::vector<Pixel> pixels = readPixels(image.texture.get());
    const float grey = 128 / 255.0f;
    const Pixel expected[6] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1},
                               {1, 1, 1, 1}, {0, 0, 0, 1}, {grey, grey, grey, 1}};
    for (size_t i = 0; i < 6; ++i) expectNear(pixels[i], expected[i], where + " texel " + std::to_string(i));
  }
};

// Each case is one script with its object image. A case with `error` set only has its message
// checked; the others are compared by printed lines and then by their optional `check`.
TEST_F(ScriptBufferApiTest, CopyBufferMovesWholeImagesBetweenTheNamedBuffers) {
  writeFile("pictures/a.png", picturePng());
  const Pixel red{1, 0, 0, 1};
  struct Case {
    const char* what;
    std::string code;
    std::shared_ptr<Media::ResourceBuffer> image;
    std::string error;                 // part of the error, or empty
    std::vector<std::string> printed;  // the script's lines
    std::function<void(const Effect::ScriptEffect::RunResult&)> check;
  };
  // Names the same file as the relative case, so both ways of resolving a path are held against
  // one picture.
  const std::string absolute = folder + "/pictures/a.png";
  const std::vector<Case> cases = {
      {"the frame is no short destination",
       "obj.copybuffer('frm', 'obj')",
       solid(2, 2, red),
       "invalid buffer type",
       {},
       {}},
      {"the frame into the object, with its size at once",
       "print(obj.copybuffer('obj', 'frm'), obj.w, obj.h)",
       solid(2, 2, red),
       "",
       {"true 32 16"},
       [&](const auto& r) {
         ASSERT_NE(r.image, nullptr);
         for (const Pixel& p : readPixels(r.image->texture.get())) expectNear(p, background, "frame copy");
       }},
      {"no object image copies nothing and makes no tempbuffer",
       "print(obj.copybuffer('tmp', 'obj'))",
       nullptr,
       "",
       {"false"},
       [&](const auto&) { EXPECT_EQ(cache->find("tempbuffer"), nullptr); }},
      {"a tempbuffer of another size does not go into the frame",
       "obj.clearbuffer('tempbuffer', 4, 4, 0xff0000) obj.copybuffer('framebuffer', 'tmp')",
       nullptr,
       "different buffer size",
       {},
       {}},
      {"a tempbuffer of the frame's size replaces it, unblended",
       "obj.clearbuffer('tempbuffer', 32, 16) print(obj.copybuffer('framebuffer', 'tempbuffer'))",
       nullptr,
       "",
       {"true"},
       [&](const auto&) {
         for (const Pixel& p : framePixels()) expectNear(p, {0, 0, 0, 0}, "replaced frame");
       }},
      {"the object into a cache name and back",
       "obj.copybuffer('cache:a', 'obj') obj.clearbuffer('object', 1, 1)"
       " print(obj.copybuffer('obj', 'cache:a'), obj.w, obj.h)",
       solid(5, 3, red),
       "",
       {"true 5 3"},
       [&](const auto& r) {
         // Index 14 is the last texel of the 5 x 3 image (2 * 5 + 4). The object was cleared to 1
         // x 1 in between, so its size and colour can only have come back from the cache.
         ASSERT_NE(r.image, nullptr);
         expectNear(readPixels(r.image->texture.get())[14], red, "cloned back");
       }},
      {"an image beside the script, '\\' read as a separator",
       "print(obj.copybuffer('obj', 'image:pictures\\\\a.png'), obj.w, obj.h)",
       nullptr,
       "",
       {"true 3 2"},
       [&](const auto& r) {
         // The four backslashes in the C++ literal are two in the Lua source and a single one in
         // the string the script passes.
         ASSERT_NE(r.image, nullptr);
         expectPicture(*r.image, "relative");
       }},
      {"an absolute image path into a temporary image",
       "print(obj.copybuffer('cache:p', 'image:" + absolute + "'))",
       nullptr,
       "",
       {"true"},
       [&](const auto&) {
         const auto stored = cache->find("cache:p");
         ASSERT_NE(stored, nullptr);
         expectPicture(*stored, "absolute");
       }},
      {"an unreadable image leaves the object as it was",
       "print(obj.copybuffer('obj', 'image:missing.png'), obj.w)",
       solid(2, 2, red),
       "",
       {"false 2"},
       [&](const auto& r) {
         // A failed load returns false instead of raising an error, and the object's image and
         // width must survive it.
         ASSERT_NE(r.image, nullptr);
         expectNear(readPixels(r.image->texture.get())[0], red, "kept");
       }},
      {"an image is no source for the frame",
       "obj.copybuffer('framebuffer', 'image:pictures/a.png')",
       nullptr,
       "invalid buffer type",
       {},
       {}},
      {"an unknown source", "obj.copybuffer('object', 'elsewhere')", nullptr, "invalid buffer type", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clearFrame(background);
    // A new cache for each case keeps a `tempbuffer` or `cache:` image of one case from satisfying
    // the next. The target holds a plain pointer to it, so it must be pointed at the new cache
    // before any script runs.
    cache = std::make_unique<Render::ResourceCache>(1 << 24);
    target.resourceCache = cache.get();
    if (!c.error.empty()) {
      EXPECT_NE(errorOf(c.code, c.image).find(c.error), std::string::npos) << errorOf(c.code, c.image);
      continue;
    }
    // The printed lines pile up over the cases, so only those added after this count are compared.
    // An empty `printed` therefore also demands that the script printed nothing.
    const size_t before = lines().size();
    const auto result = run(c.code, c.image);
    const auto all = lines();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()), c.printed);
    // Cases without a check leave the function empty, and calling an empty `std::function` would
    // throw.
    if (c.check) c.check(result);
  }
}

TEST_F(ScriptBufferApiTest, ClearBufferFillsOrMakesTheBuffer) {
  const Pixel red{1, 0, 0, 1};
  EXPECT_NE(errorOf("obj.clearbuffer('object', 0, 10)", solid(2, 2, red)).find("invalid buffer size"),
            std::string::npos);
  EXPECT_NE(errorOf("obj.clearbuffer('nothing')").find("invalid buffer type"), std::string::npos);

  // With a size and no colour the object gets a new image of that size, fully transparent. The
  // script sees the new `obj.w` and `obj.h` within the same run.
  auto result = run("obj.clearbuffer('object', 320, 240) print(obj.w, obj.h)", solid(2, 2, red));
  ASSERT_NE(result.image, nullptr);
  EXPECT_EQ(result.image->width, 320u);
  EXPECT_EQ(result.image->height, 240u);
  EXPECT_EQ(lines().back(), "320 240");
  // Row 120, column 160: the middle of the 320 x 240 image.
  expectNear(readPixels(result.image->texture.get())[320 * 120 + 160], {0, 0, 0, 0}, "transparent");

  // A single number after the buffer name is a colour, not a width. The fill replaces the
  // half-transparent green instead of blending over it, and 0xff0000 comes out with alpha 1.
  result = run("obj.clearbuffer('object', 0xff0000)", solid(4, 2, {0, 0.5f, 0, 0.5f}));
  ASSERT_NE(result.image, nullptr);
  for (const Pixel& p : readPixels(result.image->texture.get())) expectNear(p, red, "opaque red");

  // The frame keeps its size whatever size is given.
  run("obj.clearbuffer('framebuffer', 640, 480, 0)");
  EXPECT_EQ(frame->width, kWidth);
  // An explicit colour of 0 is opaque black, whereas leaving the colour out gives transparent
  // pixels.
  for (const Pixel& p : framePixels()) expectNear(p, {0, 0, 0, 1}, "opaque black frame");

  // A missing cache name is skipped without a size and made with one.
  run("obj.clearbuffer('cache:x', 0x00ff00)");
  EXPECT_EQ(cache->find("cache:x"), nullptr);
  run("obj.clearbuffer('cache:x', 3, 2, 0x00ff00)");
  const auto made = cache->find("cache:x");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->width, 3u);
  for (const Pixel& p : readPixels(made->texture.get())) expectNear(p, {0, 1, 0, 1}, "green cache image");
}

}  // namespace
