#pragma once

#include <cstdint>
#include <memory>

#include "effect/EffectItemInteger.h"
#include "project/UndoService.h"
#include "ui/control/SliderInputControl.h"
#include "ui/control/TextControl.h"
#include "ui/settings/EffectItemBaseControl.h"

namespace Component {

// The row of an integer item: a centred label and one slider for the object's single value. A drag,
// a wheel notch or a typed value is one undo step; other selected objects keep theirs.
// UI thread only.
class EffectItemIntegerControl : public EffectItemControl<Effect::EffectItemInteger>, public Undo::UndoInstance {
 public:
  EffectItemIntegerControl(Window::WindowControlList& parent, std::shared_ptr<Effect::EffectBase>& effect,
                           Effect::EffectItem& item);
  ~EffectItemIntegerControl() override;

  void reloadValue() override;

  Control::TextControl label;
  Control::SliderInputControl slider;

 protected:
  struct Kind {
    bool expressions;
    const wchar_t* zeroText;  // none: the item's
  };
  EffectItemIntegerControl(Window::WindowControlList& parent, std::shared_ptr<Effect::EffectBase>& effect,
                           Effect::EffectItem& item, const Kind& kind);

  // The slider's begin and change callbacks.
  virtual void beginChange();
  virtual void changeValue(int32_t value);
};

// The row of a layer-range item: how many layers below its own a control object acts on. Typed
// text is read as a plain number; 0 shows "---". A change lays the scene out again.
class EffectItemLayerRangeControl final : public EffectItemIntegerControl {
 public:
  EffectItemLayerRangeControl(Window::WindowControlList& parent, std::shared_ptr<Effect::EffectBase>& effect,
                              Effect::EffectItem& item);
  ~EffectItemLayerRangeControl() override;

 protected:
  void beginChange() override;
  void changeValue(int32_t value) override;
};

}  // namespace Component
