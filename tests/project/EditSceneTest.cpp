// The edit service's scene commands: ids, display order, the scene history, deletion and its
// question, copy and paste, scene files and the scenes an effect may refer to.
#include <gtest/gtest.h>

#include "project/Group.h"
#include "project/Object.h"
#include "tests/project/EditTestSupport.h"

namespace {

namespace fs = std::filesystem;
using EditTest::readFile;
using EditTest::writeFile;
using Platform::MessageBox::ResultCancel;
using Platform::MessageBox::ResultOk;

class EditSceneTest : public EditTest::EditFixture {
 protected:
  // Creates a scene through the dialog (answered OK) and returns its id.
  int32_t create(int32_t before = -1, const std::wstring& name = L"") {
    // The name is captured by value and applied only when given, so with an empty name the scene
    // keeps the one the dialog proposes, such as Scene1.
    Edit::EditService& s = service();
    dialogs.scene = [name](Edit::SceneDialogValues& v) {
      if (!name.empty()) v.name = name;
    };
    EXPECT_TRUE(s.createSceneFromCurrent(before));
    // Cleared so that a later dialog in the same test is not renamed by this callback.
    dialogs.scene = nullptr;
    // Creating a scene also displays it, which is why the current id is the new one. A test that
    // needs another scene displayed has to call updateScene afterwards.
    return s.currentScene->id;
  }
  std::vector<int32_t> displayOrder() {
    std::vector<int32_t> ids;
    for (const auto& scene : service().project.collectScenes()) ids.push_back(scene->id);
    return ids;
  }
  // The scene must exist, since the lookup result is dereferenced unchecked. The object covers ten
  // frames on layer 0, both ends included: a start of 40 gives 40 to 49.
  void putObject(int32_t sceneId, int32_t start) {
    Edit::Scene& scene = *service().findScene(sceneId);
    scene.createObject(L"図形", 0, start, start + 9);
    scene.relayoutObjects();
  }
  // Reading the texts also empties the recorded requests, so each call reports just the boxes
  // opened since the last one.
  std::vector<std::string> boxTexts() {
    std::vector<std::string> texts;
    for (const auto& r : boxes.requests) texts.push_back(r.text);
    boxes.requests.clear();
    return texts;
  }
};

TEST_F(EditSceneTest, NewScenesTakeTheSmallestFreeIdAndTheDialogsValues) {
  Edit::EditService& s = service();
  // The displayed scene supplies the dialog's starting values: 1280 and 44100 set here have to
  // turn up in the first dialog shown.
  s.currentScene->width = 1280;
  s.currentScene->audioRate = 44100;
  TestSupport::LogCapture log;
  dialogs.ok = false;
  // The counter is reached through the class rather than this service, so the test compares it
  // with an earlier reading and not with a fixed number.
  const uint64_t before = Edit::EditService::editCounter();
  EXPECT_FALSE(s.createSceneFromCurrent(-1));
  EXPECT_EQ(Edit::EditService::editCounter(), before);
  EXPECT_EQ(s.project.scenes.size(), 1u);
  EXPECT_TRUE(log.texts("INFO", "Edit::EditService::createScene").empty());
  ASSERT_EQ(dialogs.sceneShown.size(), 1u);
  EXPECT_EQ(dialogs.sceneShown[0].name, L"Scene1");
  EXPECT_EQ(dialogs.sceneShown[0].video.width, 1280);
  EXPECT_EQ(dialogs.sceneShown[0].audioRate, 44100);
  EXPECT_EQ(dialogs.titles[0], L"シーンを作成");

  dialogs.ok = true;
  dialogs.scene = [](Edit::SceneDialogValues& v) {
    v.name = L"Intro";
    v.video.height = 360;
    v.output.width = 320;
  };
  EXPECT_TRUE(s.createSceneFromCurrent(-1));
  // The root holds id 0, and the cancelled attempt used up no id, so the first created scene gets
  // 1.
  EXPECT_EQ(s.currentScene->id, 1);
  EXPECT_EQ(s.currentScene->name, L"Intro");
  EXPECT_EQ(s.currentScene->height, 360);
  EXPECT_EQ(s.currentScene->outputWidth, 320);
  // The undo history has to move along with the displayed scene, or later edits would be recorded
  // against the scene left behind.
  EXPECT_EQ(undo->currentHistory(), s.currentScene);
  EXPECT_EQ(log.texts("INFO", "Edit::EditService::createScene"),
            std::vector<std::string>{"set current scnene (create) [Intro](1)"});
  EXPECT_EQ(create(), 2);
  EXPECT_EQ(create(), 3);
  // With 1 gone the ids 0, 2 and 3 are in use, so the next scene gets 1 again. It still goes to
  // the end of the display order: an id says nothing about position.
  s.deleteScene(1);
  EXPECT_EQ(create(), 1);  // reused
  EXPECT_EQ(displayOrder(), (std::vector<int32_t>{0, 2, 3, 1}));
  // Ids 0 to 3 are taken, which gives 4, and the order becomes 0, 4, 2, 3, 1. Nothing can stand
  // before the root, so the following scene 5 lands between 0 and 4.
  EXPECT_EQ(create(2), 4);  // in front of scene 2
  EXPECT_EQ(create(0), 5);  // before the root: right after it
  EXPECT_EQ(displayOrder(), (std::vector<int32_t>{0, 5, 4, 2, 3, 1}));
}

TEST_F(EditSceneTest, DuplicatingPlacesTheCopyBehindItsSourceWithItsContent) {
  Edit::EditService& s = service();
  for (int i = 0; i < 5; ++i) create();
  for (const int32_t id : {1, 3, 4}) {
    // Displaying the root first keeps the deletion from having to choose a new scene to display.
    // Afterwards 1, 3 and 4 are free, and the copy will take 1.
    s.updateScene(0);
    s.deleteScene(id);
  }
  // Scenes 0, 2 and 5 with orders 0, 1, 2.
  ASSERT_EQ(displayOrder(), (std::vector<int32_t>{0, 2, 5}));
  Edit::Scene& source = *s.findScene(2);
  // The orders are set by hand so the shift can be checked in numbers: the source stays at 1, the
  // copy gets 2 and scene 5 moves from 2 to 3.
  source.displayOrder = 1;
  s.findScene(5)->displayOrder = 2;
  source.videoRate = 24;
  source.tempoBpm = 90.0f;
  auto& first = source.createObject(L"図形", 0, 0, 9);
  auto& second = source.createObject(L"図形", 2, 20, 29);
  // One group spans layers 0 and 2, so the copy has to rebuild a link between objects of different
  // layers.
  auto group = std::make_shared<Edit::Group>();
  first->joinGroup(group);
  second->joinGroup(group);
  // Layer 1 holds no object, only a name, which shows that layers are copied even when they are
  // empty.
  source.layers[1]->layer->name = L"Empty";
  source.relayoutObjects();
  // Displays a scene other than the source, so the later check can tell that duplicating leaves
  // the displayed scene alone, unlike creating, pasting or loading.
  s.updateScene(5);

  dialogs.ok = false;
  s.duplicateScene(2);
  EXPECT_EQ(s.project.scenes.size(), 3u);
  dialogs.ok = true;
  // The name field starts empty here and is not filled with the source's name.
  dialogs.name = [](std::wstring& t) {
    EXPECT_EQ(t, L"");
    t = L"Copy";
  };
  s.duplicateScene(2);
  EXPECT_EQ(dialogs.titles.back(), L"シーンを複製");
  EXPECT_EQ(s.currentScene->id, 5);  // the edited scene stays
  const std::shared_ptr<Edit::Scene> copy = s.findScene(1);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name, L"Copy");
  EXPECT_EQ(copy->displayOrder, 2);
  EXPECT_EQ(s.findScene(5)->displayOrder, 3);
  EXPECT_EQ(copy->videoRate, 24);
  EXPECT_EQ(copy->tempoBpm, 90.0f);
  EXPECT_EQ(copy->layers[1]->layer->name, L"Empty");
  ASSERT_EQ(copy->layerEntry(0).objects.size(), 1u);
  ASSERT_EQ(copy->layerEntry(2).objects.size(), 1u);
  const auto& a = copy->layerEntry(0).objects[0];
  const auto& b = copy->layerEntry(2).objects[0];
  // The copy must own its objects and effects; a shared pointer would let an edit in one scene
  // change the other.
  EXPECT_NE(a, first);
  // Both copied objects share one group, as their sources do, but it is a new one. Reusing the
  // source's group would tie objects of two scenes together.
  EXPECT_EQ(a->group, b->group);
  EXPECT_NE(a->group, group);
  EXPECT_EQ(a->effects[0]->name, std::wstring(L"図形"));
  EXPECT_NE(a->effects[0], first->effects[0]);
  EXPECT_TRUE(ProjectTest::sceneIsConsistent(*copy));
}

TEST_F(EditSceneTest, DeletingAsksWhenTheSceneHoldsObjects) {
  Edit::EditService& s = service();
  create();  // 1
  create();  // 2
  create();  // 3, displayed
  putObject(0, 0);
  putObject(2, 0);
  // Scene 1 is empty: deleted at once although the displayed scene is not.
  s.deleteScene(1);
  EXPECT_EQ(s.findScene(1), nullptr);
  EXPECT_TRUE(boxTexts().empty());
  // The root cannot be deleted. It is refused before any question is asked, even though it holds
  // an object.
  s.deleteScene(0);
  EXPECT_NE(s.findScene(0), nullptr);
  EXPECT_TRUE(boxTexts().empty());

  // Scene 2 holds an object while the displayed scene 3 is empty: asked all the same.
  boxes.script = {ResultCancel};
  // The scripted Cancel keeps the scene, and exactly one question was shown.
  s.deleteScene(2);
  EXPECT_NE(s.findScene(2), nullptr);
  ASSERT_EQ(boxes.requests.size(), 1u);
  EXPECT_EQ(boxes.requests[0].text, "シーンを削除しますか？");
  EXPECT_EQ(boxes.requests[0].flags, 0x1u | 0x30 | 0x100 | 0x2000);  // Cancel the default
  boxes.requests.clear();
  s.deleteScene(2);  // OK
  EXPECT_EQ(s.findScene(2), nullptr);
  boxes.requests.clear();

  putObject(3, 5);
  // Scenes 1 and 2 are gone by now, so only 0 and 3 are left. The question for the displayed scene
  // has its own wording, and the undo history has to follow to the root.
  s.deleteScene(3);  // the displayed one: the root follows as the only other scene
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"現在のシーンを削除しますか？"});
  EXPECT_EQ(s.currentScene->id, 0);
  EXPECT_EQ(s.project.scenes.size(), 1u);
  EXPECT_EQ(undo->currentHistory(), s.currentScene);
}

TEST_F(EditSceneTest, DeletingTheDisplayedSceneShowsTheNextOrTheOneBefore) {
  Edit::EditService& s = service();
  create();  // 1
  create();  // 2
  create();  // 3
  std::vector<int32_t> told;
  // The type adds nothing of its own; the object serves as the identity the callback is registered
  // under.
  struct Listener : Event::EventInstance {
  } listener;
  // Registered after the three creations, so the list starts with the switch to scene 2.
  events->sceneListeners.add(&listener, [&](int32_t id) { told.push_back(id); });
  s.updateScene(2);
  // The order is 0, 1, 2, 3, so scene 3 comes next and takes over the display. Once 3 goes too,
  // nothing follows it and the walk turns back to 1.
  s.deleteScene(2);
  EXPECT_EQ(s.currentScene->id, 3);
  s.deleteScene(3);  // last in the order: the one before
  EXPECT_EQ(s.currentScene->id, 1);
  s.updateScene(0);
  s.deleteScene(1);  // not displayed
  EXPECT_EQ(s.currentScene->id, 0);
  // Traced: switch to 2, then 3 and 1 after the two deletions, then the switch to 0. The last 0
  // comes from deleting scene 1, which tells the listeners although the displayed scene stays the
  // same.
  EXPECT_EQ(told, (std::vector<int32_t>{2, 3, 1, 0, 0}));
}

TEST_F(EditSceneTest, TheClipboardHoldsTheCopiedSceneItself) {
  Edit::EditService& s = service();
  const uint64_t before = Edit::EditService::editCounter();
  // An empty clipboard makes pasting do nothing at all, so not even the edit counter moves.
  s.pasteScene(-1);  // nothing copied
  EXPECT_EQ(Edit::EditService::editCounter(), before);
  create(-1, L"Source");  // 1
  putObject(1, 40);
  s.copyScene(7);  // no such scene
  EXPECT_EQ(s.project.sceneClipboard, nullptr);
  s.copyScene(1);
  // Pasting in front of scene 1 gives the new scene the free id 2 and the order 0, 2, 1. The
  // copied name is kept as it is.
  s.pasteScene(1);
  EXPECT_EQ(s.currentScene->id, 2);
  EXPECT_EQ(s.currentScene->name, L"Source");
  EXPECT_EQ(displayOrder(), (std::vector<int32_t>{0, 2, 1}));
  ASSERT_EQ(s.currentScene->layerEntry(0).objects.size(), 1u);
  EXPECT_EQ(s.currentScene->layerEntry(0).objects[0]->start, 40);

  // Once the copied scene is gone, a scene taking over its id is not pasted in its place.
  s.updateScene(0);
  boxes.script = {ResultOk};
  // Scene 1 holds an object, so the deletion asks and needs the scripted OK.
  s.deleteScene(1);
  // This makes the trap: a clipboard that remembered just the id 1 would now paste Newcomer.
  create(-1, L"Newcomer");  // takes id 1
  ASSERT_EQ(s.currentScene->id, 1);
  const size_t scenes = s.project.scenes.size();
  s.pasteScene(-1);
  EXPECT_EQ(s.project.scenes.size(), scenes);
  EXPECT_EQ(s.currentScene->id, 1);
}

TEST_F(EditSceneTest, TheHistoryWalksSkipDeletedScenes) {
  Edit::EditService& s = service();
  create();  // 1
  create();  // 2
  create();  // 3
  // Together with the loop below, the history now ends in 0, 1, 2, 3 whatever the creations added
  // before it.
  s.updateScene(0);
  for (const int32_t id : {1, 2, 3}) s.updateScene(id);
  // Stepping back must not drop the entries ahead: the walk goes 3, 2, 1 and then returns over 2
  // to 3.
  s.selectPreviousScene();
  EXPECT_EQ(s.currentScene->id, 2);
  s.selectPreviousScene();
  EXPECT_EQ(s.currentScene->id, 1);
  s.selectNextScene();
  EXPECT_EQ(s.currentScene->id, 2);
  s.selectNextScene();
  EXPECT_EQ(s.currentScene->id, 3);
  s.selectNextScene();  // at the newest entry
  EXPECT_EQ(s.currentScene->id, 3);
  s.selectPreviousScene();
  s.selectPreviousScene();  // at 1
  // Scene 2 lies between the present entry 1 and the newest entry 3, so both walking directions
  // have to step over it.
  s.deleteScene(2);
  s.selectNextScene();
  EXPECT_EQ(s.currentScene->id, 3);  // 2 is passed over
  s.selectPreviousScene();
  EXPECT_EQ(s.currentScene->id, 1);
}

TEST_F(EditSceneTest, RenamingAndSettingsGoThroughTheirDialogs) {
  Edit::EditService& s = service();
  create();  // 1
  Edit::Scene& scene = *s.findScene(1);
  scene.outputFile = L"/out/film.avi";
  // An unknown id opens no dialog, for renaming as well as for the settings.
  s.renameScene(9);
  s.openSceneSetting(9);
  EXPECT_EQ(dialogs.titles.size(), 1u);  // only the creation's
  dialogs.name = [](std::wstring& t) {
    EXPECT_EQ(t, L"Scene1");
    t = L"Titles";
  };
  s.renameScene(1);
  EXPECT_EQ(scene.name, L"Titles");
  EXPECT_EQ(dialogs.titles.back(), L"シーン名を変更");

  dialogs.scene = [](Edit::SceneDialogValues& v) {
    EXPECT_EQ(v.name, L"Titles");
    EXPECT_EQ(v.output.file, L"/out/film.avi");
    v.name = L"Final";
    v.video.rate = 25;
    // The first value is the output file, changed on purpose to show that it is not taken over,
    // while the width 100 and the audio switch do reach the scene.
    v.output = {L"ignored", 100, 50, false};
  };
  s.openSceneSetting(1);
  EXPECT_EQ(dialogs.titles.back(), L"シーンの設定");
  EXPECT_EQ(scene.name, L"Final");
  EXPECT_EQ(scene.videoRate, 25);
  EXPECT_EQ(scene.outputWidth, 100);
  EXPECT_FALSE(scene.outputAudio);
  EXPECT_EQ(scene.outputFile, L"/out/film.avi");  // the dialog does not edit it

  dialogs.ok = false;
  // Text entered in a cancelled dialog must not reach the scene, which keeps the name Final.
  dialogs.name = [](std::wstring& t) { t = L"Cancelled"; };
  s.renameScene(1);
  EXPECT_EQ(scene.name, L"Final");
}

TEST_F(EditSceneTest, SceneFilesRoundTripAndBrokenOnesLeaveNoScene) {
  Edit::EditService& s = service();
  // Id 1 would normally be called Scene1. The differing name proves that the proposed file name,
  // Scene2.scene, comes from the scene's name and not from its id.
  create(-1, L"Scene2");  // id 1
  putObject(1, 12);
  dialogs.save = [this](std::wstring& p) {
    EXPECT_EQ(p, L"Scene2.scene");
    p = (install / "Scene2.scene").wstring();
  };
  EXPECT_TRUE(s.saveScene(1));
  EXPECT_EQ(dialogs.filtersShown, std::vector<std::wstring>{L"SceneFile (*.scene)|*.scene|AllFile (*.*)|*.*|"});
  EXPECT_FALSE(s.saveScene(8));
  dialogs.ok = false;
  EXPECT_FALSE(s.saveScene(1));
  dialogs.ok = true;
  // The folder does not exist, so writing fails after the dialog was answered OK.
  dialogs.save = [this](std::wstring& p) { p = (install / "missing" / "x.scene").wstring(); };
  EXPECT_FALSE(s.saveScene(1));
  // Three saves failed, yet one notice is expected: an unknown id and a cancelled dialog return
  // false silently, and only the failed write is reported.
  EXPECT_EQ(notices(), std::vector<std::string>{"シーンの保存に失敗しました"});

  TestSupport::LogCapture log;
  // The loaded scene gets the free id 2 and, because of the second argument, a place in front of
  // scene 1. Its name and objects come from the file.
  EXPECT_TRUE(s.loadScene((install / "Scene2.scene").wstring(), 1));
  EXPECT_EQ(s.currentScene->id, 2);
  EXPECT_EQ(s.currentScene->name, L"Scene2");
  ASSERT_EQ(s.currentScene->layerEntry(0).objects.size(), 1u);
  EXPECT_EQ(s.currentScene->layerEntry(0).objects[0]->start, 12);
  EXPECT_EQ(displayOrder(), (std::vector<int32_t>{0, 2, 1}));
  EXPECT_EQ(log.texts("INFO", "Edit::EditService::loadScene"), std::vector<std::string>{"load scene [Scene2](2)"});

  // The width is not a number, so reading fails. The scene count and the displayed scene must then
  // be as before, with no half-filled scene left in the project.
  writeFile(install / "broken.scene", "[scene]\r\nvideo.width=x\r\n");
  const size_t scenes = s.project.scenes.size();
  EXPECT_FALSE(s.loadScene((install / "broken.scene").wstring(), -1));
  EXPECT_EQ(s.project.scenes.size(), scenes);
  EXPECT_EQ(s.currentScene->id, 2);
  EXPECT_EQ(notices(), std::vector<std::string>{"シーンの読み込みに失敗しました"});
}

TEST_F(EditSceneTest, LegacyObjectFilesNeedTheirReader) {
  Edit::EditService& s = service();
  create();  // 1
  // Leaves a gap in the orders. A position taken from the number of scenes would be 2 and put the
  // loaded scene before this one; it has to go behind 5.
  s.findScene(1)->displayOrder = 5;
  EXPECT_FALSE(s.loadCuoScene(L"/x/old.cuo"));
  EXPECT_EQ(s.project.scenes.size(), 2u);
  EXPECT_EQ(notices(), std::vector<std::string>{"シーンの読み込みに失敗しました"});
  // The reader fills the scene it is given and returns nothing. This one never opens the path, so
  // no such file is needed.
  Edit::EditHooks::instance().readLegacyScene = [](const std::wstring& path, Edit::Scene& scene) {
    scene.name = System::FileName::getNameWithoutExtension(path);
  };
  EXPECT_TRUE(s.loadCuoScene(L"/x/old.cuo"));
  // Id 2 shows that the failed attempt above did not use up an id.
  EXPECT_EQ(s.currentScene->id, 2);
  EXPECT_EQ(s.currentScene->name, L"old");
  EXPECT_EQ(displayOrder(), (std::vector<int32_t>{0, 1, 2}));  // kept at the end
}

// An effect that shows a scene.
class SceneEffect : public ProjectTest::TestEffect {
 public:
  // The flag belongs to the base class, so it cannot go in the initialiser list and is set in the
  // body, through this because the parameter hides it.
  SceneEffect(int32_t scene, uint8_t kind, bool disabled) : TestEffect({L"シーン", kind, 1, 1}), scene(scene) {
    this->disabled = disabled;
  }
  // Reports whatever the field holds, with -1 for no scene, so a test can point the effect
  // elsewhere by assigning to it.
  int32_t getReferenceScene() override { return scene; }
  int32_t scene;
};

TEST_F(EditSceneTest, OpeningTheSceneAnObjectShows) {
  Edit::EditService& s = service();
  create();  // 1
  create();  // 2
  s.updateScene(0);
  struct Case {
    std::vector<std::tuple<int32_t, uint8_t, bool>> effects;  // scene, kind, disabled
    int32_t shown;
  };
  // The effects are tried in order until one names an existing scene. In the second row -1 refers
  // to none, so the walk goes on to 2; in the last row it ends early and the root stays displayed.
  const Case cases[] = {
      {{{1, 1, false}}, 1},
      {{{-1, 1, false}, {2, 3, false}}, 2},
      {{{9, 1, false}, {2, 3, false}}, 2},  // a scene that does not exist is passed over
      {{{1, 3, true}, {2, 3, false}}, 2},   // a disabled filter is passed over
      {{{1, 1, true}, {2, 3, false}}, 0},   // a disabled input ends the walk
  };
  for (const Case& c : cases) {
    // Every row starts from the root, so an expected 0 means that no switch happened.
    s.updateScene(0);
    Edit::Object object;
    for (const auto& [scene, kind, disabled] : c.effects)
      object.effects.push_back(std::make_shared<SceneEffect>(scene, kind, disabled));
    s.selectSceneOfEffect(object);
    EXPECT_EQ(s.currentScene->id, c.shown);
  }
  // A single effect is asked directly here, without a walk. Scene 7 does not exist, so the second
  // call leaves scene 2 displayed.
  SceneEffect item(2, 1, false);
  s.updateScene(0);
  s.selectSceneOfItem(item);
  EXPECT_EQ(s.currentScene->id, 2);
  item.scene = 7;
  s.selectSceneOfItem(item);
  EXPECT_EQ(s.currentScene->id, 2);
}

TEST_F(EditSceneTest, ReferableScenesLeaveOutTheRootAndTheDisplayedScene) {
  Edit::EditService& s = service();
  EXPECT_TRUE(s.collectReferableScenes().empty());
  // Switching to an unknown id creates that scene, as the later lookups of 4 and 9 rely on. So far
  // there are just the root and the displayed scene 4, and both are left out.
  s.updateScene(4);
  EXPECT_TRUE(s.collectReferableScenes().empty());
  s.updateScene(9);
  // The orders run against the ids, so the expected 9 before 4 shows that the list follows the
  // display order.
  s.findScene(9)->displayOrder = 1;
  s.findScene(4)->displayOrder = 2;
  s.updateScene(4);
  auto scenes = s.collectReferableScenes();
  ASSERT_EQ(scenes.size(), 1u);
  EXPECT_EQ(scenes[0]->id, 9);
  // Collecting must not count as an edit, while switching the scene counts once.
  const uint64_t before = Edit::EditService::editCounter();
  s.updateScene(0);
  scenes = s.collectReferableScenes();
  ASSERT_EQ(scenes.size(), 2u);
  EXPECT_EQ(scenes[0]->id, 9);
  EXPECT_EQ(scenes[1]->id, 4);
  EXPECT_EQ(Edit::EditService::editCounter(), before + 1);  // the switch only
  // A snapshot: the scenes stay alive, later changes leave the list alone.
  s.deleteScene(9);
  EXPECT_EQ(scenes[0]->id, 9);
}

}  // namespace
