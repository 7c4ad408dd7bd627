#pragma once

#include <unordered_set>

namespace Edit {

class Object;

// The objects grouped together, by identity. Every member holds the same shared group; the group
// holds no ownership of its members (a member that goes leaves it).
// Threads: UI thread, like the rest of the model's changes.
struct Group {
  std::unordered_set<const Object*> members;
};

}  // namespace Edit
