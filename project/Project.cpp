/*
 * Finds scenes by id, makes missing ones on demand and tells whether the copied scene is still
 * registered.
 */
#include "project/Project.h"

#include <algorithm>

#include "foundation/Exception.h"
#include "project/Scene.h"

namespace Edit {

Project::Project() = default;

Project::~Project() = default;

std::shared_ptr<Scene> Project::findScene(int32_t id) const {
  const auto it = scenes.find(id);
  return it == scenes.end() ? nullptr : it->second;
}

const std::shared_ptr<Scene>& Project::findOrCreateScene(int32_t id) {
  if (id < 0) throw System::makeException("Edit::Project::findOrCreateScene", "invalid scene index");
  if (const auto it = scenes.find(id); it != scenes.end()) return it->second;
  int32_t order = -1;
  // With orders 0, 1 and 4 the new scene gets 5; an empty map leaves -1 and so gives 0.
  for (const auto& entry : scenes) order = std::max(order, entry.second->displayOrder);
  // The returned reference points into the map's entry: adding other scenes leaves it valid,
  // removing this one does not.
  return scenes.emplace(id, std::make_shared<Scene>(id, order + 1)).first->second;
}

std::shared_ptr<Scene> Project::getClipboardScene() const {
  if (!sceneClipboard) return nullptr;
  std::shared_ptr<Scene> registered = findScene(sceneClipboard->id);
  return registered == sceneClipboard ? registered : nullptr;
}

}  // namespace Edit
