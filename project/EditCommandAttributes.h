#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Effect {
class EffectBase;
class EffectItemNumber;
class EffectItemNumberGroup;
}  // namespace Effect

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
// Puts an effect of the named definition on the object, and on each selected companion: with an
// effect given, the other selected objects holding an effect of its definition at its place (new
// filters stand right before it there); without, the other selected objects of the object's input
// definition. With removeOld the given effect (and each companion's) goes. One undo group.
void setEffect(const std::shared_ptr<Object>& object, const std::wstring& effectName, const Effect::EffectBase* effect,
               bool removeOld);
// Takes the effect out of the object's chain.
void removeEffect(const std::shared_ptr<Object>& object, const Effect::EffectBase* effect);
// Enables or disables each object: every effect of an object made only of filters, else its first.
void setEnableObject(const std::vector<std::shared_ptr<Object>>& objects, bool enable);
// Locks or unlocks every effect of each object.
void setLockObject(const std::vector<std::shared_ptr<Object>>& objects, bool lock);
// The one-object forms: with Ctrl held on one of the command targets they act on every target,
// otherwise on the object alone.
void setEnableObject(const std::shared_ptr<Object>& object, bool enable);
void setLockObject(const std::shared_ptr<Object>& object, bool lock);
// Gives the item the movement parameters, or every member of its active movement group.
void setMovementSettings(const std::shared_ptr<Object>& object, Effect::EffectItemNumber& item,
                         const std::vector<double>& parameters);
// Asks for the item's movement parameters in the movement settings dialog and sets them.
void setMovementSettingsOfItem(const std::shared_ptr<Object>& object, Effect::EffectItemNumber& item);
// Switches the movement group on or off; switched on, the other members take the item's movement.
void toggleMovementGroup(const std::shared_ptr<Object>& object, Effect::EffectItemNumberGroup& group,
                         Effect::EffectItemNumber& item);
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
// The preview's display toggles: the xy grid, the camera view's grid, the camera free view and the
// clipping-object view. No undo.
void setGridXY(bool enable);
void setCameraGrid(bool enable);
void setCameraFreeView(bool enable);
void setVisibleClippingObjectView(bool enable);
// The timeline's display toggles: the tempo grid and the audio waveforms, stored in the option the
// timeline keeps them in. No scope, no undo; the timeline repaints.
void setTempoGrid(int32_t& option, bool enable);
void setWaveform(int32_t& option, bool enable);
// The level meters of both previews: the negation of the edit preview's switch stored in both. No
// scope, no undo; the previews lay out again.
void setVisibleLevelMeter(int32_t& editPreview, int32_t& scenePreview);

}  // namespace Edit::EditCommand
