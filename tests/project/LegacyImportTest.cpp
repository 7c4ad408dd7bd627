// Legacy object files: the import into a new scene (code page, chained objects, converted effect
// names and number texts) and the conversion of the old track form.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "foundation/SettingService.h"
#include "foundation/Singleton.h"
#include "project/Group.h"
#include "project/Object.h"
#include "project/ProjectConvert.h"
#include "tests/project/EditTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

namespace fs = std::filesystem;
using Edit::ProjectConvert::convertOldScriptTrackMode;

// Adds to the edit fixture the settings that the import consults: which effect replaces an old
// script number, and what the old track modes are called now.
class LegacyImportTest : public EditTest::EditFixture {
 protected:
  LegacyImportTest() {
    // The settings service needs the style's layout keys.
    EditTest::writeFile(install / "data" / "style.conf",
                        "[Layout]\nSettingItemHeight=18\nExplorerHeaderHeight=28\nListItemHeight=24\n");
    settings.emplace();
    // Loaded from memory, so the tests depend on no configuration file. Script type 3 becomes ぼかし,
    // modes 1 and 2 get their names, and SingleSection singles out mode 2.
    Setting::SettingService::get().effectConf.loadMemory(
        "[OldScript.アニメーション効果]\n3=ぼかし\n"
        "[OldScript.trackmode]\n1=直線移動\n2=瞬間移動\nSingleSection=2\n");
  }

  // The file in the legacy code page, as the old program wrote it.
  std::wstring writeCuo(const std::string& name, const std::string& utf8) {
    // The UTF-8 text goes through wide characters to legacy bytes, so a loader that took the file
    // for UTF-8 would garble the Japanese effect names.
    const fs::path file = install / name;
    EditTest::writeFile(file, System::toLegacyCodePage(System::toWide(utf8)));
    return file.wstring();
  }

  // Goes through the layers from the lowest up and keeps the list order within each, so index 0 is
  // the first object of the lowest used layer.
  std::vector<std::shared_ptr<Edit::Object>> objectsOf(const Edit::Scene& scene) {
    std::vector<std::shared_ptr<Edit::Object>> all;
    for (const auto& entry : scene.layers) all.insert(all.end(), entry->objects.begin(), entry->objects.end());
    return all;
  }

  // Optional because a plain member would be constructed before the constructor's body has written
  // the style file.
  std::optional<System::Singleton<Setting::SettingService>> settings;
};

// Opens the files that must be accepted; the tests append numbered object sections to it. Its
// values differ from one another, so mixed-up keys would show.
const char* const kHeader = "[cutlay]\r\nwidth=640\r\nheight=480\r\nrate=24\r\nscale=1\r\naudio_rate=44100\r\n";

TEST_F(LegacyImportTest, ShiftJisFileBecomesANewSceneWithJoinedAndConvertedObjects) {
  const std::wstring path = writeCuo(
      "old-scene.cuo", std::string(kHeader) +
                           // A chained pair on layer 1 (frames 1..30 and 31..60): one object with a point at 30.
                           "[0]\r\nlayer=1\r\nstart=1\r\nend=30\r\ngroup=1\r\n"
                           "[0.0]\r\n_name=図形\r\nX=0,100,1\r\n"
                           "[0.1]\r\n_name=アニメーション効果\r\nname=\r\ntype=3\r\nX=25\r\n"
                           "[1]\r\nlayer=1\r\nstart=31\r\nend=60\r\nchain=1\r\ngroup=1\r\n"
                           "[1.0]\r\n_name=図形\r\nX=100,200,1\r\n"
                           "[1.1]\r\n_name=アニメーション効果\r\nname=\r\ntype=3\r\nX=25\r\n"
                           // Chained, but on another layer: stays separate.
                           "[2]\r\nlayer=2\r\nstart=61\r\nend=70\r\nchain=1\r\n"
                           "[2.0]\r\n_name=図形\r\nX=7\r\n");
  Edit::EditService& s = service();
  ASSERT_TRUE(s.loadCuoScene(path));
  EXPECT_TRUE(notices().empty());
  const Edit::Scene& scene = *s.currentScene;
  EXPECT_EQ(scene.name, L"old-scene");
  EXPECT_EQ(scene.width, 640);
  EXPECT_EQ(scene.height, 480);
  EXPECT_EQ(scene.videoRate, 24);
  EXPECT_EQ(scene.audioRate, 44100);
  EXPECT_TRUE(ProjectTest::sceneIsConsistent(scene));

  const auto objects = objectsOf(scene);
  ASSERT_EQ(objects.size(), 2u);
  // Layers and frames count from 1 in the file and from 0 in the model: layer 1 with frames 1..60
  // over the pair becomes layer 0 with frames 0..59.
  const Edit::Object& joined = *objects[0];
  EXPECT_EQ(joined.layer, 0);
  EXPECT_EQ(joined.start, 0);
  EXPECT_EQ(joined.end, 59);
  // The second half starts at file frame 31, which is 30 in the model; counted from the object's
  // start at 0 the point lies at 30.
  EXPECT_EQ(joined.sectionOffsets, std::vector<int32_t>{30});
  // The figure came without an output, so 標準描画 is put in behind it, ahead of the filter. The
  // animation effect has an empty name, so its type 3 decides what it turns into.
  ASSERT_EQ(ProjectTest::chainNames(joined), (std::vector<std::wstring>{L"図形", L"標準描画", L"ぼかし"}));
  // Two sections need three values: 0 and 100 come from the first object and 200 is the end value
  // of the second, whose start value 100 falls on the join.
  const Effect::EffectItemNumber& x = ProjectTest::asTest(*joined.effects[0]).x;
  // The old "0,100,1" (mode 1: 直線移動) and the end values of the chained object.
  EXPECT_EQ(x.valueAt(0), 0.0);
  EXPECT_EQ(x.valueAt(1), 100.0);
  EXPECT_EQ(x.valueAt(2), 200.0);
  EXPECT_NE(x.toString().find("直線移動"), std::string::npos) << x.toString();
  EXPECT_EQ(ProjectTest::asTest(*joined.effects[2]).x.valueAt(0), 25.0);
  // Both halves name group 1, and the joined object keeps a group even though it is now the sole
  // member.
  EXPECT_NE(joined.group, nullptr);

  const Edit::Object& separate = *objects[1];
  EXPECT_EQ(separate.layer, 1);
  EXPECT_EQ(separate.start, 60);
  EXPECT_EQ(separate.end, 69);
  EXPECT_EQ(ProjectTest::asTest(*separate.effects[0]).x.valueAt(0), 7.0);
}

TEST_F(LegacyImportTest, ObjectsStopAtTheFirstGapAndFailingOnesAreSkippedWithOneNotice) {
  // Section 3 is absent, so reading ends there and object 4 is not seen. Object 1 has an unknown
  // effect and is skipped without ending the read, which leaves objects 0 and 2.
  const std::wstring path =
      writeCuo("gaps.cuo", std::string(kHeader) +
                               "[0]\r\nlayer=1\r\nstart=1\r\nend=10\r\n[0.0]\r\n_name=図形\r\n"
                               "[1]\r\nlayer=1\r\nstart=20\r\nend=30\r\n[1.0]\r\n_name=知らない効果\r\n"
                               "[2]\r\nlayer=2\r\nstart=1\r\nend=10\r\n[2.0]\r\n_name=図形\r\n"
                               "[4]\r\nlayer=3\r\nstart=1\r\nend=10\r\n[4.0]\r\n_name=図形\r\n");
  Edit::EditService& s = service();
  // Objects that fail do not fail the load: the scene is kept and the user gets one notice.
  ASSERT_TRUE(s.loadCuoScene(path));
  EXPECT_EQ(notices(), std::vector<std::string>{"一部のオブジェクトの読み込みに失敗しました"});
  const auto objects = objectsOf(*s.currentScene);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0]->layer, 0);
  EXPECT_EQ(objects[1]->layer, 1);
  EXPECT_TRUE(ProjectTest::sceneIsConsistent(*s.currentScene));
}

TEST_F(LegacyImportTest, ObjectsOverEachOtherKeepTheEarliestWithOneNotice) {
  // In model frames these are 9..39, 0..29 and 40..49. Taken by start, 0..29 stays, 9..39 runs
  // into it and is dropped, and 40..49 fits. Taken in file order, 0..29 would be the one to go.
  const std::wstring path =
      writeCuo("overlap.cuo", std::string(kHeader) +
                                  "[0]\r\nlayer=1\r\nstart=10\r\nend=40\r\n[0.0]\r\n_name=図形\r\n"
                                  "[1]\r\nlayer=1\r\nstart=1\r\nend=30\r\n[1.0]\r\n_name=図形\r\n"
                                  "[2]\r\nlayer=1\r\nstart=41\r\nend=50\r\n[2.0]\r\n_name=図形\r\n");
  TestSupport::LogCapture log;
  Edit::EditService& s = service();
  ASSERT_TRUE(s.loadCuoScene(path));
  EXPECT_EQ(notices(), std::vector<std::string>{"一部のオブジェクトの読み込みに失敗しました"});
  EXPECT_EQ(ProjectTest::framesOf(s.currentScene->layerEntry(0)),
            (std::vector<std::pair<int32_t, int32_t>>{{0, 29}, {40, 49}}));
  EXPECT_TRUE(ProjectTest::sceneIsConsistent(*s.currentScene));
  // The notice stays general, while the log names the dropped object by its model frames.
  const auto warnings = log.texts("WARN", "Edit::ProjectConvert::loadSceneFromCuo");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("frame=9-39"), std::string::npos) << warnings[0];
}

TEST_F(LegacyImportTest, AFileWithoutHeaderIsRefusedAndItsSceneDropped) {
  Edit::EditService& s = service();
  // Counted beforehand, because a failed load must leave the project with as many scenes as it
  // had.
  const size_t scenes = s.project.scenes.size();
  // Two shapes are refused alike: no header section at all, and a header section without keys.
  for (const std::string& text :
       {std::string("[0]\r\nlayer=1\r\nstart=1\r\nend=10\r\n"), std::string("[cutlay]\r\n")}) {
    // The loader is called directly first because the error text is visible there; loadCuoScene
    // turns the same failure into false.
    Edit::Scene scene{7, 7};
    const std::wstring path = writeCuo("none.cuo", text);
    EXPECT_NE(ProjectTest::errorOf([&] {
                Edit::ProjectConvert::loadSceneFromCuo(scene, path);
              }).find("cutlay section not found"),
              std::string::npos);
    EXPECT_FALSE(s.loadCuoScene(path));
    EXPECT_EQ(s.project.scenes.size(), scenes);
  }
  // A file that does not exist also gives false and no exception.
  EXPECT_FALSE(s.loadCuoScene((install / "missing.cuo").wstring()));
}

TEST_F(LegacyImportTest, TrackModeTexts) {
  // The pieces are start, end, mode and an optional parameter, which ends up behind the bar. The
  // low four bits of the mode are the key of its name; 64 adds flag 1, 32 adds flag 2, and the
  // mode listed as SingleSection adds 4. So 98 = 64 + 32 + 2 gives the name under key 2 and flags
  // 1 + 2 + 4 = 7. With fewer than three pieces there is no mode, and the text passes unchanged.
  const struct {
    const char* legacy;
    const char* current;
  } cases[] = {
      {"0,100,1", "0,100,直線移動,0"},
      {"0,100, 1 ,5", "0,100,直線移動,0|5"},
      {"0,100,15@揺れ,5,9", "0,100,揺れ,0|5"},  // no key 15: the script name; the fifth piece dropped
      {"0,100,15", "0,100,,0"},
      {"0,100,65", "0,100,直線移動,1"},  // bit 6: 加速
      {"0,100,97", "0,100,直線移動,3"},  // bits 6 and 5: 加速 and 減速
      {"0,100,33", "0,100,直線移動,2"},
      {"0,100,2", "0,100,瞬間移動,4"},   // SingleSection
      {"0,100,98", "0,100,瞬間移動,7"},  // 64 + 32 + 2: 加速, 減速 and 中間点無視
      {"0,100,18", "0,100,瞬間移動,4"},  // only the low four bits name the mode
      {"3,4", "3,4"},
      {"5", "5"},
  };
  for (const auto& c : cases) {
    // Puts the input text into the failure message, since all rows fail at the same line.
    SCOPED_TRACE(c.legacy);
    EXPECT_EQ(convertOldScriptTrackMode(c.legacy), c.current);
  }
  // A mode that is no number, or one too large for a 32-bit integer, is not passed through as
  // text. These are the types thrown by the standard string-to-number functions, and callers have
  // to be ready for both.
  EXPECT_THROW(convertOldScriptTrackMode("0,100,x"), std::invalid_argument);
  EXPECT_THROW(convertOldScriptTrackMode("0,100,99999999999"), std::out_of_range);
}

}  // namespace
