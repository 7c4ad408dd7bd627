// Scene files, and the rebasing of effect-item files when a project was opened from another folder.
#include <gtest/gtest.h>

#include "foundation/HandOffQueue.h"
#include "foundation/IniFile.h"
#include "project/Object.h"
#include "project/Project.h"
#include "project/Scene.h"
#include "tests/project/FileTestSupport.h"
#include "tests/support/HandOffReceiver.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MessageBoxRecorder.h"

namespace {

using Edit::Project;
using Edit::Scene;

class SceneFileTest : public FileTest::FileFixture {};

TEST_F(SceneFileTest, ASceneFileHoldsOneSceneAndReadsIntoANewId) {
  // Written with id 6 and later read into a scene with id 11, so that an id taken over from the
  // file would show.
  Scene scene(6, 3);
  scene.width = 800;
  auto a = scene.createObject(L"図形", 0, 0, 9);
  // Placing on layer 2 also creates layer 1, which stays without objects and can be named on the
  // next line.
  scene.createObject(L"図形", 2, 5, 50);
  scene.layers[1]->layer->name = L"空";
  scene.setFocusObject(a);
  scene.relayoutObjects();
  Project::writeSceneFile(path("one.scene"), scene);

  System::IniFile ini;
  ini.loadFile(path("one.scene"));
  const auto header = ini.getSection("scene");
  EXPECT_EQ(header.getValue("version").text, "2003700");
  EXPECT_EQ(System::toWide(header.getValue("file").text), path("one.scene"));
  EXPECT_EQ(header.getValue("scene").text, "6");
  // A scene file carries no project section, not even an empty set of project keys under that
  // name.
  EXPECT_TRUE(ini.getSection("project").keys().empty());
  EXPECT_EQ(ini.getSection("0").getValue("scene").text, "6");
  // Layer sections are numbered by their place in the file, not by the layer: layer.0 describes
  // layer 1, the one that was given a name.
  EXPECT_EQ(ini.getSection("layer.0").getValue("layer").text, "1");

  Scene read(11, 0);
  Project::loadSceneFile(path("one.scene"), read);
  EXPECT_EQ(read.id, 11);
  EXPECT_EQ(read.width, 800);
  EXPECT_EQ(read.layerEntry(1).layer->name, L"空");
  EXPECT_EQ(ProjectTest::framesOf(read.layerEntry(2)), (std::vector<std::pair<int32_t, int32_t>>{{5, 50}}));
  // The focus must survive the round trip. The object starting at frame 0 had it, which tells it
  // from the one starting at 5.
  ASSERT_TRUE(read.focusObject());
  EXPECT_EQ(read.focusObject()->start, 0);
  // Nothing here lays the read scene out, so loading has to leave the extents computed.
  EXPECT_EQ(read.lastLayer, 2);
}

TEST_F(SceneFileTest, AFileWithoutSceneSectionIsRefused) {
  // The scene header is there but has no keys, and that counts as a missing section.
  FileTest::writeText(path("bad.scene"), "[project]\r\nversion=1\r\n[scene]\r\n");
  Scene read(1, 0);
  const std::string error = ProjectTest::errorOf([&] { Project::loadSceneFile(path("bad.scene"), read); });
  EXPECT_NE(error.find("scene section not found."), std::string::npos) << error;
  EXPECT_NE(error.find("Edit::Project::loadSceneFile"), std::string::npos) << error;
}

TEST_F(SceneFileTest, BadObjectsOfASceneFileAreDroppedWithOneNotice) {
  // Object 0 is kept although it names scene 3 and is read into scene 1. Object 1 overlaps it on
  // layer 0 (5 to 9 within 0 to 9), and object 2 names an effect that is not registered.
  FileTest::writeText(path("some.scene"),
                      "[scene]\r\nvideo.width=64\r\nvideo.height=64\r\nvideo.rate=30\r\nvideo.scale=1\r\n"
                      "[0]\r\nlayer=0\r\nscene=3\r\nframe=0,9\r\n[0.0]\r\neffect.name=図形\r\n"
                      "[1]\r\nlayer=0\r\nframe=5,9\r\n[1.0]\r\neffect.name=図形\r\n"
                      "[2]\r\nlayer=1\r\nframe=0,9\r\n[2.0]\r\neffect.name=無い\r\n");
  std::vector<Event::EventCommandType> commands;
  // The receiver takes over each payload handed to it, so the callback has to release it after
  // noting the command.
  TestSupport::HandOffReceiver receiver([&](Event::EventCommandType command, intptr_t payload) {
    commands.push_back(command);
    Event::EventService::releasePayload(command, payload);
  });
  Scene read(1, 0);
  Project::loadSceneFile(path("some.scene"), read);
  // Notices reach the callback when the queue is drained, so commands may be checked only after
  // this.
  receiver.drain();
  EXPECT_EQ(ProjectTest::framesOf(read.layerEntry(0)), (std::vector<std::pair<int32_t, int32_t>>{{0, 9}}));
  // Two objects were dropped, yet a single notice covers both.
  EXPECT_EQ(commands, (std::vector<Event::EventCommandType>{Event::EventCommandType::ShowNotice}));
}

// ---- rebasing ----

class RebaseTest : public FileTest::FileFixture {
 protected:
  // An object whose every-kind filter refers to the file.
  std::shared_ptr<Edit::Object> objectWithFile(int32_t layer, const std::wstring& file) {
    Scene& scene = *project.findOrCreateScene(0);
    auto object = scene.createObject(L"図形", layer, 0, 9);
    object->replaceEffect(L"全項目", nullptr);
    // The filter is expected at index 2, behind the two effects a new 図形 object starts with. The
    // cast to a reference throws if another effect sits there, so a changed chain fails the test
    // at once.
    dynamic_cast<EffectTest::EveryItemEffect&>(*object->effects[2]).file.path = file;
    scene.relayoutObjects();
    return object;
  }
  // Returns a reference into the effect, valid while the object lives and its chain stays
  // unchanged.
  static const std::wstring& fileOf(const Edit::Object& object) {
    return dynamic_cast<EffectTest::EveryItemEffect&>(*object.effects[2]).file.path;
  }

  Project project;
};

TEST_F(RebaseTest, MissingFilesUnderTheOldFolderMoveToTheNewOne) {
  const std::wstring newFolder = folder.wstring();
  // The file must really exist, because only paths whose file is missing are moved.
  FileTest::writeText(path("here.png"), "x");
  const auto moved = objectWithFile(0, L"/old/proj/media/a.png");
  // The old folder is matched without regard to letter case, and on the next line with backslashes
  // in place of slashes.
  const auto upper = objectWithFile(1, L"/OLD/Proj/b.png");
  const auto windows = objectWithFile(2, L"\\old\\proj\\sub\\c.png");
  const auto present = objectWithFile(3, path("here.png"));
  const auto elsewhere = objectWithFile(4, L"/other/d.png");
  TestSupport::MessageBoxRecorder boxes(1);
  TestSupport::LogCapture log;
  Project::updateEffectItemFilePath(project, newFolder + L"/p.knp2", L"/old/proj/p.knp2");

  // Three items need a new path, but the question is put once for the whole project.
  ASSERT_EQ(boxes.requests.size(), 1u);
  EXPECT_NE(boxes.requests[0].text.find("プロジェクトファイルのパスが変更されています。"), std::string::npos);
  EXPECT_EQ(boxes.requests[0].caption, "Kinelo Cutlay2");
  // The matched folder is replaced where it matched, whatever its letter case.
  EXPECT_EQ(fileOf(*moved), newFolder + L"/media/a.png");
  EXPECT_EQ(fileOf(*upper), newFolder + L"/b.png");
  EXPECT_EQ(fileOf(*windows), newFolder + L"/sub/c.png");
  EXPECT_EQ(fileOf(*present), path("here.png"));
  EXPECT_EQ(fileOf(*elsewhere), L"/other/d.png");
  const auto lines = log.texts("INFO", "Edit::Project::updateEffectItemFilePath");
  // One line for each rewritten item: the existing file and the one in another folder leave no
  // trace.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "update file path [/old/proj/media/a.png] -> [" + System::toNarrow(newFolder) + "/media/a.png]");
}

TEST_F(RebaseTest, CancelChangesNothing) {
  const auto first = objectWithFile(0, L"/old/a.png");
  const auto second = objectWithFile(1, L"/old/b.png");
  // Both items match the old folder, so the single answer must hold for both of them.
  TestSupport::MessageBoxRecorder boxes(2);  // Cancel
  TestSupport::LogCapture log;
  Project::updateEffectItemFilePath(project, L"/new/p.knp2", L"/old/p.knp2");
  EXPECT_EQ(boxes.requests.size(), 1u);
  EXPECT_EQ(fileOf(*first), L"/old/a.png");
  EXPECT_EQ(fileOf(*second), L"/old/b.png");
  EXPECT_TRUE(log.texts("INFO", "Edit::Project::updateEffectItemFilePath").empty());
}

TEST_F(RebaseTest, OnlyRealChangesAreAskedForAndLogged) {
  objectWithFile(0, L"/elsewhere/a.png");
  TestSupport::MessageBoxRecorder boxes(1);
  TestSupport::LogCapture log;
  Project::updateEffectItemFilePath(project, L"/new/p.knp2", L"/old/p.knp2");
  // With no item under the old folder there is nothing to ask, even though the project's folder
  // did change.
  EXPECT_EQ(boxes.requests.size(), 0u);
  // The old folder differs only in letter case: the item matches, but its path stays as it is.
  const auto same = objectWithFile(1, L"/new/x.png");
  Project::updateEffectItemFilePath(project, L"/new/p.knp2", L"/NEW/q.knp2");
  // The recorder counts over the whole test: this is the first box, and the unchanged count at the
  // end shows that the last call asked nothing.
  EXPECT_EQ(boxes.requests.size(), 1u);
  EXPECT_EQ(fileOf(*same), L"/new/x.png");
  EXPECT_TRUE(log.texts("INFO", "Edit::Project::updateEffectItemFilePath").empty());
  // A stored path without a folder names nothing to rebase from.
  Project::updateEffectItemFilePath(project, L"/new/p.knp2", L"p.knp2");
  EXPECT_EQ(boxes.requests.size(), 1u);
}

}  // namespace
