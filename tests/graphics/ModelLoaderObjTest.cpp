/*
 * Feeds small OBJ and MTL texts to the model loader from memory and checks the meshes, colours,
 * texture paths, log warnings and error messages that come out. The fixture makes a scratch folder
 * with a few tiny files and installs a probe that accepts only png, so texture lookups depend on
 * nothing else on the machine. Its load() stands in for the file system: the given MTL text
 * answers each library request, and the requested paths are recorded. Most tests append faces to
 * one shared square, so the numbers in their face lines count from its four positions, normals and
 * texture coordinates. The last test runs the stored fuzz inputs through ModelFuzz::load instead.
 */
#include "graphics/ModelLoaderObj.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include "effect/MediaFileProbe.h"
#include "foundation/Text.h"
#include "tests/graphics/ModelFuzzInput.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace {

using Media::ModelBuffer;

// The input service's part of the texture check: png files open as video.
class PngProbe : public Effect::MediaFileProbe {
 public:
  bool opensAsSvg(const std::wstring&) override { return false; }
  bool loadsAsModel(const std::wstring&) override { return false; }
  // The answer depends on the extension alone, without a dot and in lower case, so the files in
  // the scratch folder need no real picture data.
  bool hasVideoReader(const std::wstring& extension) override { return extension == L"png"; }
  bool hasAudioReader(const std::wstring&) override { return false; }
  std::optional<MediaInfo> openVideo(const std::wstring&) override { return std::nullopt; }
  std::optional<MediaInfo> openAudio(const std::wstring&) override { return std::nullopt; }
};

// The temporary stream is closed at the end of the statement, so the file is complete on disk when
// the function returns.
void touch(const std::filesystem::path& path) { std::ofstream(path) << "x"; }

// The probe must be installed before a load that names a texture.
class ModelLoaderObjTest : public testing::Test {
 protected:
  void SetUp() override {
    Effect::MediaFileProbe::install(&probe_);
    folder_ = TestSupport::makeScratchFolder("model-loader");
    touch(folder_ / "wood.png");
    touch(folder_ / "1.png");
    touch(folder_ / "tex.png");
    touch(folder_ / "\xe3\x83\x86\xe3\x82\xaf.png");  // テク.png
    touch(folder_ / "notes.txt");
  }
  // The installed pointer refers to a member of this fixture, so it is taken back before the
  // fixture is destroyed.
  void TearDown() override { Effect::MediaFileProbe::install(nullptr); }

  // Ends with a slash, so that a test gets a full path by appending a bare file name.
  std::wstring directory() const { return System::toWide(folder_.string()) + L"/"; }

  // The OBJ text with every mtllib line reading mtl.
  std::shared_ptr<ModelBuffer> load(const std::string& obj, const std::string& mtl = "", bool mirror = false) {
    // After a call, opened_ holds the library paths of that load only, even when a test loads
    // several times.
    opened_.clear();
    const Media::ModelLoaderObj::FileOpener opener = [&](const std::wstring& path) -> std::optional<std::string> {
      opened_.push_back(path);
      if (mtl == "missing") return std::nullopt;
      return mtl;
    };
    // A new loader for each call: positions, materials and groups of an earlier load cannot leak
    // into the next.
    Media::ModelLoaderObj loader;
    return loader.loadFromMemory(obj, directory(), mirror, opener, nullptr);
  }

  PngProbe probe_;
  std::filesystem::path folder_;
  std::vector<std::wstring> opened_;
};

// Corners 1 to 4 run around the unit square from the origin. There are four each of v, vn and vt,
// so number 5 is the first one past the end, and a line a test appends becomes number 5.
const char* const kSquare =
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
    "vn 0 0 1\nvn 0 0 -1\nvn 1 0 0\nvn 0 1 0\n"
    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";

// Positions of a mesh as file numbers (1-based), found by matching x, y (negated back) and z.
std::vector<int> positionNumbers(const ModelBuffer::Mesh& mesh) {
  const float square[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  std::vector<int> out;
  for (const auto& v : mesh.vertices) {
    int number = 0;
    for (int i = 0; i < 4; ++i) {
      // Exact comparison works because 0 and 1 have exact float values and -0 equals 0. A vertex
      // that matches no corner keeps number 0, which no expected list contains.
      if (v.x == square[i][0] && -v.y == square[i][1]) number = i + 1;
    }
    out.push_back(number);
  }
  return out;
}

struct ErrorCase {
  const char* name;
  std::string obj;
  std::string mtl;
  const char* error;  // the start of what() of the standard errors, or a part of the program's
};

// Each case must throw, and its message must contain the given text. Corners without a normal
// number fail in stoi, while numbers outside 1 to 4 reach the index checks. The smallest 32-bit
// number is included because taking 1 from it does not fit in an int, yet the index error is still
// expected.
TEST_F(ModelLoaderObjTest, BadFilesFailWithTheirError) {
  const std::string square = kSquare;
  // The geometry here is valid and the material is requested, so the outcome depends on the MTL
  // text alone.
  const std::string withMaterial = square + "mtllib m.mtl\nusemtl a\nf 1//1 2//2 3//3\n";
  const ErrorCase cases[] = {
      {"bare position numbers", square + "f 1 2 3\n", "", "invalid stoi argument"},
      {"position and texture only", square + "f 1/1 2/2 3/3\n", "", "invalid stoi argument"},
      {"relative corners", square + "f -3//-3 -2//-2 -1//-1\n", "", "invalid vertex index"},
      {"position past the end", square + "f 1//1 2//1 5//1\n", "", "invalid vertex index"},
      {"texture past the end", square + "f 1/5/1 2/1/1 3/1/1\n", "", "invalid texture index"},
      {"normal past the end", square + "f 1//1 2//1 3//9\n", "", "invalid normal index"},
      {"only positions", "v 0 0 0\nv 1 0 0\nv 0 1 0\n", "", "no model object"},
      {"empty file", "", "", "no model object"},
      {"a number that does not read", "v 0 x 0\nf 1//1 1//1 1//1\n", "", "invalid stof argument"},
      {"a number out of range", "v 1e99 0 0\n", "", "stof argument out of range"},
      {"an index out of range", square + "f 99999999999//1 2//1 3//1\n", "", "stoi argument out of range"},
      {"the smallest position number", square + "f -2147483648//1 2//1 3//1\n", "", "invalid vertex index"},
      {"the smallest texture number", square + "f 1/-2147483648/1 2//1 3//1\n", "", "invalid texture index"},
      {"undefined material", square + "usemtl nothing\nf 1//1 2//2 3//3\n", "", "invalid unordered_map<K, T> key"},
      {"missing library", withMaterial, "missing", "mtllib file read failed"},
      {"Kd with two values", withMaterial, "newmtl a\nKd 1 1\n", "invalid Kd params"},
      {"Kd before newmtl", withMaterial, "Kd 1 1 1\nnewmtl a\n", "invalid material"},
      {"d before newmtl", withMaterial, "d 0.5\nnewmtl a\n", "invalid material"},
      {"map_Kd before newmtl", withMaterial, "map_Kd wood.png\nnewmtl a\n", "invalid material"},
      {"newmtl without a name", withMaterial, "newmtl\n", "invalid newmtl params"},
      {"clamp option", withMaterial, "newmtl a\nmap_Kd -clamp on wood.png\n", "invalid map option"},
      {"disp with a file", withMaterial, "newmtl a\ndisp bump.png\n", "invalid stof argument"},
      {"Tf without a number", withMaterial, "newmtl a\nTf red\n", "invalid stof argument"},
  };
  for (const ErrorCase& c : cases) {
    try {
      // A load that returns is the failure. ADD_FAILURE only records it, so the remaining cases
      // still run.
      load(c.obj, c.mtl);
      ADD_FAILURE() << c.name << ": loaded";
    } catch (const std::exception& e) {
      const std::string text = e.what();
      EXPECT_NE(text.find(c.error), std::string::npos) << c.name << ": " << text;
    }
  }
}

// File numbers start at 1 and the message gives the number less 1: the first corner, -3, is
// reported as -4. The message names loadFromFile although the text came from memory.
TEST_F(ModelLoaderObjTest, IndexErrorsNameTheZeroBasedIndex) {
  try {
    load(std::string(kSquare) + "f -3//-3 -2//-2 -1//-1\n");
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find("-4"), std::string::npos) << text;
    EXPECT_NE(text.find("Media::ModelLoaderObj::loadFromFile"), std::string::npos) << text;
  }
}

// Covers how face lines turn into triangles and which lines are skipped without an error.
TEST_F(ModelLoaderObjTest, FacesBecomeFansInGroups) {
  const std::string square = kSquare;
  // A quad face is the fan (1, 2, 3), (1, 3, 4); y is negated; normals are stored with -y.
  auto model = load(square + "f 1//1 2//2 3//3 4//4\n");
  ASSERT_EQ(model->meshes.size(), 1u);
  const ModelBuffer::Mesh& mesh = model->meshes[0];
  EXPECT_EQ(positionNumbers(mesh), (std::vector<int>{1, 2, 3, 1, 3, 4}));
  // Vertex 2 is corner 3, at (1, 1, 0), so its y becomes -1.
  EXPECT_EQ(mesh.vertices[2].y, -1.0f);
  EXPECT_EQ(mesh.vertices[5].ny, -1.0f);  // vn 0 1 0
  // Without usemtl a mesh gets the default: opaque mid grey.
  EXPECT_EQ(mesh.color, (std::array<float, 4>{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_EQ(mesh.scale, (std::array<float, 3>{100, 100, 100}));
  EXPECT_TRUE(mesh.texturePath.empty());

  // Texture coordinates by number; none gives (0, 0).
  model = load(square + "f 1/3/1 2//1 3/2/1\n");
  // Corner 1/3/1 takes the third vt line, (1, 1); corner 2//1 names none.
  EXPECT_EQ(model->meshes[0].vertices[0].u, 1.0f);
  EXPECT_EQ(model->meshes[0].vertices[0].v, 1.0f);
  EXPECT_EQ(model->meshes[0].vertices[1].u, 0.0f);

  // A "g" with a name after faces leaves a last mesh without vertices; two corners make nothing.
  model = load(square + "f 1//1 2//1 3//1\ng last\nf 1//1 2//1\n");
  ASSERT_EQ(model->meshes.size(), 2u);
  EXPECT_TRUE(model->meshes[1].vertices.empty());

  // "v" with two values adds no position: later numbers refer to shifted positions.
  model = load("v 9 9\nv 0 0 0\nv 1 0 0\nv 1 1 0\nvn 0 0 1\nf 1//1 2//1 3//1\n");
  // Had "v 9 9" been counted, number 1 would mean (9, 9) and the list would read 0, 1, 2.
  EXPECT_EQ(positionNumbers(model->meshes[0]), (std::vector<int>{1, 2, 3}));

  // A tab ends the token list: "v 1<tab>2 3" has one value and is skipped; CR LF ends lines too.
  model = load("v 5\t0 0\r\nv 0 0 0\r\nv 1 0 0\r\nv 1 1 0\r\nvn 0 0 1\r\n  f 1//1 2//1 3//1\r\n");
  EXPECT_EQ(positionNumbers(model->meshes[0]), (std::vector<int>{1, 2, 3}));
}

// A group's colour takes red, green and blue from Kd and its alpha from d, or from 1 - Tr: blue's
// Tr of 0.25 gives 0.75. The Ka and illum lines are accepted and leave the colour as it is.
TEST_F(ModelLoaderObjTest, MaterialsGoWithTheirGroups) {
  const std::string square = kSquare;
  const std::string mtl = "newmtl red\nKd 1 0 0\nd 0.5\nnewmtl blue\nKd 0 0 1\nTr 0.25\nKa 1 1 1\nillum 2\n";
  // usemtl, then g, then faces: one group with the material (the g keeps the empty group).
  auto model = load(square + "mtllib lib.mtl\nusemtl red\ng body\nf 1//1 2//1 3//1\n", mtl);
  ASSERT_EQ(model->meshes.size(), 1u);
  EXPECT_EQ(model->meshes[0].color, (std::array<float, 4>{1, 0, 0, 0.5f}));
  ASSERT_EQ(opened_.size(), 1u);
  // The opener receives the model's directory joined with the name from the mtllib line.
  EXPECT_EQ(opened_[0], directory() + L"lib.mtl");

  // Faces, g, faces: the second group has no material.
  model = load(square + "mtllib lib.mtl\nusemtl blue\nf 1//1 2//1 3//1\ng next\nf 1//1 3//1 4//1\n", mtl);
  ASSERT_EQ(model->meshes.size(), 2u);
  EXPECT_EQ(model->meshes[0].color, (std::array<float, 4>{0, 0, 1, 0.75f}));
  EXPECT_EQ(model->meshes[1].color, (std::array<float, 4>{0.5f, 0.5f, 0.5f, 1}));

  // The library and the material may come after the faces that use them.
  model = load("usemtl red\nf 1//1 2//1 3//1\n" + square + "mtllib lib.mtl\n", mtl);
  // Works only if numbers and material names are resolved after the whole text is read, since at
  // the face line neither positions nor materials exist yet.
  EXPECT_EQ(model->meshes[0].color[0], 1.0f);

  // A later newmtl of the same name continues the material; two libraries share the materials.
  model = load(square + "mtllib a.mtl\nmtllib b.mtl\nusemtl red\nf 1//1 2//1 3//1\n",
               "newmtl red\nKd 0 1 0\nnewmtl red\nd 0.25\n");
  // The second newmtl adds alpha 0.25 and keeps the green Kd set before it.
  EXPECT_EQ(model->meshes[0].color, (std::array<float, 4>{0, 1, 0, 0.25f}));
  EXPECT_EQ(opened_.size(), 2u);
}

struct TextureCase {
  const char* name;
  std::string mapLine;
  std::wstring texture;  // the file name under the folder; empty: none
  // Whether the load logs exactly one warning; a texture can also be absent without one.
  bool warns;
};

// In the offset case "1.png" starts with a number, so -o consumes it as its second value; no name
// is left, which gives no texture and no warning although 1.png exists. notes.txt exists too, but
// the probe has no reader for txt. The code page case spells its name in bytes that are not UTF-8
// and must still find the file that SetUp made under its UTF-8 name.
TEST_F(ModelLoaderObjTest, TextureFilesAreFoundBesideTheModel) {
  const TextureCase cases[] = {
      {"plain name", "map_Kd wood.png", L"wood.png", false},
      {"scale option", "map_Kd -s 1 1 1 tex.png", L"tex.png", false},
      {"two options", "map_Kd -o 0.5 0.5 -t 1 tex.png", L"tex.png", false},
      {"offset eats a numeric name", "map_Kd -o 0.5 1.png", L"", false},
      {"absolute path", "map_Kd /" + folder_.filename().string() + "/wood.png", L"", true},
      {"missing file", "map_Kd gone.png", L"", true},
      {"not a picture", "map_Kd notes.txt", L"", true},
      {"legacy code page name", "map_Kd \x83\x65\x83\x4e.png", L"テク.png", false},
      {"desktop separators", "map_Kd .\\wood.png", L"./wood.png", false},
  };
  const std::string obj = std::string(kSquare) + "mtllib m.mtl\nusemtl a\nf 1//1 2//1 3//1\n";
  for (const TextureCase& c : cases) {
    // Made anew for each case, so the count below covers this load alone.
    TestSupport::LogCapture log;
    const auto model = load(obj, "newmtl a\n" + c.mapLine + "\n");
    const std::wstring expected = c.texture.empty() ? L"" : directory() + c.texture;
    EXPECT_EQ(model->meshes[0].texturePath, expected) << c.name;
    const auto warnings = log.texts("WARN", "Media::ModelLoaderObj::loadFromFile");
    EXPECT_EQ(warnings.size(), c.warns ? 1u : 0u) << c.name;
    // The emptiness check keeps warnings[0] valid when the count above was already wrong.
    if (c.warns && !warnings.empty()) {
      // rfind with position 0 tests for a prefix. The path in the message starts with the model's
      // folder, even for the absolute path.
      EXPECT_EQ(warnings[0].rfind("map file not available : " + folder_.string() + "/", 0), 0u) << warnings[0];
    }
  }
}

// The whole vertex list is reversed, not just each triangle: corners 1 2 3, 1 3 4 become 4 3 1, 3
// 2 1. Depth and the normal's z change sign, and v becomes 1 - v.
TEST_F(ModelLoaderObjTest, MirroringReversesTheTrianglesAndFlipsDepth) {
  // The added normal is number 5 and has three different components that are not zero, so a wrong
  // sign or a swapped component shows.
  const std::string obj = std::string(kSquare) + "vn 0.5 0.25 0.75\nf 1/1/5 2/2/1 3/3/1\nf 1/1/1 3/3/1 4/4/5\n";
  const auto plain = load(obj);
  const auto mirrored = load(obj, "", true);
  const auto& a = plain->meshes[0].vertices;
  const auto& b = mirrored->meshes[0].vertices;
  ASSERT_EQ(a.size(), 6u);
  ASSERT_EQ(b.size(), 6u);
  for (size_t i = 0; i < a.size(); ++i) {
    const auto& p = a[i];
    // With six vertices, plain vertex 0 pairs with mirrored vertex 5, and 5 with 0.
    const auto& m = b[a.size() - 1 - i];
    EXPECT_EQ(m.x, p.x);
    EXPECT_EQ(m.y, p.y);
    EXPECT_EQ(m.z, -p.z);
    EXPECT_EQ(m.u, p.u);
    EXPECT_EQ(m.v, 1 - p.v);
    EXPECT_EQ(m.nx, p.nx);
    EXPECT_EQ(m.ny, p.ny);
    EXPECT_EQ(m.nz, -p.nz);
  }
}

// The values follow strtof: hexadecimal and infinity are accepted, and reading stops at the first
// character that does not fit, so "1,5" gives 1. 16777217 is 2^24 + 1, which a float cannot hold,
// and rounds to 16777216.
TEST_F(ModelLoaderObjTest, NumbersReadAsTheCLibraryReadsThem) {
  // Each text as the first value of a "vt" line; trailing characters after the number are ignored.
  const struct {
    const char* text;
    float value;
  } cases[] = {{"1.5", 1.5f},
               {"-.25", -0.25f},
               {"7.", 7},
               {"0.1", 0.1f},
               {"1.5f", 1.5f},
               {"+3", 3},
               {"1e2", 100},
               {"-2.5E-1", -0.25f},
               {"0x10", 16},
               {"0x1p-2", 0.25f},
               {"inf", HUGE_VALF},
               {"123456789.123456789", 123456789.123456789f},
               {"16777217", 16777216},
               {"0.000000000000000000001", 1e-21f},
               {"1,5", 1}};
  for (const auto& c : cases) {
    // Built here rather than through load(), because the test reads the loader's texcoords
    // afterwards.
    Media::ModelLoaderObj loader;
    const Media::ModelLoaderObj::FileOpener opener = [](const std::wstring&) { return std::nullopt; };
    // The tested line comes first, so its value is texcoords[0], and the square's four make five.
    // The face is needed because a text without faces fails with "no model object".
    loader.loadFromMemory(std::string("vt ") + c.text + " 0\n" + kSquare + "f 1//1 2//1 3//1\n", directory(), false,
                          opener, nullptr);
    ASSERT_EQ(loader.texcoords.size(), 5u) << c.text;
    EXPECT_EQ(loader.texcoords[0][0], c.value) << c.text;
  }
}

// An option takes at most three numbers, so in "-t 1 2 3 4 c.png" the 4 stays part of the name. It
// may also take none, and a space between the dash and its letter is allowed.
TEST_F(ModelLoaderObjTest, MapOptionsSkipUpToThreeNumbers) {
  const struct {
    const char* text;
    const char* rest;
  } cases[] = {{"-s 1 2 3 a.png", "a.png"}, {"-o 1 b.png", "b.png"},  {"-t 1 2 3 4 c.png", "4 c.png"},
               {"-o  x.png", "x.png"},      {"- s 1 d.png", "d.png"}, {"-o 2 3", ""}};
  for (const auto& c : cases) EXPECT_EQ(Media::ModelLoaderObj::parseMaterialMapOption(c.text), c.rest) << c.text;
}

// Inputs the fuzzer found or was seeded with: each loads or fails without a fault.
TEST(ModelLoaderCorpusTest, EveryFixtureLoadsOrFailsCleanly) {
  const std::filesystem::path folder = std::filesystem::path(KINELO_FIXTURE_DIR) / "model-fuzz";
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // Binary mode keeps line ends and other control bytes exactly as stored.
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Null stands for a load that threw. Files with neither prefix only have to return from this
    // call.
    const auto model = ModelFuzz::load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    const std::string name = entry.path().filename().string();
    // Files named bad-* must not give a model; seed-* must.
    if (name.rfind("bad-", 0) == 0) {
      EXPECT_EQ(model, nullptr) << name;
    } else if (name.rfind("seed-", 0) == 0) {
      EXPECT_NE(model, nullptr) << name;
    }
    ++files;
  }
  // An empty folder would otherwise pass without testing anything.
  EXPECT_GT(files, 0u);
}

}  // namespace
