#pragma once

#include <memory>

namespace Edit {
class Object;
}

namespace Edit::EditCommand {

// The align commands act on the selected objects only. The reference layer is the reference
// object's when it is given and selected, else that of the object selected last; its earliest
// selected start and latest selected end are the reference edges.

// The earliest selected object of every other layer takes the reference start (its end and its
// points' frames stay).
void alignObjectStart(const std::shared_ptr<Object>& reference);
// The latest selected object of every other layer takes the reference end.
void alignObjectEnd(const std::shared_ptr<Object>& reference);
// The earliest selected object of every other layer takes both reference edges.
void alignObjectStartEnd(const std::shared_ptr<Object>& reference);
// Packs each layer's span from its first start (or to its last end) and moves the block to the
// reference start (end), as far as the neighbours allow.
void moveAlignObjectStart(const std::shared_ptr<Object>& reference);
void moveAlignObjectEnd(const std::shared_ptr<Object>& reference);
// Gives each layer's span equal lengths filling its selected frames without gaps.
void changeObjectSpaceEvenly();

}  // namespace Edit::EditCommand
