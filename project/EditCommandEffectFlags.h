#pragma once

#include <memory>

namespace Effect {
class EffectBase;
}

namespace Edit {
class Object;
}

// The settings panel's header commands: one effect's enable and lock flags and the object's
// clipping, camera and group-control flags, each on the given object alone, as one undo step.
namespace Edit::EditCommand {

void setEnableEffect(const std::shared_ptr<Object>& object, const std::shared_ptr<Effect::EffectBase>& effect,
                     bool enable);
// Locking an input locks the output after it too.
void setLockEffect(const std::shared_ptr<Object>& object, const std::shared_ptr<Effect::EffectBase>& effect, bool lock);
// Clipping and camera control exclude each other: switching one on switches the other off.
void setEnableClippingObject(const std::shared_ptr<Object>& object, bool enable);
void setEnableCameraObject(const std::shared_ptr<Object>& object, bool enable);
void setEnableGroupObject(const std::shared_ptr<Object>& object, bool enable);
// Spaces the object's mid-points evenly over its length.
void changeSectionSpaceEvenly(const std::shared_ptr<Object>& object);

}  // namespace Edit::EditCommand
