#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "effect/EffectKind.h"
#include "foundation/IniFile.h"
#include "project/FrameZoom.h"
#include "project/LayerEntry.h"
#include "project/Selection.h"

namespace Undo {
class UndoGroup;
}

namespace System {
class File;
}

namespace Edit {

class Object;

// Integer lists as files and the grid settings hold them: decimal integers joined by ",". Reading
// ends at the first piece that is no number ("8,x,4" gives 8).
std::vector<int32_t> parseIntList(std::string_view text);
std::string formatIntList(const std::vector<int32_t>& list);

// The free camera view of the preview.
struct CameraView {
  std::array<float, 4> eye{0.0f, 0.0f, -1024.0f, 1.0f};
  std::array<float, 4> target{0.0f, 0.0f, 0.0f, 1.0f};
  std::array<float, 4> up{0.0f, 1.0f, 0.0f, 0.0f};
  float roll = 0.0f;      // degrees
  float focal = 1024.0f;  // focal distance
};

// One scene of the project: a stack of numbered layers, each a frame-ordered row of objects, with
// the scene's video and audio settings and its view state.
// Commands change frames and layers of objects freely and only mark the entries they touched; the
// order, the scene's extents and the layer-range records are rebuilt once by relayoutObjects when
// the update scope closes.
// Threads: only the UI thread writes. Everything is changed inside an update scope except the
// selection, the focus object and the cursor and view fields, which the UI thread changes without
// one and which other threads therefore must not read; render workers and plug-in callbacks read the
// rest inside a read scope. Of the focus object, other threads read only focusSerial().
class Scene {
 public:
  // Layer indexes run 0 .. kLayerLimit - 1 everywhere: the commands refuse to place, move or create
  // anything past it and the file readers accept everything below it, so what is saved reads back.
  // Entries are allocated up to the last used layer; this keeps that bounded.
  static constexpr int32_t kLayerLimit = 10000;
  // Whether a layer index lies in 0 .. kLayerLimit - 1.
  static constexpr bool isValidLayer(int64_t index) { return index >= 0 && index < kLayerLimit; }

  // Callbacks of forEachLayerRangeCovering: (start, end, whether the range ends exactly on the layer).
  template <typename Callback>
  void forEachLayerRangeCovering(int32_t layer, int32_t from, int32_t to, Callback&& callback) const;

  // A new scene with its own defaults, then the new-scene settings of the setting service, named by
  // its default name.
  Scene(int32_t id, int32_t displayOrder);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // The entry, or the shared empty entry for an index outside the scene.
  const LayerEntry& layerEntry(int32_t index) const;
  // The object of the layer at the frame that renders for the media mode (0 any, 1 video, 2 audio,
  // 3 both, 4 camera lights, 5 none): the layer exists and is not hidden, its first effect is
  // active (a filter object: any of its effects) and that effect's media fits the mode. Else the
  // shared empty slot. Read scope.
  const std::shared_ptr<Object>& findActiveObject(int32_t layer, int32_t frame, int32_t mode) const;
  // The object of the layer at the frame whose deciding effect fits the media filter (the modes of
  // findActiveObject): the first effect, or for a filter object its first enabled effect. None for
  // a missing or hidden layer, an empty frame, or a disabled first effect. Read scope.
  const std::shared_ptr<Object>& getLayerObject(int32_t layer, int32_t frame, int32_t mediaFilter) const;
  // The effect that decides what the object renders as; null when it renders nothing.
  static const Effect::EffectBase* decidingEffect(const Object& object);
  // Whether an effect of the media renders for the mode, as findActiveObject decides it.
  static bool mediaFitsMode(Effect::EffectMedia media, int32_t mode);
  // Appends default entries, numbered in order, until the index exists; a negative or existing index
  // changes nothing. An index at or past kLayerLimit throws "invalid layer number." (commands refuse
  // such a place before they change anything).
  void ensureLayer(int32_t index);

  // Makes an object with the named effect on the layer (ensured; a negative index means 0) and
  // returns its slot in the layer list. An effect that cannot be placed leaves no object behind.
  std::shared_ptr<Object>& createObject(const std::wstring& effectName, int32_t layer, int32_t start, int32_t end);
  // Makes an object without effects, for copies, pastes and file readers to fill in.
  std::shared_ptr<Object>& cloneObject(int32_t layer, int32_t start, int32_t end);
  // Moves the object to another layer's list (ensured); it stays in the old list until relayout. A
  // negative layer takes it out of the scene.
  void moveObjectToLayer(const std::shared_ptr<Object>& object, int32_t layer);
  // Takes the object out of the scene: marks its entry and sets its layer to -1.
  void detachObject(Object& object);

  // Media length correction of an object without section points: the length in frames, moving the
  // start (fixedEnd) or the end, never over a neighbour on the layer.
  void correctMediaLength(Object& object, int32_t length, bool fixedEnd);
  // The object's length, its points rescaled; growth stops before the next object on the layer.
  void setObjectLength(Object& object, int32_t length);
  // One section's length; the later points and the end move by the change.
  void setSectionLength(Object& object, int32_t section, int32_t length);

  // Moves a layer by adjacent swaps, renumbering the layers and their objects.
  bool moveLayer(int32_t from, int32_t to);
  // Puts a layer at the index (the layers from there move down): the given settings, or fresh ones.
  std::shared_ptr<Layer>& insertLayer(int32_t at, std::shared_ptr<Layer> layerSettings);
  // Whether insertLayer has an entry to move: false while the last layer holds an object or
  // settings of its own (insertLayer then throws "invalid layer number.").
  bool canInsertLayer() const { return lastUsedLayer() < kLayerLimit - 1; }
  // Takes the layer's objects out of the scene and moves the layers below it up by one.
  void deleteLayer(int32_t index);
  // Drops all objects and layers; one empty layer remains.
  void clear();
  // On a scene just made: the source's settings and view state (not its name, id, order, playback,
  // selection or history), then copies of its objects, grouped as theirs are, and the settings of
  // its layers up to its last layer with objects. No scope, no undo.
  void copyFrom(const Scene& source);
  // Drops objects that left a list, sorts, rebuilds the layer-range records and the extents.
  void relayoutObjects();

  // ---- scene sections ----
  // The keys of the scene section, "scene" with the id first; the caller has written the section line.
  void writeSceneSection(System::File& writer, int32_t sceneId) const;
  // Fills the scene from a scene section (its "scene" key is the caller's). A missing required key or
  // a value that is no number throws. Values outside the scene dialog's limits are brought into them
  // with a warning.
  void readSceneSection(const System::IniFile::SectionRef& section);
  // The scene header of a legacy object file; the name is the file's.
  void readCuoSceneHeader(const System::IniFile::SectionRef& section, const std::wstring& sceneName);
  // "display.camera": eye x, y, z and target x, y, z; empty for the default view. Reading needs
  // exactly six pieces (else nothing changes) and stops at the first piece that is no number.
  std::string writeCameraText() const;
  void readCameraText(std::string_view text);

  // The scene's information tooltip: name, length, picture size and rate, sound rate.
  std::wstring getInformationText() const;

  // The focus object. UI thread only; other threads compare focusSerial() with the serial of the
  // object they render (0: none).
  const std::shared_ptr<Object>& focusObject() const { return focusObject_; }
  void setFocusObject(std::shared_ptr<Object> object);
  uint64_t focusSerial() const { return focusSerial_.load(std::memory_order_acquire); }

  int32_t lastLayer = 0;  // the largest layer index that holds an object
  int32_t lastFrame = 0;  // the largest end frame; the scene's length is lastFrame + 1
  std::vector<std::unique_ptr<LayerEntry>> layers;
  std::deque<std::shared_ptr<Undo::UndoGroup>> undoGroups;  // newest first
  uint64_t redoCount = 0;
  std::wstring name;
  int32_t id;
  int32_t videoRate = 30;
  int32_t videoScale = 1;
  int32_t width = 1920;
  int32_t height = 1080;
  std::array<float, 4> background{0.0f, 0.0f, 0.0f, 0.0f};  // red, green, blue, alpha (0: transparent)
  int32_t audioRate = 48000;
  std::wstring outputFile;
  int32_t outputWidth = 0;  // 0: no resize
  int32_t outputHeight = 0;
  bool outputAudio = true;
  int32_t cursorFrame = 0;
  int32_t cursorLayer = 0;
  // Read by the render and cache threads while the player runs.
  std::atomic<bool> playing{false};
  int32_t playFrame = 0;
  int32_t playKind = 0;
  int32_t previewFrame = 0;
  int32_t rangeStart = -1;  // -1: no frame range selected
  int32_t rangeEnd = -1;
  int32_t rangeAnchor = 0;
  float tempoBpm = 120.0f;
  int32_t tempoBeat = 4;
  float tempoOffset = 0.0f;
  std::vector<int32_t> gridX;
  std::vector<int32_t> gridY;
  int32_t gridWidth = 200;
  int32_t gridHeight = 200;
  float gridStep = 200.0f;
  float gridRange = 10000.0f;
  CameraView cameraView;
  int32_t displayFrame = 0;
  int32_t visibleFrameCount = 0;
  int32_t displayLayer = 0;
  int32_t visibleLayerCount = 0;
  FrameZoom zoom;
  int32_t displayLayerHeight = 0;  // 0: the style's default
  Selection selection;
  int32_t displayOrder;

 private:
  LayerEntry* entryAt(int32_t index);
  // The largest index whose entry holds an object placed on it or settings of its own, 0 when none.
  // Inserting and deleting a layer move the entries up to the one after it, so that every layer that
  // carries anything keeps it, and undo and redo move the same span again.
  int32_t lastUsedLayer() const;
  void markOrderChanged(const Object& object);

  std::shared_ptr<Object> focusObject_;
  std::atomic<uint64_t> focusSerial_{0};
};

template <typename Callback>
void Scene::forEachLayerRangeCovering(int32_t layer, int32_t from, int32_t to, Callback&& callback) const {
  const int32_t above = std::min<int32_t>(layer, static_cast<int32_t>(layers.size()));
  for (int32_t i = 0; i < above; ++i) {
    const std::vector<LayerRange>& ranges = layers[i]->ranges;
    auto it = std::partition_point(ranges.begin(), ranges.end(), [from](const LayerRange& r) { return r.end < from; });
    for (; it != ranges.end() && it->start <= to; ++it) {
      const int64_t reach = static_cast<int64_t>(i) + it->layerCount;
      if (reach >= layer) callback(it->start, it->end, reach == layer);
    }
  }
}

}  // namespace Edit
