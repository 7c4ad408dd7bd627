// Project files: the layout and numbering of the sections, the round trip, and what the reader
// refuses or repairs.
#include <gtest/gtest.h>

#include <algorithm>

#include "effect/EffectItemText.h"
#include "foundation/Exception.h"
#include "foundation/HandOffQueue.h"
#include "foundation/IniFile.h"
#include "project/Group.h"
#include "project/Object.h"
#include "project/Project.h"
#include "project/Scene.h"
#include "tests/project/FileTestSupport.h"
#include "tests/support/HandOffReceiver.h"
#include "tests/support/LogCapture.h"

namespace {

using Edit::Object;
using Edit::Project;
using Edit::Scene;
using FileTest::readText;
using FileTest::writeText;

// Counts the notices posted to the main window.
struct NoticeCounter {
  // The callback captures this, so a NoticeCounter must stay where it was built; a copy or move
  // would leave the receiver writing to the old object.
  NoticeCounter()
      : receiver([this](Event::EventCommandType command, intptr_t payload) {
          // The payload of a notice is a string owned by the event. It is copied here because
          // releasePayload() below gives it up, and that release runs for other commands as well,
          // so their payloads do not leak.
          if (command == Event::EventCommandType::ShowNotice)
            notices.push_back(*reinterpret_cast<std::wstring*>(payload));
          Event::EventService::releasePayload(command, payload);
        }) {}
  // Lets the receiver handle what is still queued before the list is returned. The list is not
  // cleared, so a second call returns the earlier notices again.
  std::vector<std::wstring> drained() {
    receiver.drain();
    return notices;
  }
  // Declared before the receiver, so it exists before the callback can run and is destroyed after
  // the receiver.
  std::vector<std::wstring> notices;
  TestSupport::HandOffReceiver receiver;
};

class ProjectFileTest : public FileTest::FileFixture {
 protected:
  std::shared_ptr<Object> add(Scene& scene, const wchar_t* effect, int32_t layer, int32_t start, int32_t end) {
    return scene.createObject(effect, layer, start, end);
  }
  // Writes the project and reads it into a fresh one.
  std::unique_ptr<Project> roundTrip(Project& project) {
    // The layer lists are brought up to date first, so that the writer and the later comparison
    // work on the same layout.
    for (auto& entry : project.scenes) entry.second->relayoutObjects();
    Project::writeProjectFile(project, path("round.knp2"));
    auto read = std::make_unique<Project>();
    Project::readProjectFile(*read, path("round.knp2"));
    return read;
  }
  // Goes through a real file, so given text takes the same path as a saved project. An exception
  // from the reader passes on to the caller, which the error cases rely on.
  std::unique_ptr<Project> readString(const std::string& text) {
    writeText(path("given.knp2"), text);
    auto read = std::make_unique<Project>();
    Project::readProjectFile(*read, path("given.knp2"));
    return read;
  }

  // Being a fixture member, it is listening before the test body starts and sees the notices of
  // each read in it.
  NoticeCounter notices;
};

// A scene section with the required keys only.
std::string sceneSection(int32_t n, int32_t id, const std::string& more = "") {
  // n numbers the section in the file and id is the scene it describes; the two may differ, as in
  // [scene.0] with scene=4. The extra lines come last, so they can add keys but not override the
  // required ones, because the first line of a key counts.
  return "[scene." + std::to_string(n) + "]\r\nscene=" + std::to_string(id) +
         "\r\nvideo.width=640\r\nvideo.height=480\r\nvideo.rate=30\r\nvideo.scale=1\r\n" + more;
}

// The keys have to end with a line break, since the [k.0] header follows them directly. One effect
// is enough to make the object loadable.
std::string objectSection(int32_t k, const std::string& keys, const wchar_t* effect = L"図形") {
  return "[" + std::to_string(k) + "]\r\n" + keys + "[" + std::to_string(k) +
         ".0]\r\neffect.name=" + System::toNarrow(effect) + "\r\n";
}

TEST_F(ProjectFileTest, ASmallProjectIsWrittenKeyByKey) {
  Project project;
  project.path = L"/work/作品.knp2";
  project.previewSceneId = 5;
  Scene& root = *project.findOrCreateScene(0);
  Scene& other = *project.findOrCreateScene(5);
  auto star = add(root, L"図形", 0, 0, 99);
  // The point at frame 50 of 0..99 is what makes the frame key below a list of three, "0,50,99".
  star->insertSectionPoint(50, nullptr);
  star->name = L"星";
  star->replaceEffect(L"ぼかし", nullptr);
  auto second = add(root, L"図形", 1, 10, 20);
  second->clipping = true;
  auto group = std::make_shared<Edit::Group>();
  star->joinGroup(group);
  second->joinGroup(group);
  // Layer 0 keeps its defaults and gets no section. The number in [layer.0] therefore counts
  // written sections, while its layer=1 key names the real layer.
  root.layers[1]->layer->lock = true;
  root.setFocusObject(second);
  auto far = add(other, L"音声ファイル", 2, 5, 6);
  far->camera = false;
  // The object on layer 2 made the list reach that far, so back() is layer 2, as the expected text
  // shows.
  other.layers.back()->layer->volume = 50.0f;
  project.pluginData["abc"]["mode"] = "2";
  for (auto& entry : project.scenes) entry.second->relayoutObjects();

  Project::writeProjectFile(project, path("small.knp2"));

  const std::string sceneKeys =
      "video.width=1920\r\nvideo.height=1080\r\nvideo.rate=30\r\nvideo.scale=1\r\naudio.rate=48000\r\n"
      "cursor.frame=0\r\ncursor.layer=0\r\npreview.frame=0\r\ndisplay.frame=0\r\ndisplay.layer=0\r\n"
      "display.zoom=10000\r\n";
  const std::string viewKeys =
      "display.camera=\r\ndisplay.grid.x=16,-16\r\ndisplay.grid.y=16,-16\r\ndisplay.grid.width=200\r\n"
      "display.grid.height=200\r\ndisplay.grid.step=200.000000\r\ndisplay.grid.range=10000.000000\r\n"
      "display.tempo.bpm=120.000000\r\ndisplay.tempo.beat=4\r\ndisplay.tempo.offset=0.000000\r\n";
  // Object and layer numbers run on across scenes: the root uses objects 0 and 1 and [layer.0], so
  // scene 5 starts with object 2 and [layer.1]. The scene key is written for scene 5 only, as a
  // section without it belongs to scene 0. A layer's settings come before the objects on that
  // layer.
  const std::string expected =
      "[project]\r\nversion=2003700\r\nfile=/work/作品.knp2\r\ndisplay.scene=0\r\npreview.scene=5\r\n"
      "[scene.0]\r\nscene=0\r\nname=Root\r\n" +
      sceneKeys + "display.order=0\r\n" + viewKeys +
      "[0]\r\nlayer=0\r\nframe=0,50,99\r\nname=星\r\ngroup=1\r\n"
      "[0.0]\r\neffect.name=図形\r\nX=0.0\r\n"
      "[0.1]\r\neffect.name=標準描画\r\nX=0.0\r\n"
      "[0.2]\r\neffect.name=ぼかし\r\nX=0.0\r\n"
      "[layer.0]\r\nlayer=1\r\nlock=1\r\n"
      "[1]\r\nlayer=1\r\nfocus=1\r\nframe=10,20\r\nclipping=1\r\ngroup=1\r\n"
      "[1.0]\r\neffect.name=図形\r\nX=0.0\r\n"
      "[1.1]\r\neffect.name=標準描画\r\nX=0.0\r\n"
      "[scene.1]\r\nscene=5\r\nname=Scene5\r\n" +
      sceneKeys + "display.order=1\r\n" + viewKeys +
      "[layer.1]\r\nlayer=2\r\nscene=5\r\nvolume=50.000000\r\n"
      "[2]\r\nlayer=2\r\nscene=5\r\nframe=5,6\r\ncamera=0\r\n"
      "[2.0]\r\neffect.name=音声ファイル\r\nX=0.0\r\n"
      "[2.1]\r\neffect.name=音声再生\r\nX=0.0\r\n"
      "[plugin.0]\r\nplugin.name=abc\r\nmode=2\r\n";
  EXPECT_EQ(readText(path("small.knp2")), expected);
}

TEST_F(ProjectFileTest, EverythingStoredComesBackAfterReload) {
  Project project;
  project.path = L"/projects/旅行.knp2";
  project.displaySceneId = 3;
  project.previewSceneId = 7;
  Scene& root = *project.findOrCreateScene(0);
  Scene& s3 = *project.findOrCreateScene(3);
  Scene& s7 = *project.findOrCreateScene(7);
  s3.name = L"海=波\r\n[0]";  // a name that would break the line structure
  s3.width = 1280;
  s3.height = 720;
  // 60000/1001 is about 59.94 frames per second, a rate that needs both numbers to come back
  // exactly.
  s3.videoRate = 60000;
  s3.videoScale = 1001;
  // The components are whole 255ths (255, 128, 0 and 64), so eight bits per channel are enough to
  // bring the colour back unchanged.
  s3.background = {1.0f, 128.0f / 255.0f, 0.0f, 64.0f / 255.0f};  // translucent
  s3.audioRate = 44100;
  s3.outputFile = L"/out/海.mp4";
  s3.outputWidth = 640;
  s3.outputHeight = 360;
  s3.outputAudio = false;
  s3.cursorFrame = 12;
  s3.cursorLayer = 2;
  s3.previewFrame = 30;
  s3.displayFrame = 4;
  s3.displayLayer = 1;
  s3.displayLayerHeight = 40;
  s3.zoom.setValue(2500);
  s3.cameraView.eye = {10.5f, -20.0f, -900.0f, 1.0f};
  s3.cameraView.target = {1.0f, 2.0f, 3.0f, 1.0f};
  s3.gridX = {8, -8, 32};
  // An empty list has to stay empty and must not turn into the 16,-16 that a new scene starts
  // with.
  s3.gridY = {};
  s3.gridWidth = 50;
  s3.gridHeight = 60;
  s3.gridStep = 25.5f;
  s3.gridRange = 500.0f;
  s3.tempoBpm = 128.5f;
  s3.tempoBeat = 3;
  s3.tempoOffset = 0.25f;

  // A media object with a point, every item kind set, effect and item flags.
  auto media = add(s3, L"図形", 0, 0, 99);
  media->insertSectionPoint(40, nullptr);
  // The inserted point gave X a second value, and index 1 sets that one. A reader that lost the
  // point or the order of the values would show up here.
  dynamic_cast<ProjectTest::TestEffect&>(*media->effects[0]).x.setValue(12.5, 1);
  media->replaceEffect(L"全項目", nullptr);
  // A new object of this kind has two effects, so the added one is at index 2. The cast is to a
  // reference and throws if the chain ever changes, rather than working on the wrong type.
  auto& all = dynamic_cast<EffectTest::EveryItemEffect&>(*media->effects[2]);
  all.count.value = 77;
  all.x.setValue(-3.5, 0);
  all.check.value = true;
  all.checkButton.value = true;
  all.optionalColor.none = true;
  all.align.value = 1;
  all.hiddenNumber.value = 4;
  all.color.red = 0xab;
  all.blend.value = 2;
  // Holds a real line feed and also a backslash followed by n. The stored form has to keep the two
  // apart.
  all.text.text = L"一行目\n二行目\\n=終";
  all.string.text = L"題=名";
  all.file.path = L"/media/写真.png";
  all.folder.path = L"/media";
  all.data.bytes = {0x00, 0x7f, 0xff, 0x0a};
  all.disabled = true;
  all.hidden = true;
  all.locked = true;
  all.string.hidden = true;
  media->clipping = true;
  media->camera = false;
  media->groupControl = false;
  media->name = L"name=with\nbreak";
  // A group across two layers, a control object with a layer range, a filter object.
  auto grouped = add(s3, L"図形", 2, 10, 50);
  auto group = std::make_shared<Edit::Group>();
  media->joinGroup(group);
  grouped->joinGroup(group);
  auto control = add(s3, L"グループ制御", 1, 0, 200);
  // A range on a control object also registers with its layer, which the check on the ranges of
  // layer 1 looks at after the reload.
  control->effects[0]->getLayerRange().value = 2;
  auto filter = add(s3, L"汎用", 3, 5, 9);
  s3.setFocusObject(grouped);
  s3.layers[1]->layer->name = L"制御";
  s3.layers[1]->layer->hide = true;
  s3.layers[2]->layer->x = -5;
  s3.layers[2]->layer->y = 7;
  s3.layers[2]->layer->volume = 25.5f;
  s3.layers[2]->layer->balance = -10.0f;
  // The other scenes: an object in the root and one on its last layer, a different group in scene 7.
  add(root, L"動画ファイル", 0, 100, 300);
  // The highest valid layer index. The lock set below is stored because an object lies on that
  // layer; settings above the last used layer are not written.
  add(root, L"図形", Scene::kLayerLimit - 1, 0, 10);
  root.layers[Scene::kLayerLimit - 1]->layer->lock = true;
  auto a7 = add(s7, L"図形", 0, 0, 10);
  auto b7 = add(s7, L"図形", 0, 11, 20);
  auto group7 = std::make_shared<Edit::Group>();
  a7->joinGroup(group7);
  b7->joinGroup(group7);
  // The length is given because the value contains a zero byte, at which the string would
  // otherwise end. 26 also takes in the zero that closes the literal, so a zero at the very end
  // has to survive as well.
  project.pluginData["plug=in\n"]["key=1"] = std::string("line\r\n[scene.0]\r\nx=1\0tail", 26);
  project.pluginData["plug=in\n"]["hex"] = "007fff";
  // Key and value already look like the encoded form. They must come back letter for letter, so
  // %41 must not turn into A.
  project.pluginData["other"]["%enc:looks encoded"] = "%enc:%41";

  const auto read = roundTrip(project);
  FileTest::expectSameProject(project, *read);
  // The groups are one per group of the file, not one per member.
  const Scene& read3 = *read->findScene(3);
  // The groups are compared by pointer: members of one group share a single Group object, and
  // groups of different scenes do not, even if the reader met them in one file.
  EXPECT_EQ(read3.layerEntry(0).objects[0]->group, read3.layerEntry(2).objects[0]->group);
  EXPECT_NE(read3.layerEntry(0).objects[0]->group, read->findScene(7)->layerEntry(0).objects[0]->group);
  EXPECT_EQ(read3.layerEntry(0).objects[0]->group->members.size(), 2u);
  EXPECT_EQ(read3.layerEntry(1).ranges.size(), 1u);
  EXPECT_TRUE(notices.drained().empty());
}

TEST_F(ProjectFileTest, ItemValuesWithLineBreaksReadBackExactlyAndAddNothing) {
  // The folder name carries a whole object; the string, declared before X, a line "X=77".
  const std::wstring folderName = L"/media/[1]\r\nlayer=5\r\nframe=0,9\r\n[1.0]\r\neffect.name=図形\r\n";
  Project project;
  Scene& root = *project.findOrCreateScene(0);
  auto media = add(root, L"図形", 0, 0, 9);
  media->replaceEffect(L"全項目", nullptr);
  auto& all = dynamic_cast<EffectTest::EveryItemEffect&>(*media->effects.at(2));
  all.file.path = folderName + L"/写真.png";
  all.folder.path = folderName;
  all.string.text = L"before\nX=77";
  all.x.setValue(-3.5, 0);

  // Used for both file kinds. An ASSERT inside a lambda leaves only the lambda, so a mismatch in
  // the project file does not keep the scene file from being checked.
  auto expectSameObject = [&](const Scene& read, const char* file) {
    ASSERT_EQ(ProjectTest::framesOf(read.layerEntry(0)), (std::vector<std::pair<int32_t, int32_t>>{{0, 9}})) << file;
    // An object made from the text inside the folder name would land on layer 5. Checking the
    // other layers too catches it wherever it ends up.
    for (int32_t layer = 1; layer < Scene::kLayerLimit; ++layer) {
      ASSERT_TRUE(read.layerEntry(layer).objects.empty()) << file << " layer " << layer;
    }
    FileTest::GroupOrder groupsA, groupsB;
    FileTest::expectSameObject(*media, *read.layerEntry(0).objects[0], groupsA, groupsB, file);
  };
  const auto read = roundTrip(project);
  expectSameObject(*read->findScene(0), "project");

  Project::writeSceneFile(path("one.scene"), root);
  // The scene is built with an id other than the root's 0, so the file has to load into whatever
  // scene it is given.
  Scene scene(1, 0);
  Project::loadSceneFile(path("one.scene"), scene);
  expectSameObject(scene, "scene");
  EXPECT_TRUE(notices.drained().empty());
}

TEST_F(ProjectFileTest, ScenesAreWrittenInDisplayOrderAndSectionsNumberedOverTheFile) {
  Project project;
  Scene& root = *project.findOrCreateScene(0);
  Scene& s3 = *project.findOrCreateScene(3);
  Scene& s7 = *project.findOrCreateScene(7);
  // The display order is 0, 7, 3, deliberately not the order of the ids, so that the two cannot be
  // mistaken for each other in the file.
  s7.displayOrder = 1;
  s3.displayOrder = 2;
  add(root, L"図形", 0, 0, 9);
  add(root, L"図形", 0, 10, 19);
  root.layers[0]->layer->hide = true;
  add(s7, L"図形", 1, 0, 9);
  s7.layers[1]->layer->lock = true;
  for (auto& e : project.scenes) e.second->relayoutObjects();
  Project::writeProjectFile(project, path("order.knp2"));

  System::IniFile ini;
  ini.loadFile(path("order.knp2"));
  EXPECT_EQ(ini.getSection("scene.0").getValue("scene").text, "0");
  EXPECT_EQ(ini.getSection("scene.1").getValue("scene").text, "7");
  EXPECT_EQ(ini.getSection("scene.2").getValue("scene").text, "3");
  EXPECT_EQ(ini.getSection("2").getValue("scene").text, "7");  // the numbering goes on in scene 7
  EXPECT_EQ(ini.getSection("layer.1").getValue("scene").text, "7");
  // Three objects use up numbers 0 to 2. A section that does not exist reads as one without keys,
  // so this shows that no fourth object was written.
  EXPECT_TRUE(ini.getSection("3").keys().empty());
  // Sections follow each other in the file as scene, layers and objects interleave.
  std::vector<std::string> names;
  for (const auto* s : ini.sections().entries()) names.push_back(s->first);
  // Scene 3 comes last with neither layers nor objects: a scene is written even when it is empty.
  EXPECT_EQ(names, (std::vector<std::string>{"project", "scene.0", "layer.0", "0", "0.0", "0.1", "1", "1.0", "1.1",
                                             "scene.1", "layer.1", "2", "2.0", "2.1", "scene.2"}));
}

TEST_F(ProjectFileTest, ReadingRenumbersTheDisplayOrder) {
  // The stored orders 9, 4 and 5 belong to scenes 4, 0 and 2. Sorted, that is scene 0, 2, 4, and
  // they are renumbered 0, 1, 2 without the gaps.
  const auto read = readString("[project]\r\n" + sceneSection(0, 4, "display.order=9\r\n") +
                               sceneSection(1, 0, "display.order=4\r\n") + sceneSection(2, 2, "display.order=5\r\n"));
  EXPECT_EQ(read->findScene(0)->displayOrder, 0);
  EXPECT_EQ(read->findScene(2)->displayOrder, 1);
  EXPECT_EQ(read->findScene(4)->displayOrder, 2);
}

TEST_F(ProjectFileTest, WhatTheReaderTakesFromSparseFiles) {
  // No project section, no version: an empty path and scene 0 shown.
  auto read = readString(sceneSection(0, 0) + "[layer.0]\r\nlayer=1\r\nscene=9\r\nhide=1\r\n" +
                         objectSection(0, "layer=0\r\nscene=4\r\nframe=0,9\r\n") +
                         "[plugin.0]\r\nkey=value\r\n[plugin.1]\r\nplugin.name=p\r\nmode=2\r\n");
  EXPECT_EQ(read->path, L"");
  EXPECT_EQ(read->displaySceneId, 0);
  // Sections naming a scene without a scene section create it with defaults.
  ASSERT_TRUE(read->findScene(9));
  EXPECT_TRUE(read->findScene(9)->layerEntry(1).layer->hide);
  ASSERT_TRUE(read->findScene(4));
  EXPECT_EQ(read->findScene(4)->layerEntry(0).objects.size(), 1u);
  // A plug-in section without a name is skipped.
  EXPECT_EQ(read->pluginData, (Project::PluginData{{"p", {{"mode", "2"}}}}));
}

TEST_F(ProjectFileTest, TheObjectListEndsAtTheFirstMissingSection) {
  // [2] is present but has no keys, which counts as missing. Section 3 is therefore not reached
  // although it is valid, and since this is the normal end of the list there is no notice.
  const auto read = readString(sceneSection(0, 0) + objectSection(0, "layer=0\r\nframe=0,9\r\n") +
                               objectSection(1, "layer=0\r\nframe=10,19\r\n") + "[2]\r\n" +
                               objectSection(3, "layer=0\r\nframe=20,29\r\n"));
  EXPECT_EQ(read->findScene(0)->layerEntry(0).objects.size(), 2u);
  EXPECT_TRUE(notices.drained().empty());
}

TEST_F(ProjectFileTest, AnUnknownEffectDropsThatObjectWithOneNotice) {
  // Created before the read so that it catches the warnings logged during it.
  TestSupport::LogCapture log;
  const auto read = readString(sceneSection(0, 0) + objectSection(0, "layer=0\r\nframe=0,9\r\n", L"存在しない") +
                               objectSection(1, "layer=0\r\nframe=10,19\r\n") +
                               objectSection(2, "layer=1\r\nframe=0,9\r\n", L"存在しない"));
  const auto& objects = read->findScene(0)->layerEntry(0).objects;
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0]->start, 10);
  EXPECT_EQ(notices.drained(), (std::vector<std::wstring>{L"一部のオブジェクトの読み込みに失敗しました"}));
  // Each dropped object gets its own warning in the log, while the user sees a single notice for
  // the whole file.
  EXPECT_EQ(log.texts("WARN", "Edit::Project::readProjectFile").size(), 2u);
}

TEST_F(ProjectFileTest, LayerSettingsAboveTheLastUsedLayerAreNotStored) {
  Project project;
  Scene& root = *project.findOrCreateScene(0);
  add(root, L"図形", 1, 0, 9);
  // The layer exists and is locked, but the last object is on layer 1, so the writer stops there
  // and the lock on layer 4 is lost.
  root.ensureLayer(4);
  root.layers[4]->layer->lock = true;
  const auto read = roundTrip(project);
  EXPECT_FALSE(read->findScene(0)->layerEntry(4).layer->lock);
}

TEST_F(ProjectFileTest, ErrorsOutsideObjectSectionsEndTheRead) {
  struct Case {
    const char* what;
    std::string text;
    const char* message;
  };
  // A broken object costs only that object, but a broken scene or layer section makes the whole
  // read throw. The second column is the file text, the third a part of the expected message.
  const Case cases[] = {
      {"scene without video.rate", "[scene.0]\r\nscene=0\r\nvideo.width=1\r\nvideo.height=1\r\nvideo.scale=1\r\n",
       "ini file parameter undefined."},
      {"scene section without scene", "[scene.0]\r\nname=x\r\n", "ini file parameter undefined."},
      {"layer section without layer", sceneSection(0, 0) + "[layer.0]\r\nlock=1\r\n", "ini file parameter undefined."},
      {"number that is no number", sceneSection(0, 0, "cursor.frame=abc\r\n"), "invalid format(int)"},
  };
  for (const Case& c : cases) {
    const std::string error = ProjectTest::errorOf([&] { readString(c.text); });
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
  Project project;
  const std::string missing = ProjectTest::errorOf([&] { Project::readProjectFile(project, path("none.knp2")); });
  EXPECT_NE(missing.find("failed to open file."), std::string::npos) << missing;
}

// ---- values the reader refuses or repairs ----

TEST_F(ProjectFileTest, ObjectsOutsideTheLayerRangeOrBeforeFrameZeroAreDropped) {
  // Five warnings are expected: the two layer sections outside the range, the objects at the limit
  // and at -1, and the object starting at frame -5.
  TestSupport::LogCapture log;
  const std::string limit = std::to_string(Scene::kLayerLimit);
  const std::string last = std::to_string(Scene::kLayerLimit - 1);
  const auto read = readString(
      sceneSection(0, 0) + "[layer.0]\r\nlayer=" + limit + "\r\nlock=1\r\n" +
      "[layer.1]\r\nlayer=-1\r\nlock=1\r\n[layer.2]\r\nlayer=" + last + "\r\nhide=1\r\n" +
      objectSection(0, "layer=" + limit + "\r\nframe=0,9\r\n") + objectSection(1, "layer=-1\r\nframe=0,9\r\n") +
      objectSection(2, "layer=0\r\nframe=-5,9\r\n") + objectSection(3, "layer=" + last + "\r\nframe=0,9\r\n") +
      objectSection(4, "layer=1000\r\nframe=0,9\r\n"));
  const Scene& scene = *read->findScene(0);
  // The valid object on the last layer is what makes the list this long.
  EXPECT_EQ(scene.layers.size(), static_cast<size_t>(Scene::kLayerLimit));  // nothing beyond the limit was made
  EXPECT_TRUE(scene.layerEntry(Scene::kLayerLimit - 1).layer->hide);
  EXPECT_EQ(scene.layerEntry(Scene::kLayerLimit - 1).objects.size(), 1u);
  // Layer 1000 is an ordinary layer below the limit, so its object is kept.
  EXPECT_EQ(scene.layerEntry(1000).objects.size(), 1u);
  EXPECT_TRUE(scene.layerEntry(0).objects.empty());
  EXPECT_EQ(log.texts("WARN", "Edit::Project::readProjectFile").size(), 5u);
  EXPECT_EQ(notices.drained().size(), 1u);
}

TEST_F(ProjectFileTest, AnObjectOverlappingAnotherOnItsLayerIsDropped) {
  TestSupport::LogCapture log;
  const auto read =
      readString(sceneSection(0, 0) + objectSection(0, "layer=0\r\nframe=0,20\r\nfocus=1\r\n") +
                 objectSection(1, "layer=0\r\nframe=10,30\r\nfocus=1\r\n") +
                 objectSection(2, "layer=0\r\nframe=21,25\r\n") + objectSection(3, "layer=0\r\nframe=0,5\r\n"));
  const Scene& scene = *read->findScene(0);
  // 0..20 stays, 10..30 and 0..5 run into it and are dropped, and 21..25 fits because it starts on
  // the frame after 20.
  EXPECT_EQ(ProjectTest::framesOf(scene.layerEntry(0)), (std::vector<std::pair<int32_t, int32_t>>{{0, 20}, {21, 25}}));
  EXPECT_TRUE(ProjectTest::sceneIsConsistent(scene));
  // Both 0..20 and 10..30 claim the focus. The later claim wins while reading, and when its object
  // is dropped the focus is cleared instead of going back to the first claim.
  EXPECT_EQ(scene.focusObject(), nullptr);  // the focus was on a dropped object
  const auto warnings = log.texts("WARN", "Edit::Project::readProjectFile");
  ASSERT_EQ(warnings.size(), 2u);
  // The warning for 0..5 comes first although 10..30 stands earlier in the file: overlaps are
  // settled in frame order, not in file order. For the two that start at frame 0, the one read
  // first is kept.
  EXPECT_NE(warnings[0].find("frame=0-5"), std::string::npos) << warnings[0];
  EXPECT_EQ(notices.drained().size(), 1u);
}

TEST_F(ProjectFileTest, NegativeSceneIdsOfTheProjectShowTheRoot) {
  TestSupport::LogCapture log;
  const auto read = readString("[project]\r\ndisplay.scene=-2\r\npreview.scene=-1\r\n" + sceneSection(0, 0));
  EXPECT_EQ(read->displaySceneId, 0);
  EXPECT_EQ(read->previewSceneId, 0);
  // One warning for each of the two ids.
  EXPECT_EQ(log.texts("WARN", "Edit::Project::readProjectFile").size(), 2u);
}

TEST_F(ProjectFileTest, SceneValuesOutsideTheDialogLimitsAreBroughtIntoThem) {
  struct Case {
    const char* key;
    const char* value;
    // A pointer to a member of Scene, so that one table can check different fields.
    int32_t Scene::*field;
    int32_t expected;
  };
  // Values are moved to the nearest limit, not replaced by a default: 20000 becomes 16384 and -30
  // becomes 1. The output size may go down to 0, the other fields only to 1.
  const Case cases[] = {
      {"video.scale", "0", &Scene::videoScale, 1},    {"video.rate", "-30", &Scene::videoRate, 1},
      {"video.width", "0", &Scene::width, 1},         {"video.height", "20000", &Scene::height, 16384},
      {"audio.rate", "0", &Scene::audioRate, 1},      {"audio.rate", "5000000", &Scene::audioRate, 3072000},
      {"output.width", "-4", &Scene::outputWidth, 0}, {"output.height", "99999", &Scene::outputHeight, 16384},
  };
  for (const Case& c : cases) {
    TestSupport::LogCapture log;
    // A later line of the same key is ignored, so the case's line comes first.
    const std::string line = std::string(c.key) + "=" + c.value + "\r\n";
    const auto read = readString("[scene.0]\r\nscene=0\r\n" + line +
                                 "video.width=640\r\nvideo.height=480\r\nvideo.rate=30\r\nvideo.scale=1\r\n");
    // The scene is dereferenced in parentheses because .* binds less tightly than the member
    // access in c.field.
    EXPECT_EQ((*read->findScene(0)).*c.field, c.expected) << c.key << "=" << c.value;
    EXPECT_EQ(log.texts("WARN", "Edit::Scene::readSceneSection").size(), 1u) << c.key;
  }
}

// ---- plug-in data ----

TEST_F(ProjectFileTest, PluginDataCannotAddLinesAndReadsBackExactly) {
  Project project;
  project.findOrCreateScene(0);
  // The length is given because the bytes begin with a zero, which would otherwise make the string
  // empty.
  const std::string binary("\0\x01\xff\r\n\0", 6);
  // Each entry would upset a plain key=value line in its own way: an equals sign or a leading
  // bracket or semicolon in the key, a line break in the value or the name. The last key is the
  // one the section uses for the plug-in's own name.
  project.pluginData["name\r\n[scene.1]"] = {
      {"k=ey", "v\nscene=9"}, {"[section]", "x]"}, {";comment", "y"}, {"bin", binary}, {"plugin.name", "ignored"}};
  project.pluginData["empty"] = {};
  project.pluginData["plain"] = {{"mode", "2"}, {"text", "a=b;c[d]"}};
  Project::writeProjectFile(project, path("plugins.knp2"));

  System::IniFile ini;
  ini.loadFile(path("plugins.knp2"));
  std::vector<std::string> names;
  for (const auto* s : ini.sections().entries()) names.push_back(s->first);
  std::sort(names.begin(), names.end());
  // Two plug-in sections for three plug-ins: the one without data gets none. A [scene.1] in this
  // list would mean that the line break in the name had started a section.
  EXPECT_EQ(names, (std::vector<std::string>{"plugin.0", "plugin.1", "project", "scene.0"}));
  // Plain data is written as it is.
  EXPECT_NE(readText(path("plugins.knp2")).find("\r\ntext=a=b;c[d]\r\n"), std::string::npos);

  Project read;
  Project::readProjectFile(read, path("plugins.knp2"));
  Project::PluginData expected = project.pluginData;
  // What is not expected back is taken out of a copy of the original: the plug-in without data,
  // and the entry whose key is reserved for the name. Everything else must match exactly.
  expected.erase("empty");
  expected["name\r\n[scene.1]"].erase("plugin.name");
  EXPECT_EQ(read.pluginData, expected);
  EXPECT_EQ(read.pluginData["name\r\n[scene.1]"]["bin"].size(), 6u);
}

// ---- writing ----

// An item whose text cannot be made, so the writer fails half-way.
class FailingItem : public Effect::EffectItem {
 public:
  explicit FailingItem(Effect::EffectItemList& owner) : EffectItem(owner, 0, L"壊れ") {}
  void copyValue(const EffectItem&) override {}
  bool equals(const EffectItem&) const override { return true; }
  // Uses new because the copy constructor is private, where make_unique could not reach it.
  std::unique_ptr<EffectItem> clone() const override { return std::unique_ptr<EffectItem>(new FailingItem(*this)); }
  // Throws at the moment the writer asks for the item's text, which is after the sections before
  // it have been produced.
  std::string toString() const override { throw System::makeException("FailingItem::toString", "cannot write."); }
  void fromString(const std::string&) override {}

 private:
  FailingItem(const FailingItem&) = default;
};

// A filter whose only item cannot be written. The item is handed the effect's own item list, which
// belongs to the base class and so exists before the item is built.
class FailingEffect : public Effect::EffectBase {
 public:
  FailingEffect()
      : EffectBase(L"壊れ", Effect::EffectKind::Filter, Effect::EffectMedia::Video, Effect::EffectMenuClass::Video) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return std::make_shared<FailingEffect>(); }
  FailingItem item{items};
};

TEST_F(ProjectFileTest, AFailedWriteLeavesThePreviousFile) {
  Project project;
  Scene& root = *project.findOrCreateScene(0);
  add(root, L"図形", 0, 0, 9);
  Project::writeProjectFile(project, path("keep.knp2"));
  const std::string before = readText(path("keep.knp2"));

  // Put straight into the chain behind the working effects, so the failure comes in the middle of
  // the object and not before anything was written.
  root.layers[0]->objects[0]->effects.push_back(std::make_shared<FailingEffect>());
  const std::string error = ProjectTest::errorOf([&] { Project::writeProjectFile(project, path("keep.knp2")); });
  EXPECT_NE(error.find("cannot write."), std::string::npos) << error;
  // The earlier file has to be byte for byte the same, so output of the failed attempt must not
  // reach it.
  EXPECT_EQ(readText(path("keep.knp2")), before);
  // Nothing but the file itself is left in the folder.
  std::vector<std::string> files;
  // Lists the whole folder, so a half-written file left under any other name would fail the check.
  for (const auto& entry : FileTest::fs::directory_iterator(folder)) files.push_back(entry.path().filename().string());
  EXPECT_EQ(files, (std::vector<std::string>{"keep.knp2"}));
}

}  // namespace
