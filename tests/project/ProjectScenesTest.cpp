// The project's scene registry: ids, removal, display order, the visited-scene history, clearing.
#include <gtest/gtest.h>

#include "project/Object.h"
#include "project/Project.h"
#include "project/Scene.h"
#include "tests/project/ProjectTestSupport.h"

namespace {

using Edit::Project;
using Edit::Scene;

// Flattens collectScenes() to bare ids so a test can compare the whole display order with one
// literal list.
std::vector<int32_t> idsInOrder(const Project& project) {
  std::vector<int32_t> ids;
  for (const auto& scene : project.collectScenes()) ids.push_back(scene->id);
  return ids;
}

TEST(ProjectScenesTest, NewIdsFillTheFirstGap) {
  Project project;
  for (int32_t id : {0, 1, 2}) project.findOrCreateScene(id);
  EXPECT_EQ(project.newSceneId(), 3);
  project.removeScene(1);
  // With 0 and 2 left, the lowest unused id is 1, so a freed id is handed out again before 3.
  EXPECT_EQ(project.newSceneId(), 1);
}

TEST(ProjectScenesTest, TheRootAndTheDisplayedSceneAreNotRemoved) {
  Project project;
  for (int32_t id : {0, 1, 2}) project.findOrCreateScene(id);
  project.displaySceneId = 2;
  project.removeScene(0);
  project.removeScene(2);
  project.removeScene(9);
  // None of the three calls removes anything: 0 is the root, 2 is on display and 9 was never
  // created.
  EXPECT_EQ(project.scenes.size(), 3u);
  const std::shared_ptr<Scene> held = project.findScene(1);
  // Gives the scene some content, so that the empty layer checked below has to come from
  // removeScene and not from a scene that never held an object.
  held->cloneObject(0, 0, 9);
  project.removeScene(1);
  EXPECT_FALSE(project.findScene(1));
  EXPECT_TRUE(held->layerEntry(0).objects.empty());  // a holder keeps an empty scene
}

TEST(ProjectScenesTest, PlacingScenes) {
  Project project;
  Scene& root = *project.findOrCreateScene(0);
  Scene& s4 = *project.findOrCreateScene(4);
  Scene& s9 = *project.findOrCreateScene(9);
  ASSERT_EQ(idsInOrder(project), (std::vector<int32_t>{0, 4, 9}));
  project.placeSceneBefore(s9, &s4);
  // Moving a scene renumbers the others too: the root keeps 0, s9 takes 1 and s4 shifts to 2.
  EXPECT_EQ(s4.displayOrder, 2);
  EXPECT_EQ(s9.displayOrder, 1);
  EXPECT_EQ(idsInOrder(project), (std::vector<int32_t>{0, 9, 4}));

  // Before the root means right after it; the root itself never moves.
  Scene& s5 = *project.findOrCreateScene(5);
  project.placeSceneBefore(s5, &root);
  EXPECT_EQ(idsInOrder(project), (std::vector<int32_t>{0, 5, 9, 4}));
  project.placeSceneAfter(root, &s4);
  project.placeSceneBefore(root, &s4);
  EXPECT_EQ(root.displayOrder, 0);
  // No reference: after every scene.
  project.placeSceneAfter(s5, nullptr);
  EXPECT_EQ(idsInOrder(project), (std::vector<int32_t>{0, 9, 4, 5}));
  // A null reference means the end for "before" as well, so 9 goes behind 5.
  project.placeSceneBefore(s9, nullptr);
  EXPECT_EQ(idsInOrder(project), (std::vector<int32_t>{0, 4, 5, 9}));
  project.placeSceneAfter(s9, &s4);
  EXPECT_EQ(idsInOrder(project), (std::vector<int32_t>{0, 4, 9, 5}));
}

TEST(ProjectScenesTest, HistoryOfSceneSwitches) {
  Project project;
  auto switchTo = [&](int32_t id) {
    // The push runs while displaySceneId still names the scene being left; assigning first would
    // hide that scene from it.
    project.pushSceneHistory(id);
    project.displaySceneId = id;
  };
  switchTo(1);
  switchTo(2);
  EXPECT_EQ(project.sceneHistory, (std::deque<int32_t>{2, 1, 0}));
  switchTo(2);  // already displayed
  EXPECT_EQ(project.sceneHistory, (std::deque<int32_t>{2, 1, 0}));
  // Back twice to scene 0, then a new switch drops what lay ahead.
  project.sceneHistoryPosition = 2;
  project.displaySceneId = 0;
  switchTo(3);
  // The history runs from newest to oldest, so position 2 in {2, 1, 0} is scene 0. The push drops
  // 2 and 1 in front of it, adds 3 and returns the position to 0.
  EXPECT_EQ(project.sceneHistory, (std::deque<int32_t>{3, 0}));
  EXPECT_EQ(project.sceneHistoryPosition, 0);

  // These 110 switches land on top of {3, 0}, making 112 entries. The cap of 100 drops the oldest
  // twelve, leaving 119 down to 20.
  for (int32_t id = 10; id < 120; ++id) switchTo(id);
  EXPECT_EQ(project.sceneHistory.size(), 100u);
  EXPECT_EQ(project.sceneHistory.front(), 119);
  EXPECT_EQ(project.sceneHistory.back(), 20);
}

TEST(ProjectScenesTest, ClearEmptiesTheProject) {
  ProjectTest::FakeRegistry registry;
  Edit::EffectLookup::install(&registry);
  Project project;
  const std::shared_ptr<Scene> root = project.findOrCreateScene(0);
  const auto object = root->createObject(L"図形", 0, 0, 9);
  project.findOrCreateScene(2);
  project.sceneClipboard = project.findScene(2);
  project.displaySceneId = 2;
  project.previewSceneId = 2;
  project.sceneHistory = {2, 0};
  project.sceneHistoryPosition = 1;
  project.pluginData["p"]["k"] = "v";
  project.path = L"/x/y.knp2";
  project.clear();
  EXPECT_TRUE(project.scenes.empty());
  EXPECT_TRUE(project.pluginData.empty());
  EXPECT_FALSE(project.sceneClipboard);
  EXPECT_EQ(project.displaySceneId, 0);
  // clear() resets displaySceneId but leaves previewSceneId and sceneHistoryPosition alone; both
  // were set to non-zero values above so the difference shows.
  EXPECT_EQ(project.previewSceneId, 2);
  EXPECT_TRUE(project.sceneHistory.empty());
  EXPECT_EQ(project.sceneHistoryPosition, 1);
  EXPECT_EQ(project.path, L"");
  // The test's own pointer keeps the object alive, and layer -1 shows that clear() detached it.
  EXPECT_EQ(object->layer, -1);
  // The installed pointer refers to a local registry, so it is withdrawn before that registry is
  // destroyed.
  Edit::EffectLookup::install(nullptr);
}

}  // namespace
