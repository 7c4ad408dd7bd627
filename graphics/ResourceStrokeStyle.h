#pragma once

#include <array>
#include <mutex>

#include "graphics/ComResource.h"
#include "platform/draw/StrokeStyle.h"

namespace Resource {

// The four stroke styles of the user interface, each made on first use:
// 0 flat caps, miter joins (limit 10), dashes 3 on 3 off; 1 the same with the dash style;
// 2 round caps and joins (limit 1), solid; 3 flat caps, bevel joins (limit 1), solid.
// Owned by the graphics resource registry. The UI thread and the render workers drawing figures
// both ask for entry 2, so making an entry is done under the list's mutex; a made style is
// immutable and shared.
class StrokeStyleList {
 public:
  static constexpr size_t kCount = 4;
  static constexpr size_t kRound = 2;

  StrokeStyleList();
  const Platform::Draw::StrokeStyle* get(size_t index);

 private:
  std::mutex mutex_;
  std::array<Media::ComResource<Platform::Draw::StrokeStyle>, kCount> entries_;
};

// A base of classes that draw with the interface's stroke styles: the registry's list.
// The registry installs its list (setList) when it is built and removes it when it goes.
class StrokeStyleResource {
 public:
  StrokeStyleResource() : strokeStyleList(list_) {}

  // Entry 2 (round caps and joins); a logic error when no list is installed.
  const Platform::Draw::StrokeStyle* roundStyle() const;

  static void setList(StrokeStyleList* list) { list_ = list; }

  StrokeStyleList* strokeStyleList;

 private:
  static inline StrokeStyleList* list_ = nullptr;
};

}  // namespace Resource
