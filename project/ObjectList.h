#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace System {
class IniFile;
}

namespace Edit {

class Object;
class Scene;
class UpdateSection;

// Detached copies of objects with the layers and frames they span, to be placed elsewhere in a
// scene with the same relative layers and frames: the object clipboard, duplicates, multi-object
// aliases and drags. A copy is on no layer list; its `layer`, `start` and `end` keep the source's,
// and it refers to the source's group (without joining it) so that copies that belonged together
// land in one new group per placement.
// Threads: UI thread. Copying opens no scope; placing changes the model inside an update scope.
class ObjectList {
 public:
  struct Extent {
    int32_t minStart = 0;
    int32_t maxEnd = 0;
  };

  // The objects of a multi-object alias: sections "0", "1", ... up to the first missing or empty one.
  static ObjectList buildFromAlias(const System::IniFile& ini);

  // Appends a copy of the object: flags, layer, name, frames, section offsets, its own chain, and
  // a reference to its group.
  void addCopy(const Object& object);
  // Copies on one layer must not overlap: of copies over each other, the one that comes first by
  // start (then by list order) stays and each other one is dropped with a WARN line at the place.
  // True when one was dropped. The list keeps its order.
  bool dropOverlappingCopies(const char* place);
  // Recomputes the four bounds and adds each layer's extent to layerExtents.
  void getBounds();
  // Whether every layer's extent, moved by the offsets, is free in the scene. When one is not,
  // the frame offset moves so that the layer's copies begin right after the object in the way
  // (it only grows, and may grow past what fitsFrames accepts: the caller stops there).
  bool canPlaceAt(const Scene& scene, int32_t layerOffset, int64_t& frameOffset) const;
  // Whether the copies fit at their own frames with the layer offset; when not, the offset grows
  // by one.
  bool canPlaceAtLayerOffset(const Scene& scene, int32_t& layerOffset) const;
  // Whether the copies, moved by the frame offset, stay between frame 0 and the largest frame.
  bool fitsFrames(int64_t frameOffset) const;
  // Whether the copies, moved by the layer offset, stay between the first and the last layer (after
  // getBounds).
  bool fitsLayers(int64_t layerOffset) const;
  // Opens an update scope on the current scene and places the copies there.
  void place(int32_t layerOffset, int32_t frameOffset, bool focus);
  // Makes one new object per copy, moved by the offsets, each with its undo records; the first
  // made becomes the focus object when asked. Tests no collision: the caller has. Returns the
  // first object made, or none for an empty list.
  std::shared_ptr<Object> placeObjects(UpdateSection& scope, int32_t layerOffset, int32_t frameOffset, bool focus);
  // Releases every copy.
  void clear();

  std::vector<std::shared_ptr<Object>> objects;
  int32_t minLayer = 0;
  int32_t maxLayer = 0;
  int32_t minStart = 0;
  int32_t maxEnd = 0;
  std::unordered_map<int32_t, Extent> layerExtents;  // filled by getBounds, emptied by placeObjects
};

}  // namespace Edit
