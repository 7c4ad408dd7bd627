#pragma once

#include <cstdint>
#include <memory>

namespace Edit {
class Object;
class UpdateSection;
}  // namespace Edit

namespace Edit::EditCommand {

// The commands that take the command targets out of the current scene or cut them into pieces.
// Each empties the selection (without notifying) before its scope closes, except cutSelectedRange,
// which leaves that to cutObject. The frame-range selection is rangeStart..rangeEnd; below, m is
// rangeStart and o is rangeEnd + 1.

// Removes the targets.
void deleteObject();
// Splits every target with start < frame <= end into two new objects; the split members of one
// group give one new group of left pieces and one of right pieces.
void splitObject(int32_t frame);
// Without a frame-range selection: copies the targets to the object clipboard and removes them;
// with one, cuts the range out of them (cutObjectRange). closeGaps moves the objects behind the
// removed frames left over the gap on each layer.
void cutObject(bool closeGaps);
// First selects every object of an unlocked layer that overlaps the frame-range selection, then cuts.
void cutSelectedRange(bool closeGaps);
// Cuts the frame range out of the targets: the parts inside go to the clipboard, the rest stays.
// With closeGaps the gaps close, the cursor follows and the frame-range selection is cleared.
void cutObjectRange(bool closeGaps);
// Keeps only the part of each target inside the frame range, moved back to where the target began;
// the parts cut away go to the clipboard.
void trimObject();

// The piece operations of the range commands, on one target inside the caller's scope. The pieces
// that stay join the target's group; the target leaves the scene.
// The part before frame a stays, the part from a on goes to the clipboard.
void keepBefore(UpdateSection& scope, const std::shared_ptr<Object>& target, int32_t a);
// The part from a on stays, the part before goes to the clipboard.
void keepFrom(UpdateSection& scope, const std::shared_ptr<Object>& target, int32_t a);
// The parts before a and from b on stay, a..b - 1 goes to the clipboard (a < b).
void cutOutRange(UpdateSection& scope, const std::shared_ptr<Object>& target, int32_t a, int32_t b);
// Only a..b - 1 stays; the parts before and after go to the clipboard (a < b).
void keepRange(UpdateSection& scope, const std::shared_ptr<Object>& target, int32_t a, int32_t b);

}  // namespace Edit::EditCommand
