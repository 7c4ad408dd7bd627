#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "effect/EffectItem.h"
#include "effect/TimelineObject.h"
#include "foundation/IniFile.h"
#include "project/EffectLookup.h"
#include "project/EffectManager.h"

namespace System {
class File;
}

namespace Edit {

struct Group;
class Scene;

// One object on the timeline: its effect chain (the EffectManager part), its frames and section
// points (the TimelineObject part, which the effects read on the render threads), and its flags.
// An object with n section offsets has n + 1 sections and n + 2 points: point 0 is the start,
// point k (1..n) lies at start + sectionOffsets[k - 1], point n + 1 is the end. Section i runs from
// point i to point i + 1; every number item holds one value per point.
// Threads: changed by the UI thread inside an update scope; read inside read scopes. None of the
// operations below opens a scope or records undo: the caller does.
class Object : public EffectManager, public Effect::TimelineObject {
 public:
  // Takes the next serial. Not placed (layer -1), without effects.
  explicit Object(EffectLookup* effectService = EffectLookup::current());
  // Leaves its group, so the group never keeps a member that is gone.
  ~Object() override;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // ---- section points ----
  int32_t sectionCount() const { return static_cast<int32_t>(sectionOffsets.size()) + 1; }
  // The number of offsets at or before frame - start: the section that holds the frame (0 before
  // the start, the last one after the end; a frame on point k belongs to section k).
  int32_t findSectionIndex(int32_t frame) const;
  // The first frame of a section: start for 0 or less, end + 1 past the last.
  int64_t sectionStart(int32_t section) const;
  // A section's length, measured to the next point; the last section is measured to end (so a last
  // section of length 1 covers two frames).
  int64_t sectionLength(int32_t section) const;
  // Whether a point may be made at the frame: strictly inside its section, never on a point.
  bool canCreateSection(int32_t frame) const;
  // The point 1..n that lies exactly on the frame, or 0.
  int32_t sectionPointAt(int32_t frame) const;
  // Whether some section from the frame's on is longer than one frame.
  bool hasSplittableSection(int32_t frame) const;
  // Adds a point at the frame (moved into the first section from the frame's on that has room), and
  // a value for it in every item, from the sample where it has one. Nothing when no section has room.
  void insertSectionPoint(int32_t frame, const Effect::ValueMap* sample);
  // Removes point 1..n and its values; any other index does nothing.
  void removeSectionPoint(int32_t point);
  void setSectionOffsets(const std::vector<int32_t>& offsets) { sectionOffsets = offsets; }

  // Every number item's value at the frame. Speed-timed items give, uninterpolated, the section
  // their movement has reached; interpolated, the straight line between the values of the frame's
  // section. An item met twice keeps its first entry.
  Effect::ValueMap collectItemValuesAtFrame(int32_t frame, bool interpolate) const;
  // Every number item's stored value at a point of indexObject (its end from its last point on),
  // keyed to this object's item, or with `other` to the item at the same place in other's chain.
  Effect::ValueMap collectPointValues(const Object& indexObject, int32_t point, const Object* other) const;

  // ---- effects ----
  // Puts a new instance of the named definition into the chain by its kind and gives it its
  // defaults and one value per point; a definition already in place keeps its instance and values.
  // With `before`, an added filter moves to stand right before it. Returns the placed effect.
  EffectPtr replaceEffect(const std::wstring& effectName, const Effect::EffectBase* before);
  // Any effect but the first; the first only when it is a filter followed by a filter.
  void removeEffect(const Effect::EffectBase* effect);
  // Gives one of the object's effects its initial values and one value per section: an output the
  // values of the default output its input's definition remembers (when it is of the output's
  // definition), any other effect those of its own definition, each default file read first.
  static void resetEffectToDefault(Object& object, Effect::EffectBase& effect);
  // The chain position of the first effect the predicate holds for, -1 when none.
  template <typename Predicate>
  int32_t findEffectIndex(Predicate&& predicate) const {
    for (size_t i = 0; i < effects.size(); ++i) {
      if (predicate(effects[i])) return static_cast<int32_t>(i);
    }
    return -1;
  }

  // ---- copies ----
  // Gives the target this object's flags, name and section offsets and a chain of its own; not
  // the layer, the frames or the group.
  void copyContentTo(Object& target) const;

  // ---- split and join ----
  // Fills two fresh objects with the halves of the source split at the frame (the first frame of
  // the right half): each gets the source's flags, name and frames and its own copy of the chain,
  // the values sampled at the cut, and the points on its side. False, changing nothing, unless
  // start < frame <= end. The caller places the halves in place of the source.
  static bool splitAt(const Object& source, int32_t frame, Object& left, Object& right);
  // Extends the earlier object over the later one's frames, the seam becoming a section point and
  // the new end taking the later object's end values. False, changing nothing, unless both lie on
  // one layer and the earlier ends right before the later starts. The caller removes the later one.
  static bool joinToPrevious(const Object& later, Object& earlier);

  // ---- group ----
  void joinGroup(std::shared_ptr<Group> group);
  void leaveGroup();
  // The objects of the object's group found on their layers, in the group's order; empty without a
  // group. Members that left the scene are skipped.
  static std::vector<std::shared_ptr<Object>> collectGroupObjects(const Object& object, const Scene& scene);

  // ---- file sections ----
  // "frame": start, each section point as an absolute frame, end ("0,50,99").
  static void writeFrameList(const Object& object, System::File& writer);
  // "group.control", "camera", "clipping" (each only when not at its default) and "name".
  static void writeObjectFlags(const Object& object, System::File& writer);
  static void readObjectFlags(Object& object, const System::IniFile::SectionRef& section);
  // The effect sections base.0, base.1, ... in chain order.
  static void writeEffectSection(const Object& object, System::File& writer, std::string_view base);
  // Puts the effects of the sections base.0, base.1, ... on the object; an unknown effect fails the
  // whole read ("no effect defined." when there is not even base.0).
  static void loadEffectIniFile(Object& object, const System::IniFile& ini, std::string_view base);
  // Puts the effects of an effect alias (Effect.0, Effect.1, ...) on the object; with a position
  // effect, the added filters stand together right before it. "no effect defined." without Effect.0.
  static void loadEffectAliasFile(Object& object, const System::IniFile& ini, const Effect::EffectBase* position);
  // The same from the effect sections of a legacy object file.
  static void loadEffectCuoFile(Object& object, const System::IniFile& ini, const System::IniFile::SectionRef& section);

  std::shared_ptr<Group> group;
  uint64_t serial;  // from one process-wide counter, from 1, never reused; not persisted
  // start, end, sectionOffsets and layer: Effect::TimelineObject
  bool clipping = false;     // "clipping"
  bool camera = true;        // "camera"
  bool groupControl = true;  // "group.control"
  std::wstring name;
  bool selected = false;         // mirrors membership in the scene's selection
  bool moveWithRelated = false;  // marked during one edge drag of the timeline
};

}  // namespace Edit
