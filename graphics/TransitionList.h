#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "effect/EffectItemSelect.h"
#include "graphics/ResourcePath.h"

namespace Resource {

// One wipe: a built-in shape grown from the centre (kind 0), the clock (1), horizontal (2) or
// vertical (3) sweep, or a transition image whose dark parts are revealed first (no shape, kind 0).
struct TransitionEntry {
  enum Kind : int32_t { Shape = 0, Clock = 1, Horizontal = 2, Vertical = 3 };

  std::wstring name;
  const PathData* shape = nullptr;  // not owned; none for an image transition
  float scale = 1.0f;               // the shape's box at progress 1, relative to the mask
  std::wstring imagePath;           // empty for built-ins
  int32_t kind = Shape;
};

// The wipes the wipe filter and the wipe scene change offer: the seven built-ins, then the
// "*.png" files of the transition folder sorted by path. Built on the UI thread at start-up and
// only read afterwards (files added later appear after a restart).
class TransitionList {
 public:
  TransitionList();
  // Fills the list and the choice list; called once, after the figure list.
  void load(const BuiltinShapes& shapes);

  const TransitionEntry* getTransition(int32_t index) const;
  int32_t getCount() const { return static_cast<int32_t>(entries_.size()); }
  // Index -> name of every entry, in list order.
  const Effect::EffectItemSelect::SharedList& names() const { return names_; }

 private:
  std::vector<TransitionEntry> entries_;
  Effect::EffectItemSelect::SharedList names_;
};

}  // namespace Resource
