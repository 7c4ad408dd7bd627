// The scene section: the keys written, the defaults read, the camera and grid texts, the legacy
// scene header.
#include <gtest/gtest.h>

#include "foundation/File.h"
#include "foundation/IniFile.h"
#include "project/Scene.h"
#include "tests/project/FileTestSupport.h"

namespace {

using Edit::Scene;

class SceneSectionTest : public FileTest::FileFixture {
 protected:
  // The section's lines as the writer emits them.
  std::string written(const Scene& scene) {
    // The file is closed before it is read back, since lines still held by the writer could
    // otherwise be absent from the text.
    System::File file;
    file.open(path("scene.txt"), 1);
    scene.writeSceneSection(file, scene.id);
    file.close();
    return FileTest::readText(path("scene.txt"));
  }
  // A scene filled from the section text (the required keys are added when missing).
  std::unique_ptr<Scene> read(const std::string& keys, int32_t id = 4) {
    // Each call replaces the previous ini, while scenes from earlier calls stay in use, so a scene
    // must not depend on the section it was read from.
    ini = std::make_unique<System::IniFile>();
    ini->loadMemory(("[s]\n" + keys + "\nvideo.width=640\nvideo.height=480\nvideo.rate=30\nvideo.scale=1\n").c_str());
    auto scene = std::make_unique<Scene>(id, 0);
    scene->readSceneSection(ini->getSection("s"));
    return scene;
  }

  std::unique_ptr<System::IniFile> ini;
};

TEST_F(SceneSectionTest, OptionalKeysAreLeftOutAtTheirDefaults) {
  Scene scene(4, 2);
  // A new scene is already named Scene4 after its id; only an empty name leaves the key out.
  scene.name.clear();
  std::string text = written(scene);
  // Searching backwards from position 0 can match only at the start, so this requires the scene
  // line to come first.
  EXPECT_EQ(text.rfind("scene=4\r\n", 0), 0u);
  for (const char* key : {"name=", "video.background=", "output.width=", "output.height=", "output.audio=",
                          "output.file=", "display.layer.height="}) {
    // The line break before the key pins it to the start of a line; otherwise a longer key that
    // merely ends the same way would match.
    EXPECT_EQ(text.find(std::string("\r\n") + key), std::string::npos) << key;
  }
  // The camera key is the exception: it is written at its default too, with an empty value.
  EXPECT_NE(text.find("\r\ndisplay.camera=\r\n"), std::string::npos);

  scene.outputAudio = false;
  scene.background = {1.0f, 0.5f, 0.0f, 1.0f};
  scene.outputWidth = 320;
  text = written(scene);
  EXPECT_NE(text.find("\r\noutput.audio=0\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\nvideo.background=ff8000\r\n"), std::string::npos);  // 127.5 rounds up
  EXPECT_NE(text.find("\r\noutput.width=320\r\n"), std::string::npos);
}

TEST_F(SceneSectionTest, BackgroundReadsBackOpaqueTranslucentOrTransparent) {
  // Without the key the background is transparent, alpha included. Six hex digits mean opaque, and
  // eight carry the alpha in the last two.
  EXPECT_EQ(read("")->background, (std::array<float, 4>{0, 0, 0, 0}));
  EXPECT_EQ(read("video.background=ff8000")->background, (std::array<float, 4>{1.0f, 128.0f / 255.0f, 0.0f, 1.0f}));
  // A translucent background keeps its alpha through a save and a read.
  Scene scene(4, 2);
  // Half becomes hex 80, which is 128, and reads back as 128/255, about 0.502. The comparison is
  // therefore made with that fraction and not with 0.5.
  scene.background = {1.0f, 0.5f, 0.0f, 0.5f};
  const std::string text = written(scene);
  EXPECT_NE(text.find("\r\nvideo.background=ff800080\r\n"), std::string::npos) << text;
  EXPECT_EQ(read("video.background=ff800080")->background,
            (std::array<float, 4>{1.0f, 128.0f / 255.0f, 0.0f, 128.0f / 255.0f}));
}

TEST_F(SceneSectionTest, MissingKeysTakeTheirDefaults) {
  const auto scene = read("");
  EXPECT_EQ(scene->name, L"Scene4");
  // Id 0 is the one id whose default name is not built from the number.
  EXPECT_EQ(read("", 0)->name, L"Root");
  EXPECT_EQ(scene->audioRate, 48000);
  EXPECT_TRUE(scene->outputAudio);
  EXPECT_EQ(scene->displayOrder, 4);  // the id
  EXPECT_EQ(scene->zoom.value, 10000);
  // Any such non-zero number switches the audio on: 7 reads as true and not as a bad value.
  EXPECT_EQ(read("output.audio=7")->outputAudio, true);
  EXPECT_EQ(read("output.audio=0")->outputAudio, false);
}

TEST_F(SceneSectionTest, ZoomIsClampedToItsRange) {
  // Values outside 20 to 100000 are moved to the nearer limit and not refused: 5 becomes 20,
  // 500000 becomes 100000.
  EXPECT_EQ(read("display.zoom=5")->zoom.value, 20);
  EXPECT_EQ(read("display.zoom=500000")->zoom.value, 100000);
  EXPECT_EQ(read("display.zoom=777")->zoom.value, 777);
}

TEST_F(SceneSectionTest, CameraText) {
  Scene scene(1, 0);
  // A camera at its defaults gives empty text. Once a value differs, all six are written, the eye
  // first and then the target.
  EXPECT_EQ(scene.writeCameraText(), "");
  scene.cameraView.eye[0] = 0.5f;
  scene.cameraView.target[2] = -3.0f;
  EXPECT_EQ(scene.writeCameraText(), "0.500000,0.000000,-1024.000000,0.000000,0.000000,-3.000000");

  struct Case {
    const char* text;
    std::array<float, 3> eye;
    std::array<float, 3> target;
  };
  const Case cases[] = {
      {"", {0, 0, -1024}, {0, 0, 0}},
      {"1,2,3", {0, 0, -1024}, {0, 0, 0}},  // not six pieces: nothing changes
      {"1,2,3,4,5,6,7", {0, 0, -1024}, {0, 0, 0}},
      {"1,2,3,4,5,6", {1, 2, 3}, {4, 5, 6}},
      {"1,2,x,4,5,6", {1, 2, -1024}, {0, 0, 0}},  // stops at the first piece that is no number
  };
  for (const Case& c : cases) {
    // Each case needs a new scene, because a text may be applied in part: 1,2,x,4,5,6 sets the
    // first two eye values and leaves the others.
    Scene s(1, 0);
    s.readCameraText(c.text);
    EXPECT_EQ((std::array<float, 3>{s.cameraView.eye[0], s.cameraView.eye[1], s.cameraView.eye[2]}), c.eye) << c.text;
    EXPECT_EQ((std::array<float, 3>{s.cameraView.target[0], s.cameraView.target[1], s.cameraView.target[2]}), c.target)
        << c.text;
  }
}

TEST_F(SceneSectionTest, IntegerLists) {
  struct Case {
    const char* text;
    std::vector<int32_t> list;
  };
  // Reading ends at the first piece that does not start with a number, so 8,x,4 gives only 8 and a
  // leading comma gives nothing. Blanks before a number, a plus sign and letters after the digits
  // are accepted.
  const Case cases[] = {{"16,-16", {16, -16}}, {"", {}}, {"8,x,4", {8}}, {" 3,+4,5px", {3, 4, 5}}, {",1", {}}};
  for (const Case& c : cases) EXPECT_EQ(Edit::parseIntList(c.text), c.list) << c.text;
  EXPECT_EQ(Edit::formatIntList({8, -8, 32}), "8,-8,32");
  EXPECT_EQ(Edit::formatIntList({}), "");
}

TEST_F(SceneSectionTest, GridAndTempoDefaultToTheNewProjectSettings) {
  const auto scene = read("display.grid.x=4,4");
  EXPECT_EQ(scene->gridX, (std::vector<int32_t>{4, 4}));
  EXPECT_EQ(scene->gridY, (std::vector<int32_t>{16, -16}));
  // A key that is present but empty means no grid lines, whereas an absent key takes the default
  // 16,-16.
  EXPECT_EQ(read("display.grid.y=")->gridY, std::vector<int32_t>{});
  EXPECT_EQ(scene->tempoBpm, 120.0f);
}

TEST_F(SceneSectionTest, ARequiredKeyMissingFails) {
  System::IniFile file;
  // The text is loaded directly, because the fixture's read would add the missing video.rate by
  // itself.
  file.loadMemory("[s]\nvideo.width=1\nvideo.height=1\nvideo.scale=1\n");
  Scene scene(1, 0);
  const std::string error = ProjectTest::errorOf([&] { scene.readSceneSection(file.getSection("s")); });
  EXPECT_NE(error.find("ini file parameter undefined."), std::string::npos) << error;
  EXPECT_NE(error.find("video.rate"), std::string::npos) << error;
}

TEST_F(SceneSectionTest, LegacySceneHeader) {
  System::IniFile file;
  // The legacy header has no sample rate here, so the scene is expected to have 48000.
  file.loadMemory("[cutlay]\nwidth=320\nheight=240\nrate=24\nscale=1\n");
  Scene scene(6, 0);
  scene.readCuoSceneHeader(file.getSection("cutlay"), L"古い");
  EXPECT_EQ(scene.name, L"古い");
  EXPECT_EQ(scene.width, 320);
  EXPECT_EQ(scene.videoRate, 24);
  EXPECT_EQ(scene.audioRate, 48000);
  // The same scene is read again with an empty name: it must fall back to the name made from its
  // id and not keep the earlier one.
  scene.readCuoSceneHeader(file.getSection("cutlay"), L"");
  EXPECT_EQ(scene.name, L"Scene6");
  System::IniFile noScale;
  // Scale is required in the legacy header as well, with the same error as in the scene section.
  noScale.loadMemory("[cutlay]\nwidth=320\nheight=240\nrate=24\n");
  EXPECT_NE(ProjectTest::errorOf([&] {
              scene.readCuoSceneHeader(noScale.getSection("cutlay"), L"");
            }).find("ini file parameter undefined."),
            std::string::npos);
}

}  // namespace
