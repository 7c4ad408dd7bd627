#include <unordered_map>

#include "project/Group.h"
#include "project/Object.h"
#include "project/Scene.h"

namespace Edit {

void Scene::copyFrom(const Scene& source) {
  videoRate = source.videoRate;
  videoScale = source.videoScale;
  width = source.width;
  height = source.height;
  background = source.background;
  audioRate = source.audioRate;
  outputFile = source.outputFile;
  outputWidth = source.outputWidth;
  outputHeight = source.outputHeight;
  outputAudio = source.outputAudio;
  cursorFrame = source.cursorFrame;
  cursorLayer = source.cursorLayer;
  tempoBpm = source.tempoBpm;
  tempoBeat = source.tempoBeat;
  tempoOffset = source.tempoOffset;
  gridX = source.gridX;
  gridY = source.gridY;
  gridWidth = source.gridWidth;
  gridHeight = source.gridHeight;
  gridStep = source.gridStep;
  gridRange = source.gridRange;
  cameraView = source.cameraView;
  displayFrame = source.displayFrame;
  displayLayer = source.displayLayer;
  zoom = source.zoom;

  // Each group of the source becomes one new group of the copies.
  std::unordered_map<const Group*, std::shared_ptr<Group>> groups;
  const int32_t last = std::min<int32_t>(source.lastLayer, static_cast<int32_t>(source.layers.size()) - 1);
  for (int32_t i = 0; i <= last; ++i) {
    const LayerEntry& from = *source.layers[i];
    for (const std::shared_ptr<Object>& o : from.objects) {
      const std::shared_ptr<Object>& copy = cloneObject(i, o->start, o->end);
      copy->clipping = o->clipping;
      copy->camera = o->camera;
      copy->groupControl = o->groupControl;
      copy->name = o->name;
      copy->sectionOffsets = o->sectionOffsets;
      o->copyEffectsTo(*copy);
      if (o->group) {
        std::shared_ptr<Group>& group = groups[o->group.get()];
        if (!group) group = std::make_shared<Group>();
        copy->joinGroup(group);
      }
    }
    ensureLayer(i);
    Layer& to = *layers[i]->layer;
    const int32_t number = to.number;
    to = *from.layer;
    to.number = number;
  }
  relayoutObjects();
}

}  // namespace Edit
