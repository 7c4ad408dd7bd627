// Copying a whole scene's content into a new scene.
#include "project/GroupNumbering.h"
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

  // One numbering serves all layers, so objects that share a group in the source get the same
  // number and their copies join one group, across layers too.
  GroupNumbering numbering;
  for (int32_t i = 0; i <= source.lastLayer; ++i) {
    const LayerEntry& from = source.layerEntry(i);
    for (const std::shared_ptr<Object>& object : from.objects) {
      // The range 0 to 0 is a placeholder; the real frames are set after copyContentTo.
      const std::shared_ptr<Object> copy = cloneObject(object->layer, 0, 0);
      object->copyContentTo(*copy);
      copy->start = object->start;
      copy->end = object->end;
      if (object->group) copy->joinGroup(numbering.groupOf(numbering.numberOf(*object->group)));
    }
    // A layer without objects, such as layer 1 between used layers 0 and 2, gets its entry here.
    ensureLayer(i);
    Layer& to = *layers[i]->layer;
    // The assignment below copies the number too, so the layer's own is saved and put back.
    const int32_t number = to.number;
    to = *from.layer;
    to.number = number;
  }
  // Must come last: the order and lastFrame depend on the frames set above.
  relayoutObjects();
}

}  // namespace Edit
