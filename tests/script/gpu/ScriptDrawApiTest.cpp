/*
 * Checks the drawing half of the script API: `obj.draw`, `obj.drawpoly`, `obj.setoption` and
 * `obj.getoption`. A script runs against the fixture's `target`, and the tests then read pixels
 * from the frame or from the cached `tempbuffer`, or look at the fields the options left in
 * `target`. Where possible the reference picture is the object's own output, drawn without a
 * script, so script drawing is held to the same result. The frame and `target` keep their state
 * between runs, so tests clear the frame or preset a field before a run whose outcome could
 * otherwise come from an earlier one.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effects/objects/CameraControl.h"
#include "graphics/VertexList.h"
#include "render/WalkStore.h"
#include "tests/script/gpu/ScriptDrawTestSupport.h"

namespace {

using GpuTest::Pixel;
using namespace ScriptDrawTest;

// The frame is 32 x 16, so the centre is (16, 8). An undistorted 4 x 4 image drawn there covers x
// 14 to 17 and y 6 to 9, that is from `kCx - 2` to `kCx + 1`.
constexpr uint32_t kCx = kWidth / 2, kCy = kHeight / 2;

class ScriptDrawApiTest : public ScriptDrawFixture {
 protected:
  // Four opaque columns: red, green, blue, white; 4 x 4.
  static std::shared_ptr<Media::ResourceBuffer> columns() {
    // Every column has its own colour, so a shifted, mirrored or stretched drawing changes some
    // pixel.
    std::vector<Pixel> pixels;
    for (int y = 0; y < 4; ++y) {
      for (const Pixel& p : {Pixel{1, 0, 0, 1}, Pixel{0, 1, 0, 1}, Pixel{0, 0, 1, 1}, Pixel{1, 1, 1, 1}})
        pixels.push_back(p);
    }
    return std::shared_ptr<Media::ResourceBuffer>(GpuTest::makeImage(4, 4, pixels));
  }
  // The frame as the object's own output draws the image over the background.
  std::vector<Pixel> ownOutput(const std::shared_ptr<Media::ResourceBuffer>& image) {
    // Cleared before drawing so the image lies over the plain background, and again afterwards so
    // that a script run next starts from the same frame. Drawing goes through a copy, which keeps
    // changes to the render object's own fields out of `target`.
    clearFrame(background);
    Render::RenderObject copy = target;
    output->outputVideo(copy, *frame, image);
    std::vector<Pixel> pixels = framePixels();
    clearFrame(background);
    return pixels;
  }
  // The pixel counts must agree before the loop, since `expected` is indexed by the positions of
  // `got`.
  void expectFrame(const std::vector<Pixel>& expected, const std::string& where) {
    const std::vector<Pixel> got = framePixels();
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) expectNear(got[i], expected[i], where + " pixel " + std::to_string(i));
  }
};

TEST_F(ScriptDrawApiTest, DrawGivesTheObjectsOwnOutputAndAppliesItsArguments) {
  // The reference has to be taken before the script runs, because taking it clears the frame.
  const std::vector<Pixel> own = ownOutput(columns());
  const auto result = run("obj.draw()", columns());
  EXPECT_TRUE(result.drawn);
  expectFrame(own, "obj.draw()");
  // The object's own view is unchanged by the draw.
  EXPECT_EQ(target.view.zoomX, 1.0f);

  clearFrame(background);
  // The arguments are x, y, z, zoom and alpha. Zoom 2 makes the image 8 x 8, covering x 12 to 19,
  // so the probes at 13 and 18 are inside, and those at 20 and 11 are just outside.
  run("obj.draw(0, 0, 0, 2, 0.5)", solid(4, 4, {1, 0, 0, 1}));
  const std::vector<Pixel> pixels = framePixels();
  const Pixel half{0.5f, 0, 0.25f, 1};  // half red over the blue background
  // Inner texels of the doubled image (its edge pixels mix with the transparent border).
  expectNear(at(pixels, kWidth, kCx - 3, kCy - 3), half, "top-left of the doubled image");
  expectNear(at(pixels, kWidth, kCx + 2, kCy + 2), half, "bottom-right of the doubled image");
  expectNear(at(pixels, kWidth, kCx + 4, kCy), background, "outside it");
  expectNear(at(pixels, kWidth, kCx - 5, kCy), background, "outside it on the left");
}

TEST_F(ScriptDrawApiTest, TheDrawTargetTakesTheDrawsInsteadOfTheFrame) {
  // The 200 x 100 buffer has its centre at (100, 50), and `draw(10)` moves the image's centre to x
  // = 110. The four columns are then 108 to 111, with 107 and 112 clear. Column 100 is probed as
  // well, where part of an unshifted image would lie.
  const auto result =
      run("obj.setoption('drawtarget', 'tempbuffer', 200, 100) obj.draw(10)", solid(4, 4, {1, 0, 0, 1}));
  // Drawing into the temporary buffer does not count as the object having been drawn.
  EXPECT_FALSE(result.drawn);
  for (const Pixel& p : framePixels()) expectNear(p, background, "untouched frame");
  const auto buffer = cache->find("tempbuffer");
  ASSERT_NE(buffer, nullptr);
  ASSERT_EQ(buffer->width, 200u);
  ASSERT_EQ(buffer->height, 100u);
  const std::vector<Pixel> pixels = readPixels(buffer->texture.get());
  for (const uint32_t x : {108u, 111u}) expectNear(at(pixels, 200, x, 50), {1, 0, 0, 1}, "image " + std::to_string(x));
  for (const uint32_t x : {107u, 112u, 100u})
    expectNear(at(pixels, 200, x, 50), {0, 0, 0, 0}, "clear " + std::to_string(x));

  // Without a size the existing buffer keeps its contents; "frm" goes back to the frame.
  run("obj.setoption('drawtarget', 'tmp') obj.draw(-10) obj.setoption('drawtarget', 'frm') obj.draw()",
      solid(4, 4, {0, 1, 0, 1}));
  // Green now covers x 88 to 91, while the red from the earlier run is still at 110. The last
  // `draw()` of the script came after the switch back, so it must appear in the frame.
  const std::vector<Pixel> again = readPixels(cache->find("tempbuffer")->texture.get());
  expectNear(at(again, 200, 110, 50), {1, 0, 0, 1}, "kept");
  expectNear(at(again, 200, 90, 50), {0, 1, 0, 1}, "drawn");
  expectNear(at(framePixels(), kWidth, kCx, kCy), {0, 1, 0, 1}, "the frame again");
  EXPECT_NE(errorOf("obj.setoption('drawtarget', 'screen')").find("invalid drawtarget type"), std::string::npos);
}

TEST_F(ScriptDrawApiTest, TheBlendOptionShowsInBothPaths) {
  // Set before the clear because the frame is filled from it. Its three colour channels differ,
  // and multiplied by 0.5 they give 0.25, 0.5 and 0.125, which plain drawing of the grey would
  // not.
  background = {0.5f, 1, 0.25f, 1};
  const Pixel multiplied{0.25f, 0.5f, 0.125f, 1};
  clearFrame(background);
  run("obj.setoption('blend', 'mul') obj.draw()", solid(4, 4, {0.5f, 0.5f, 0.5f, 1}));
  expectNear(at(framePixels(), kWidth, kCx, kCy), multiplied, "frame");
  expectNear(at(framePixels(), kWidth, 0, 0), background, "outside");

  clearFrame(background);
  // Copying the frame first gives the temporary buffer both the background to multiply with and
  // the frame's size, which is why `kWidth` is the row length used to read it.
  run("obj.setoption('blend', 'mul') obj.copybuffer('tmp', 'frm') obj.setoption('drawtarget', 'tmp') obj.draw()",
      solid(4, 4, {0.5f, 0.5f, 0.5f, 1}));
  const std::vector<Pixel> pixels = readPixels(cache->find("tempbuffer")->texture.get());
  expectNear(at(pixels, kWidth, kCx, kCy), multiplied, "temporary buffer");
}

TEST_F(ScriptDrawApiTest, DrawPolyMapsTheImageOntoTheGivenVertices) {
  const std::vector<Pixel> own = ownOutput(columns());
  const auto shared = Media::VertexListQuadPosUv::setSharedQuad(4, 4);
  // A copy taken before the script runs, so that writes into the shared quad by `drawpoly` can be
  // seen afterwards.
  const std::vector<Media::XYZ_UV> sharedBefore = shared->vertices;
  // Corners at -2 and 2 span exactly the 4 x 4 image, so the result must equal the object's own
  // output pixel for pixel.
  run("obj.drawpoly(-2, -2, 0, 2, -2, 0, 2, 2, 0, -2, 2, 0)", columns());
  expectFrame(own, "12 numbers");
  // The quad of later objects is not the one this call drew with.
  ASSERT_EQ(shared->vertices.size(), sharedBefore.size());
  for (size_t i = 0; i < sharedBefore.size(); ++i) {
    EXPECT_EQ(shared->vertices[i].x, sharedBefore[i].x);
    EXPECT_EQ(shared->vertices[i].u, sharedBefore[i].u);
  }

  // 20 numbers: pixel coordinates past the image are cut to its edge (the whole image on the quad),
  // where the mirroring sampler would otherwise show it again backwards.
  const std::string quad = "-4, -2, 0, 4, -2, 0, 4, 2, 0, -4, 2, 0";
  clearFrame(background);
  // Without texture coordinates the whole image is used, which makes this the reference for the
  // next call.
  run("obj.setoption('sampler', 'mirror') obj.drawpoly(" + quad + ")", columns());
  const std::vector<Pixel> whole = framePixels();
  clearFrame(background);
  // The coordinates run to 8 on an image 4 wide. Cut to 4 they describe the whole image; left
  // alone they would reach u = 2, and the mirror sampler would show the columns a second time in
  // reverse.
  run("obj.setoption('sampler', 'mirror') obj.drawpoly(" + quad + ", 0, 0, 8, 0, 8, 4, 0, 4)", columns());
  expectFrame(whole, "20 numbers");
  // Ties the reference itself to known colours, as two equally wrong frames would also match. The
  // quad is 8 wide, so each column takes two pixels and white ends at `kCx + 3`.
  expectNear(at(whole, kWidth, kCx + 3, kCy), {1, 1, 1, 1}, "the last column at the right edge");

  // Per-vertex texture coordinates are 0..1: the left half of the image over the whole quad.
  clearFrame(background);
  // Four pixels across cover u from 0 to 0.5, which is two of the four columns: red on the left
  // two pixels and green on the right two.
  run("obj.setoption('sampler', 'dot') obj.drawpoly({{-2,-2,0,0,0},{2,-2,0,0.5,0},{2,2,0,0.5,1},{-2,2,0,0,1}})",
      columns());
  expectNear(at(framePixels(), kWidth, kCx - 2, kCy), {1, 0, 0, 1}, "form 5 left");
  expectNear(at(framePixels(), kWidth, kCx + 1, kCy), {0, 1, 0, 1}, "form 5 right");
}

// The number of values in an entry selects its form. Per vertex these are 3 for the position, then
// 2 for texture coordinates or 4 for a colour, then optionally 3 for a normal: 5, 7, 8 or 10. An
// entry holding a whole quad has four times as many: 20, 28, 32 or 40.
TEST_F(ScriptDrawApiTest, EveryEntryFormPlacesItsValues) {
  // A 4 x 4 square at the centre; colours red, texture coordinates over the whole image (green on the
  // left, blue on the right), normals towards the viewer.
  const std::string p[4] = {"-2,-2,0", "2,-2,0", "2,2,0", "-2,2,0"};
  const std::string uv[4] = {"0,0", "1,0", "1,1", "0,1"};
  const std::string px[4] = {"0,0", "4,0", "4,4", "0,4"};
  const std::string red = "1,0,0,1", normal = "0,0,-1";
  // The comma left after the last entry is valid in a Lua table.
  auto perVertex = [&](const std::function<std::string(int)>& entry) {
    std::string t = "{";
    for (int i = 0; i < 4; ++i) t += "{" + entry(i) + "},";
    return t + "}";
  };
  // One entry holds the quad grouped by kind: all four positions, then all four coordinates or
  // colours, then the normals. Texture coordinates here are in pixels (0 to 4), unlike the 0 to 1
  // of the per-vertex forms.
  auto perQuad = [&](bool textured, bool normals) {
    std::string t = "{{";
    for (int i = 0; i < 4; ++i) t += p[i] + ",";
    for (int i = 0; i < 4; ++i) t += (textured ? px[i] : red) + ",";
    if (normals) {
      for (int i = 0; i < 4; ++i) t += normal + ",";
    }
    t.pop_back();
    return t + "}}";
  };
  struct Case {
    const char* form;
    std::string table;
    bool textured;
  };
  const Case cases[] = {
      {"5", perVertex([&](int i) { return p[i] + "," + uv[i]; }), true},
      {"7", perVertex([&](int i) { return p[i] + "," + red; }), false},
      {"8", perVertex([&](int i) { return p[i] + "," + uv[i] + "," + normal; }), true},
      {"10", perVertex([&](int i) { return p[i] + "," + red + "," + normal; }), false},
      {"20", perQuad(true, false), true},
      {"28", perQuad(false, false), false},
      {"32", perQuad(true, true), true},
      {"40", perQuad(false, true), false},
  };
  // Green in the two left columns and blue in the two right. Neither is red, so a textured result
  // cannot be taken for a coloured one.
  std::vector<Pixel> halves;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) halves.push_back(x < 2 ? Pixel{0, 1, 0, 1} : Pixel{0, 0, 1, 1});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("form ") + c.form);
    clearFrame(background);
    // The coloured forms are given the image too, and must still show their own red.
    run("obj.setoption('sampler', 'dot') obj.drawpoly(" + c.table + ")",
        std::shared_ptr<Media::ResourceBuffer>(GpuTest::makeImage(4, 4, halves)));
    const std::vector<Pixel> pixels = framePixels();
    expectNear(at(pixels, kWidth, kCx - 2, kCy - 2), c.textured ? halves[0] : Pixel{1, 0, 0, 1}, "top left");
    // Index 3 is the right end of the first row, so blue is expected for the textured forms.
    expectNear(at(pixels, kWidth, kCx + 1, kCy + 1), c.textured ? halves[3] : Pixel{1, 0, 0, 1}, "bottom right");
    expectNear(at(pixels, kWidth, kCx + 2, kCy), background, "outside");
  }
}

TEST_F(ScriptDrawApiTest, DrawPolyDrawsColouredTrianglesWithoutAnImage) {
  const std::string entries =
      "{{-4,-4,0,1,0,0,1},{4,-4,0,1,0,0,1},{-4,4,0,1,0,0,1},{4,-4,0,0,1,0,1},{4,4,0,0,1,0,1},{-4,4,0,0,1,0,1}}";
  // The 3 groups the six entries into two triangles that split an 8 x 8 square along its diagonal,
  // red towards the top left and green towards the bottom right.
  const auto result = run("obj.drawpoly(" + entries + ", 3)");
  EXPECT_TRUE(result.drawn);
  const std::vector<Pixel> pixels = framePixels();
  expectNear(at(pixels, kWidth, kCx - 3, kCy - 3), {1, 0, 0, 1}, "first triangle");
  expectNear(at(pixels, kWidth, kCx + 2, kCy + 2), {0, 1, 0, 1}, "second triangle");
  expectNear(at(pixels, kWidth, kCx + 6, kCy), background, "outside");

  struct Case {
    std::string code;
    const char* error;
  };
  // Six entries do not divide into groups of 4. Two do divide into groups of 1, yet that is
  // refused too, and with the vertex message although the entries also differ in length. With an
  // accepted count of 3, the differing length is what gets reported.
  const Case cases[] = {
      {"obj.drawpoly(" + entries + ", 4)", "invalid vertex num (6/4)"},
      {"obj.drawpoly({{1,2,3,4,5,6},{1,2,3,4,5,6},{1,2,3,4,5,6},{1,2,3,4,5,6}})", "invalid number of argument"},
      {"obj.drawpoly({{1,2,3,4,5,6,7},{1,2,3,4,5,6}}, 1)", "invalid vertex num (2/1)"},
      {"obj.drawpoly({{1,2,3,4,5,6,7},{1,2,3,4,5,6},{1,2,3,4,5,6,7}}, 3)", "invalid number of argument"},
      {"obj.drawpoly({5})", "argument not table"},
      {"obj.drawpoly(1, 2, 3)", "number expected"},
  };
  for (const Case& c : cases)
    EXPECT_NE(errorOf(c.code).find(c.error), std::string::npos) << c.code << ": " << errorOf(c.code);
}

TEST_F(ScriptDrawApiTest, SetOptionStoresTheObjectsDrawingState) {
  struct Case {
    const char* code;
    int32_t blend;
  };
  // Numbers are held to the range 0 to 30, names map to their own number, and a string of digits
  // is read as a number.
  const Case blends[] = {{"obj.setoption('blend', 99)", 30},
                         {"obj.setoption('blend', -5)", 0},
                         {"obj.setoption('blend', 'alpha_add')", 20},
                         {"obj.setoption('blend', 'screen')", 4},
                         {"obj.setoption('blend', '7')", 7}};
  for (const Case& c : blends) {
    // 13 is none of the expected values, so a call that changed nothing would fail.
    target.view.blendMode = 13;
    run(c.code);
    EXPECT_EQ(target.view.blendMode, c.blend) << c.code;
  }
  EXPECT_NE(errorOf("obj.setoption('blend', 'foo')").find("invalid blend type"), std::string::npos);

  run("obj.setoption('sampler', 'dot')");
  EXPECT_NE(target.view.sampler, nullptr);
  // The sampler set by the run before is still in `target`, so null here shows that the empty name
  // cleared it.
  run("obj.setoption('sampler', '')");
  EXPECT_EQ(target.view.sampler, nullptr);
  // Sets a sampler first, because the field is already null and a call without a name would
  // otherwise prove nothing.
  run("obj.setoption('sampler', 'clamp') obj.setoption('sampler')");
  EXPECT_EQ(target.view.sampler, nullptr);
  EXPECT_NE(errorOf("obj.setoption('sampler', 'wrap')").find("invalid shader sampler type"), std::string::npos);

  // The two literals join with no space between the calls, which Lua accepts. Culling takes a
  // number other than 0 as true, and `draw_state` alone makes the run count as drawn, with no draw
  // call in the script.
  const auto result =
      run("obj.setoption('culling', 5) obj.setoption('billboard', 2) obj.setoption('focus_mode', 'no_resize')"
          "obj.setoption('draw_state', true) obj.setoption('antialias', 1)");
  EXPECT_TRUE(target.view.culling);
  EXPECT_EQ(target.view.billboard, 2);
  EXPECT_TRUE(target.noResize);
  EXPECT_FALSE(target.fixedSize);
  EXPECT_TRUE(result.drawn);

  // A misspelt option is logged and the script goes on.
  run("obj.setoption('blnd', 3) print('after')");
  const auto all = lines();
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all[all.size() - 2], "invalid set option name=blnd");
  EXPECT_EQ(all.back(), "after");
}

TEST_F(ScriptDrawApiTest, GetOptionAnswersAboutTheObjectAndItsNeighbours) {
  auto skipped = std::make_shared<Effect::ScriptFilter>(L"Skipped");
  skipped->createResource();
  skipped->disabled = true;
  auto other = std::make_shared<Effect::ScriptFilter>(L"Other");
  other->createResource();
  // The order matters: the offsets given to `script_name` count from the running script, so 1 is
  // the disabled effect and 2 the one after it. With the third argument true, disabled effects are
  // passed over and 1 gives "Other".
  object->effects.push_back(skipped);
  object->effects.push_back(other);
  run("print(obj.getoption('script_name'), obj.getoption('script_name', 1), obj.getoption('script_name', 1, true))"
      "print(obj.getoption('script_name', 2), '[' .. obj.getoption('script_name', -1) .. ']',"
      " '[' .. obj.getoption('script_name', 3) .. ']')"
      "print(obj.getoption('section_num'), obj.getoption('multi_object'), obj.getoption('camera_mode'), "
      "obj.getoption('gui'))");
  const auto all = lines();
  ASSERT_GE(all.size(), 3u);
  EXPECT_EQ(all[all.size() - 3], "Test Skipped Other");
  // An offset with no script gives an empty string. A nil would have raised an error in the
  // concatenation.
  EXPECT_EQ(all[all.size() - 2], "Other [] []");
  EXPECT_EQ(all.back(), "1 false false false");
  // A number item of the script's own header moves with the built-in no-movement movement.
  run("--track0:Size,0,100,50\nprint(obj.getoption('track_mode', 0))");
  EXPECT_EQ(lines().back(), "0");
  // The header declares only track 0, so index 3 names no item.
  EXPECT_NE(errorOf("--track0:Size,0,100,50\nobj.getoption('track_mode', 3)").find("invalid track name"),
            std::string::npos);
  EXPECT_NE(errorOf("obj.getoption('nothing')").find("invalid get option name"), std::string::npos);
  EXPECT_NE(errorOf("obj.getoption('camera_param')").find("no camera control"), std::string::npos);
  EXPECT_NE(errorOf("obj.setoption('camera_param', {})").find("no camera control"), std::string::npos);
}

TEST_F(ScriptDrawApiTest, CameraParametersAreSetAndReadBackUnderACameraControl) {
  auto cameraObject = std::make_shared<Edit::Object>(nullptr);
  cameraObject->end = 59;
  auto camera = std::make_shared<Effect::CameraControl>();
  camera->createResource();
  cameraObject->effects = {camera};
  // The script finds its camera through `target`, so this must be set before the run. Without it,
  // `camera_param` fails in both directions and `camera_mode` is false, as the test above checks.
  target.view.camera = cameraObject;
  target.walkStore = std::make_shared<Render::WalkStore>();

  // Fields left out of the table (z, d, tx) read back as 0. The fractions are powers of two, so
  // they print exactly even after being stored as floats.
  run("obj.setoption('camera_param', {x = 10, y = -20, ux = 0.25, uy = -1, uz = 0.5})\n"
      "local p = obj.getoption('camera_param')\n"
      "print(p.x, p.y, p.z, p.d, p.tx, p.ux, p.uy, p.uz, obj.getoption('camera_mode'))");
  EXPECT_EQ(lines().back(), "10 -20 0 0 0 0.25 -1 0.5 true");
  const auto* state = camera->findState(target);
  ASSERT_NE(state, nullptr);
  // The script wrote -1 and reads -1 back, so the sign is turned both on the way in and on the way
  // out. The up vector's z behaves the same way, while the eye's x is stored as given.
  EXPECT_EQ(state->own.up.y, 1.0f);  // kept with its sign flipped
  EXPECT_EQ(state->own.up.z, -0.5f);
  EXPECT_EQ(state->own.eye.x, 10.0f);
}

}  // namespace
