// Copy, paste and duplicate of objects.
#include "project/EditCommandClipboard.h"

#include <algorithm>

#include "foundation/Log.h"
#include "project/EditCommand.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/ObjectList.h"
#include "project/Scene.h"

namespace Edit::EditCommand {

namespace {

// Copies the command targets into the service's clipboard list, places that list at a layer and
// frame, or places fresh copies on other layers. Without a current scene nothing happens. Pasting
// and duplicating both measure their list with getBounds, search for a free offset, check that the
// offset still fits and only then call place, so a refused command places nothing.
const char* const kPastePlace = "Edit::EditCommand::pasteObject";

}  // namespace

void copyObject() {
  EditService& service = EditService::get();
  if (!service.currentScene) return;
  const std::vector<std::shared_ptr<Object>> targets = getTargets(*service.currentScene);
  // Returning before the clear keeps the earlier clipboard content when nothing is targeted.
  if (targets.empty()) return;
  System::Log::info("Edit::EditCommand::copyObject", "copy object num=%d", static_cast<int>(targets.size()));
  ObjectList& clipboard = service.objectClipboard;
  clipboard.objects.clear();
  for (const std::shared_ptr<Object>& target : targets) clipboard.addCopy(*target);
}

void pasteObject(int32_t layer, int32_t frame) {
  EditService& service = EditService::get();
  ObjectList& clipboard = service.objectClipboard;
  if (clipboard.objects.empty() || !service.currentScene) return;
  System::Log::info(kPastePlace, "paste object num=%d", static_cast<int>(clipboard.objects.size()));
  clipboard.getBounds();
  // The offset is relative to the clipboard's own top layer: pasting at layer 5 what came from
  // layers 2 and 3 gives 5 - 2 = 3. A negative layer counts as 0.
  const int32_t a = std::max(layer, 0) - clipboard.minLayer;
  if (!clipboard.fitsLayers(a)) {
    clipboard.layerExtents.clear();
    System::Log::warn(kPastePlace, "paste object out of layer range");
    return;
  }
  int64_t f = static_cast<int64_t>(std::max(frame, 0)) - clipboard.minStart;
  // The body never assigns f, so the search relies on the calls to move it; 64 bits let it pass
  // the largest frame before the check below refuses it.
  while (!clipboard.canPlaceAt(*service.currentScene, a, f)) {
    if (!clipboard.fitsFrames(f)) break;
  }
  if (!clipboard.fitsFrames(f)) {
    // Behind the last object there was no room left before the largest frame.
    clipboard.layerExtents.clear();
    System::Log::warn(kPastePlace, "paste object out of frame range");
    return;
  }
  clipboard.place(a, static_cast<int32_t>(f), false);
}

void pasteObject() {
  const EditService& service = EditService::get();
  if (!service.currentScene) return;
  pasteObject(service.currentScene->cursorLayer, service.currentScene->cursorFrame);
}

void duplicateObject() {
  EditService& service = EditService::get();
  if (!service.currentScene) return;
  const std::vector<std::shared_ptr<Object>> targets = getTargets(*service.currentScene);
  if (targets.empty()) return;
  System::Log::info("Edit::EditCommand::duplicateObject", "duplicate object num=%d", static_cast<int>(targets.size()));
  ObjectList copies;
  for (const std::shared_ptr<Object>& target : targets) copies.addCopy(*target);
  copies.getBounds();
  // Targets on layers 2 to 4 start the search at 4 - 2 = 2. The loop body is empty, so
  // canPlaceAtLayerOffset has to move the offset on, and the result is checked against the layer
  // range afterwards.
  int32_t a = copies.maxLayer - copies.minLayer;
  while (!copies.canPlaceAtLayerOffset(*service.currentScene, a)) {
  }
  if (!copies.fitsLayers(a)) {
    System::Log::warn("Edit::EditCommand::duplicateObject", "duplicate object out of layer range");
    return;
  }
  copies.place(a, 0, false);
}

}  // namespace Edit::EditCommand
