// The members of an object's group as the scene holds them.
#include "project/Group.h"
#include "project/Object.h"
#include "project/Scene.h"

namespace Edit {

std::vector<std::shared_ptr<Object>> Object::collectGroupObjects(const Scene& scene) const {
  std::vector<std::shared_ptr<Object>> members;
  if (!group) return members;
  members.reserve(group->members.size());
  for (const Object* member : group->members) {
    if (member->layer == -1) continue;
    // The layer's own shared reference, found by the member's start.
    const std::shared_ptr<Object>& found = scene.layerEntry(member->layer).findNearestObject(member->start, member->start);
    if (found) members.push_back(found);
  }
  return members;
}

}  // namespace Edit
