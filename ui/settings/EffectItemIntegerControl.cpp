/*
 * Ties a slider to an integer item and makes each run of changes one undo step. The begin callback
 * opens a group and records the old state, the change callback writes values with undo off, and
 * the end callback commits. The layer-range row keeps this flow and replaces the first two parts:
 * it records the object's layer range and marks the object's layer for new ranges.
 */
#include "ui/settings/EffectItemIntegerControl.h"

#include <cmath>

#include "effect/EffectBase.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "ui/settings/EffectItemRowSupport.h"
#include "ui/settings/SettingComponent.h"

namespace Component {

EffectItemIntegerControl::EffectItemIntegerControl(Window::WindowControlList& parent,
                                                   std::shared_ptr<Effect::EffectBase>& effect,
                                                   Effect::EffectItem& item)
    : EffectItemIntegerControl(parent, effect, item, Kind{.expressions = true, .zeroText = nullptr}) {}

EffectItemIntegerControl::EffectItemIntegerControl(Window::WindowControlList& parent,
                                                   std::shared_ptr<Effect::EffectBase>& effect,
                                                   Effect::EffectItem& item, const Kind& kind)
    : EffectItemControl(parent, effect, item, rowHeight()),
      label(valueArea, 0, 0, headerWidth, 0, itemLabel(*effect, item), 1),
      slider(valueArea, headerWidth + marginWidth, 0, 0) {
  setUpSlider(slider);
  slider.setRange(this->item->defaultValue, this->item->minValue, this->item->maxValue, 1.0);
  if (kind.expressions) {
    slider.evaluateExpressions = true;
    slider.sliderEdit.pattern = Control::SliderInputControl::kExpressionPattern;
  } else {
    // Any character goes in; the text is read as a plain number.
    slider.sliderEdit.inputPattern = nullptr;
  }
  // The row's own text for 0 wins over the item's; with neither, the slider keeps what it had.
  if (const wchar_t* zero = kind.zeroText ? kind.zeroText : this->item->zeroText) {
    slider.zeroText = zero;
    slider.updateText();
  }
  // Virtual calls: they run only once the row is built.
  slider.onBeginChange = [this](Control::SliderInputControl&) { beginChange(); };
  slider.onChange = [this](Control::SliderInputControl& s) {
    // lround takes the nearest integer, with halves going away from zero: 2.5 becomes 3 and -2.5
    // becomes -3.
    changeValue(static_cast<int32_t>(std::lround(s.getValue())));
  };
  slider.onEndChange = [this](Control::SliderInputControl&) {
    if (undoService) undoService->commit();
  };
  reloadValue();
  Window::WindowControl::layoutChildren(children);
}

EffectItemIntegerControl::~EffectItemIntegerControl() = default;

void EffectItemIntegerControl::reloadValue() { slider.setValue(item->value); }

void EffectItemIntegerControl::beginChange() {
  if (!undoService || !effect) return;
  // The old value has to be recorded before the first write of the run, since changeValue records
  // nothing itself.
  undoService->beginGroup();
  undoService->pushEffectUpdate(effect);
}

void EffectItemIntegerControl::changeValue(int32_t value) {
  // reload is off because the value comes from the slider, which shows it already.
  writeValue(*item, [&] { item->value = value; },
             {.pushUndo = false, .notify = false, .copyToSelection = false, .reload = false});
}

EffectItemLayerRangeControl::EffectItemLayerRangeControl(Window::WindowControlList& parent,
                                                         std::shared_ptr<Effect::EffectBase>& effect,
                                                         Effect::EffectItem& item)
    : EffectItemIntegerControl(parent, effect, item, Kind{.expressions = false, .zeroText = L"---"}) {}

EffectItemLayerRangeControl::~EffectItemLayerRangeControl() = default;

void EffectItemLayerRangeControl::beginChange() {
  if (!undoService || !panel.targetObject) return;
  undoService->beginGroup();
  // Takes the place of the effect record in the base class; it is needed because changeValue here
  // also writes with undo off.
  undoService->pushObjectLayerRange(panel.targetObject);
}

void EffectItemLayerRangeControl::changeValue(int32_t value) {
  writeValue(*item,
             [&] {
               item->value = value;
               // The layer's ranges are built again when the scene is laid out.
               Edit::Scene* scene = editService->currentScene.get();
               const int32_t layer = panel.targetObject->layer;
               // A layer number outside the list marks nothing: with 3 layers, 0 to 2 pass and -1
               // or 3 do not, though the value is stored either way.
               if (layer >= 0 && static_cast<size_t>(layer) < scene->layers.size()) {
                 scene->layers[static_cast<size_t>(layer)]->rangesDirty = true;
               }
             },
             {.pushUndo = false, .notify = false, .copyToSelection = false, .relayout = true, .reload = false});
}

}  // namespace Component
