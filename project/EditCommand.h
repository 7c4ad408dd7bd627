#pragma once

#include <memory>
#include <vector>

namespace Effect {
struct EffectItemEvent;
}

namespace Edit {

class Object;
class Scene;
class UpdateSection;

// The editing commands of the user interface. Each command runs on the UI thread, logs its one
// INFO line (place "Edit::EditCommand::<name>") before it changes anything, and makes its change
// inside one update scope (EditService::beginEdit) as one undo step.
// The commands are grouped by topic, each group declaring its functions in this namespace in a
// header of its own (project/EditCommand<Topic>.h).
namespace EditCommand {

// The command targets: the selected objects in selection order when any is selected, else the
// placed focus object alone, else none. Commands take them once, before they change anything.
std::vector<std::shared_ptr<Object>> getTargets(const Scene& scene);

// The refreshes of a command that changes the target's effects: the settings panel is rebuilt,
// the time, colour and text windows refresh and the object-changed listeners hear of the target.
void setEffectFlags(UpdateSection& scope, const std::shared_ptr<Object>& target);

// Hands the event to the object's input effect, with the open scope, the object and the effect
// filled in; nothing when the object's chain does not start with an input.
void sendInputItemEvent(UpdateSection& scope, const std::shared_ptr<Object>& object, Effect::EffectItemEvent& event);

}  // namespace EditCommand
}  // namespace Edit
