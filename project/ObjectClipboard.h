#pragma once

#include "foundation/EventService.h"
#include "project/ObjectList.h"

namespace Edit {

// The object clipboard the edit service keeps: replaced by every copy and cut, left alone by
// pastes, emptied when a project closes or another one opens (the project-load listeners).
// Threads: UI thread only.
class ObjectClipboard : public ObjectList, public Event::EventInstance {
 public:
  ObjectClipboard();
  ~ObjectClipboard() = default;
  ObjectClipboard(const ObjectClipboard&) = delete;
  ObjectClipboard& operator=(const ObjectClipboard&) = delete;
};

}  // namespace Edit
