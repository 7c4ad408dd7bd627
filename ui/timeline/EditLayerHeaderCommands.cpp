// The layer commands of the header: insert, delete, rename and showing only one layer, each one
// update scope and one undo step.
#include <algorithm>
#include <memory>
#include <vector>

#include "foundation/MessageBox.h"
#include "project/Layer.h"
#include "project/LayerUndo.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "ui/dialog/DialogItems.h"
#include "ui/dialog/DialogTemplate.h"
#include "ui/timeline/EditComponent.h"
#include "ui/timeline/EditLayerHeaderControl.h"

namespace Component {

namespace {

constexpr wchar_t kNoRoomForLayer[] = L"最後のレイヤーが使われているため、レイヤーを挿入できません";

// Called right after beginEdit and before any record is pushed: beginUndo opens the step that the
// caller's records then belong to.
void markLayersChanged(Edit::UpdateSection& scope) {
  scope.notifyObjectChanged = true;
  scope.notifyChanged = true;
  scope.updateTimeSetting = true;
  scope.beginUndo();
}

}  // namespace

// The handler lives in a function-local static and is returned by reference, so it can be assigned
// from elsewhere. It is empty until then, and the context menu greys its item meanwhile.
std::function<void(int32_t layer)>& EditLayerHeaderControl::openLayerSettings() {
  static std::function<void(int32_t layer)> open;
  return open;
}

void EditLayerHeaderControl::insertLayer(int32_t layer) {
  if (!owner_.scene() || !Edit::Scene::isValidLayer(layer)) return;
  // Tested before the scope opens, so a refusal leaves no empty undo step.
  if (!owner_.scene()->canInsertLayer()) {
    Dialog::showError(L"%ls", kNoRoomForLayer);
    return;
  }
  Edit::UpdateSection scope = editService->beginEdit();
  Edit::Scene& scene = *scope.scene;
  scope.relayout = true;
  markLayersChanged(scope);
  // The entry after the last one that carries anything moves into place, so it is a default one.
  std::shared_ptr<Edit::Layer>& inserted = scene.insertLayer(layer, nullptr);
  // The record is made from the entry already in place. Its before number becomes -1, which is no
  // row, because the layer was not there before this step.
  if (undoService) undoService->pushRecord<Edit::LayerUndoCreateDelete>(inserted).beforeValue.number = -1;
}

void EditLayerHeaderControl::deleteLayer(int32_t layer) {
  // The hover is dropped first, since after the deletion the same index would mean another layer.
  // The callback runs with hoverLayer_ already -1.
  if (hoverLayer_ >= 0) {
    const int32_t old = hoverLayer_;
    hoverLayer_ = -1;
    if (onHoverChanged) onHoverChanged(old);
  }
  Edit::Scene* s = owner_.scene();
  if (!s || layer < 0 || layer >= static_cast<int32_t>(s->layers.size())) return;
  Edit::UpdateSection scope = editService->beginEdit();
  Edit::Scene& scene = *scope.scene;
  scope.relayout = true;
  markLayersChanged(scope);
  Edit::LayerEntry& entry = *scene.layers[static_cast<size_t>(layer)];
  // A copy, because detaching objects changes the entry's list during the loop; it also keeps the
  // objects alive.
  const std::vector<std::shared_ptr<Edit::Object>> objects = entry.objects;
  bool selectionLost = false;
  for (const auto& object : objects) {
    if (!object || object->layer != layer) continue;
    // Recorded while the object is still attached to the scene.
    if (undoService) undoService->pushObjectDelete(object);
    selectionLost = selectionLost || object->selected;
    scene.detachObject(*object);
  }
  // One selected object on this layer is enough to clear the whole selection, including objects on
  // other layers.
  if (selectionLost) scene.selection.clear();
  // Has to come before deleteLayer, after which entry must not be used any more.
  if (undoService) undoService->pushRecord<Edit::LayerUndoCreateDelete>(entry.layer);
  scene.deleteLayer(layer);
}

void EditLayerHeaderControl::renameLayer(int32_t layer) {
  Edit::Scene* s = owner_.scene();
  if (!s || !Edit::Scene::isValidLayer(layer)) return;
  Dialog::DialogTemplate dialog(L"レイヤー名を変更");
  Dialog::DialogItemText* name = dialog.addText(s->layerEntry(layer).layer->name, false);
  if (!dialog.create(0)) return;
  Edit::UpdateSection scope = editService->beginEdit();
  markLayersChanged(scope);
  // A row without an entry of its own reads a shared default one. Creating the entry first makes
  // the index below valid and keeps the name out of that default.
  scope.scene->ensureLayer(layer);
  const std::shared_ptr<Edit::Layer>& settings = scope.scene->layers[static_cast<size_t>(layer)]->layer;
  if (undoService) undoService->pushLayerUpdate(settings);
  // An empty name shows the default name again.
  settings->name = name->text;
}

void EditLayerHeaderControl::toggleOtherLayersVisible(int32_t layer) {
  if (!owner_.scene()) return;
  Edit::UpdateSection scope = editService->beginEdit();
  markLayersChanged(scope);
  const auto& layers = scope.scene->layers;
  // Decided once before the loop changes the flags. Any hidden layer, the given one included,
  // means show all; otherwise all but the given one are hidden. With layers 0 to 2 visible, a call
  // for 1 hides 0 and 2, and the next call shows them again.
  const bool anyHidden = std::any_of(layers.begin(), layers.end(), [](const auto& e) { return e->layer->hide; });
  for (size_t i = 0; i < layers.size(); ++i) {
    const std::shared_ptr<Edit::Layer>& settings = layers[i]->layer;
    if (undoService) undoService->pushLayerUpdate(settings);
    settings->hide = !anyHidden && static_cast<int32_t>(i) != layer;
  }
}

}  // namespace Component
