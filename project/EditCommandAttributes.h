#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Effect {
class EffectBase;
}

namespace Edit {
class Object;
}  // namespace Edit

namespace Edit::EditCommand {

// Asks for a new name for the object in the name dialog.
void renameObject(const std::shared_ptr<Object>& object);
// Puts the selected objects (at least two) into one new group; their former groups lose them.
void setGroup();
// Takes every target out of its group.
void clearGroup();
// Takes the effect out of the object's chain.
void removeEffect(const std::shared_ptr<Object>& object, const Effect::EffectBase* effect);
// Enables or disables each object: every effect of an object made only of filters, else its first.
void setEnableObject(const std::vector<std::shared_ptr<Object>>& objects, bool enable);
// Locks or unlocks every effect of each object.
void setLockObject(const std::vector<std::shared_ptr<Object>>& objects, bool lock);
// Lets every selected layer-range object above the lowest selected layer reach down to it (needs a
// selected layer-range object and at least two selected objects).
void adjustLayerRange();
// Flips the lock or the hide flag of the cursor layer.
void toggleCurrentLayerLock();
void toggleCurrentLayerHide();
// Asks for a time in the length dialog and moves the cursor there.
void jumpToTime();
// Moves the cursor to the focus object's next or previous section point (its start and end count).
void jumpToNextSection();
void jumpToPreviousSection();

}  // namespace Edit::EditCommand
