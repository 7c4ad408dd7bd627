// The scene registry of a project: ids, display order and the visited-scene history.
#include <algorithm>

#include "foundation/FileName.h"
#include "project/Project.h"
#include "project/Scene.h"

namespace Edit {

namespace {

constexpr size_t kHistoryLimit = 100;

bool isRoot(const Scene& scene) { return scene.id == 0; }

// The reference's order, else the order after every scene.
int32_t placementOrder(const Project::SceneMap& scenes, const Scene* reference) {
  if (reference) return reference->displayOrder;
  if (scenes.empty()) return 0;
  int32_t largest = scenes.begin()->second->displayOrder;
  for (const auto& entry : scenes) largest = std::max(largest, entry.second->displayOrder);
  return largest + 1;
}

}  // namespace

void Project::clear() {
  // Scenes can be held from outside the map, so they are emptied and not merely let go.
  for (const auto& entry : scenes) entry.second->clear();
  pluginData.clear();
  scenes.clear();
  sceneClipboard.reset();
  displaySceneId = 0;
  sceneHistory.clear();
  path.clear();
  System::FileName::expandVariable(path);
}

int32_t Project::newSceneId() const {
  // Ids of removed scenes are handed out again: with 1 and 3 in use this gives 2.
  int32_t id = 1;
  while (scenes.contains(id)) ++id;
  return id;
}

void Project::removeScene(int32_t id) {
  if (id == 0 || id == displaySceneId) return;
  const auto it = scenes.find(id);
  if (it == scenes.end()) return;
  it->second->clear();
  scenes.erase(it);
}

std::vector<std::shared_ptr<Scene>> Project::collectScenes() const {
  std::vector<std::shared_ptr<Scene>> list;
  list.reserve(scenes.size());
  for (const auto& entry : scenes) list.push_back(entry.second);
  // The map has no order of its own, and std::sort leaves the order of equal displayOrder values
  // open.
  std::sort(list.begin(), list.end(), [](const std::shared_ptr<Scene>& a, const std::shared_ptr<Scene>& b) {
    return a->displayOrder < b->displayOrder;
  });
  return list;
}

void Project::placeSceneBefore(Scene& scene, const Scene* reference) {
  // Nothing may come before the root, so this turns into placing right after it.
  if (reference && isRoot(*reference)) {
    placeSceneAfter(scene, reference);
    return;
  }
  if (isRoot(scene)) return;
  const int32_t n = placementOrder(scenes, reference);
  // For a reference with order 2, orders from 2 up shift by one and the scene takes 2. If the
  // scene itself is shifted here, the assignment after the loop overwrites that.
  for (const auto& entry : scenes) {
    Scene& other = *entry.second;
    if (!isRoot(other) && other.displayOrder >= n) ++other.displayOrder;
  }
  scene.displayOrder = n;
}

void Project::placeSceneAfter(Scene& scene, const Scene* reference) {
  if (isRoot(scene)) return;
  const int32_t n = placementOrder(scenes, reference);
  // The reference keeps its order here, unlike in placeSceneBefore: for a reference at 2, orders
  // from 3 up shift and the scene takes 3.
  for (const auto& entry : scenes) {
    Scene& other = *entry.second;
    if (!isRoot(other) && other.displayOrder > n) ++other.displayOrder;
  }
  scene.displayOrder = n + 1;
}

void Project::pushSceneHistory(int32_t id) {
  if (id == displaySceneId) return;
  // With history 5, 3, 1 at position 1, a switch from 3 to 7 drops 5 and gives 7, 3, 1.
  const size_t dropped = std::min(static_cast<size_t>(std::max(sceneHistoryPosition, 0)), sceneHistory.size());
  sceneHistory.erase(sceneHistory.begin(), sceneHistory.begin() + static_cast<std::ptrdiff_t>(dropped));
  // Puts the scene being left into an empty history, so there is an entry to go back to.
  if (sceneHistory.empty()) sceneHistory.push_front(displaySceneId);
  if (sceneHistory.front() != id) sceneHistory.push_front(id);
  while (sceneHistory.size() > kHistoryLimit) sceneHistory.pop_back();
  sceneHistoryPosition = 0;
}

}  // namespace Edit
