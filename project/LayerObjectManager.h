#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "foundation/IniFile.h"

namespace System {
class File;
}

namespace Edit {

class GroupNumbering;
class Object;
class ObjectList;
class Scene;

// The object sections of project, scene and legacy object files, and the moves of objects on
// their layers.
class LayerObjectManager {
 public:
  // Writes the section line "[name]", the object's keys ("scene" when the id is not 0, "focus" when
  // it is the focus object) and its effect sections name.0, name.1, ...
  static void writeObjectSection(System::File& writer, int32_t sceneId, std::string_view name, const Object& object,
                                 GroupNumbering& numbering, const Object* focusObject);
  // Reads one object section into a new object on its layer, with its section points, flags, group
  // and effects. On an error the object is taken out of the scene again and the error passed on.
  // A layer outside 0 .. Scene::kLayerLimit - 1 or a negative start frame is refused with an error.
  static std::shared_ptr<Object> loadObjectIniFile(Scene& scene, const System::IniFile& ini,
                                                   const System::IniFile::SectionRef& section,
                                                   GroupNumbering& numbering);
  // The same for an object section of a legacy object file (layers and frames counted from 1).
  static std::shared_ptr<Object> loadObjectCuoFile(Scene& scene, const System::IniFile& ini,
                                                   const System::IniFile::SectionRef& section,
                                                   GroupNumbering& numbering);

  // ---- alias files ----
  // A single-object alias (section "Object") as a new object on the layer from the frame: its saved
  // length when it has a "frame" list (a one-frame object stays one frame long), else up to
  // defaultEnd. Without search, an object in the way fails with the plain error "object overlap";
  // with search it goes to the first free place at or after the frame, shortened to fit it unless
  // it has section points, which keep it whole. A layer outside the scene's limit or a negative frame
  // is refused.
  static std::shared_ptr<Object> loadObjectAliasFile(Scene& scene, const System::IniFile& ini, int32_t layer,
                                                     int32_t frame, int32_t defaultEnd, bool search);
  // An effect alias as a new object whose chain is the alias's effects, in the first free place
  // at or after the frame, from the frame to defaultEnd at most.
  static std::shared_ptr<Object> loadObjectAliasFileEffect(Scene& scene, const System::IniFile& ini, int32_t layer,
                                                           int32_t frame, int32_t defaultEnd);
  // One numbered section of a multi-object alias as a copy appended to the list (absolute layer
  // and frames; equal "group" numbers share one group).
  static void pushObjectAliasFileToObjectList(const System::IniFile& ini, const System::IniFile::SectionRef& section,
                                              GroupNumbering& numbering, ObjectList& list);

  // Objects on one layer never overlap. Of objects a reader placed over each other, the one that
  // comes first by start (then by file order) stays; each other one is dropped with a WARN line at
  // the place. True when one was dropped. Run before the scene's relayout.
  static bool dropOverlappingObjects(Scene& scene, const char* place);

  // Gives the object the frames a..b, its section points rescaled to the new length. Throws
  // "invalid object range" when the points cannot fit (n points need n + 2 frames) or b < a; the
  // object is then left exactly as it was. Tests no neighbour: the caller makes sure the range is
  // free. Records no undo.
  static void updateObjectFrameSection(Scene& scene, Object& object, int32_t start, int32_t end);
};

}  // namespace Edit
