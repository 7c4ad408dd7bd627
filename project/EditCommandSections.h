#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Edit {
class Object;
class UpdateSection;
}  // namespace Edit

namespace Edit::EditCommand {

// Called inside createObject's scope with the new object, before its create record is pushed.
using CreateCallback = std::function<void(const std::shared_ptr<Object>& object, UpdateSection& scope)>;

// Makes an object of the named definition on the layer (0 or more) in the first free run at or after
// the frame, 80 timeline pixels long where the run allows, and gives it the focus.
void createObject(const std::wstring& name, int32_t layer, int32_t frame, const CreateCallback& callback = {});
// Adds a section point to the object at the frame (or the first frame after it that has room), its
// values sampled at the frame.
void createSection(const std::shared_ptr<Object>& object, int32_t frame);
// Adds a point at the frame to every target whose section there has room for one.
void createSection(int32_t frame);
// Removes the object's section point 1..n.
void deleteSection(const std::shared_ptr<Object>& object, int32_t point);
// Removes the point that lies exactly on the frame from every target that has one there.
void deleteSection(int32_t frame);
// Closes the gap to the left of every target on its layer.
void removeObjectLeftGap();
// Asks for a length (with the stretch check box) and moves every object from the frame on right by
// it; when ticked, an object that spans the frame is stretched by it. A length that would carry an
// object past the last frame changes nothing and throws.
void insertNullFrame(int32_t frame);
// Asks for a length (at least 1) and gives it to every target, their points rescaled.
void changeObjectLength();
// Asks for a length (at least 1) for the object's section 0..n; the later points and the end follow.
void changeSectionLength(const std::shared_ptr<Object>& object, int32_t section);

}  // namespace Edit::EditCommand
