#include "project/EditCommand.h"

#include "project/Object.h"
#include "project/Scene.h"

namespace Edit::EditCommand {

std::vector<std::shared_ptr<Object>> getTargets(const Scene& scene) {
  if (!scene.selection.objects.empty()) return scene.selection.objects;
  const std::shared_ptr<Object>& focus = scene.focusObject();
  if (focus && focus->layer != -1) return {focus};
  return {};
}

}  // namespace Edit::EditCommand
