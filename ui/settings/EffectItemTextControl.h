#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "effect/EffectItemText.h"
#include "ui/control/EditControl.h"
#include "ui/control/EditScrollBarControl.h"
#include "ui/control/TextControl.h"
#include "ui/settings/EffectItemBaseControl.h"

namespace Component {

// The row of a one-line text item: its label and an edit box. Every change of the box is stored at
// once, one undo step each; other selected objects keep theirs.
// UI thread only.
class EffectItemStringControl final : public EffectItemControl<Effect::EffectItemString> {
 public:
  EffectItemStringControl(Window::WindowControlList& parent, std::shared_ptr<Effect::EffectBase>& effect,
                          Effect::EffectItem& item);
  ~EffectItemStringControl() override;

  void reloadValue() override;

  Control::TextControl label;
  Control::EditControl edit;
};

// The row of a multi-line text item (a text object's text): four rows high, an edit box with its
// scroll bar and the label as the box's hint. Every change is stored at once and the effect hears
// of it; while the box has the focus the undo and redo keys act on this item's changes alone. A
// change made elsewhere (the text window, an undo) shows in the box at its next paint.
// UI thread only.
class EffectItemTextControl final : public EffectItemControl<Effect::EffectItemText> {
 public:
  EffectItemTextControl(Window::WindowControlList& parent, std::shared_ptr<Effect::EffectBase>& effect,
                        Effect::EffectItem& item);
  ~EffectItemTextControl() override;

  void reloadValue() override;
  void paint() override;

  Control::EditControl edit;
  Control::EditScrollBarControl scrollBar;

 private:
  // The undo and redo keys; true when the key was one of them.
  bool onKey(uint32_t virtualKey);
};

// Shows the text in the box when it differs from what the box holds, keeping the caret and the
// selection within the new text.
void showItemText(Control::EditControl& edit, const std::wstring& text);

}  // namespace Component
