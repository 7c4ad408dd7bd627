#include "ui/settings/EffectItemTextControl.h"

#include <algorithm>

#include "effect/EffectBase.h"
#include "project/UndoService.h"
#include "ui/settings/EffectItemRowSupport.h"
#include "ui/settings/SettingComponent.h"
#include "ui/window/ShortcutManager.h"
#include "ui/window/ToolTips.h"

namespace Component {

namespace {

// The default keys of the undo and redo commands, by which the shortcut table names them.
constexpr int32_t kUndoCommand = 0x405A, kRedoCommand = 0x605A;

const std::wstring kOneLine = L"[^\r\n]";
const std::wstring kNoVariationSelectors = L"[^\uFE00-\uFE0F]";

}  // namespace

void showItemText(Control::EditControl& edit, const std::wstring& text) {
  if (edit.text == text) return;
  edit.text = text;
  const int32_t n = edit.length();
  edit.cursor = std::min(edit.cursor, n);
  edit.anchor = std::min(edit.anchor, n);
  if (edit.selectEnd > n) edit.selectStart = edit.selectEnd = 0;
  edit.updateTextLayout();
  edit.updateScroll();
}

// ---- one line ----

EffectItemStringControl::EffectItemStringControl(Window::WindowControlList& parent,
                                                 std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem& item)
    : EffectItemControl(parent, effect, item, rowHeight()),
      label(valueArea, 0, 0, headerWidth, 0, itemLabel(*effect, item), 0),
      edit(valueArea, headerWidth + marginWidth, 0) {
  edit.backgroundBrush = Window::StyleBrushList::Grouping;
  edit.inputPattern = &kOneLine;
  showItemText(edit, this->item->text);
  edit.changeCallback = [this](Control::EditControl& box) {
    writeValue(*this->item, [&] { this->item->text = box.text; },
               {.notify = false, .copyToSelection = false, .reload = false});
  };
  joinEditFocusGroup(edit);
  Window::WindowControl::layoutChildren(children);
}

EffectItemStringControl::~EffectItemStringControl() = default;

void EffectItemStringControl::reloadValue() { showItemText(edit, item->text); }

// ---- several lines ----

EffectItemTextControl::EffectItemTextControl(Window::WindowControlList& parent,
                                             std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem& item)
    : EffectItemControl(parent, effect, item, 4 * rowHeight()),
      edit(valueArea, 0, -panel.scrollBarSize),
      scrollBar(valueArea, edit, -panel.scrollBarSize, panel.scrollBarSize) {
  edit.backgroundBrush = Window::StyleBrushList::Grouping;
  scrollBar.backgroundBrush = Window::StyleBrushList::Grouping;
  edit.inputPattern = &kNoVariationSelectors;
  showItemText(edit, this->item->text);
  edit.changeCallback = [this](Control::EditControl& box) {
    writeValue(*this->item, [&] { this->item->text = box.text; },
               {.copyToSelection = false, .updateText = true, .reload = false});
  };
  edit.keyCallback = [this](uint32_t virtualKey) { return onKey(virtualKey); };
  edit.hoverCallback = [this] { Window::ToolTips::showAtCursor(itemLabel(*this->effect, *this->item), 0); };
  joinEditFocusGroup(edit);
  Window::WindowControl::layoutChildren(children);
}

EffectItemTextControl::~EffectItemTextControl() = default;

bool EffectItemTextControl::onKey(uint32_t virtualKey) {
  const Window::ShortcutManager* shortcuts = Window::ShortcutManager::instance();
  Undo::UndoService* undo = Undo::UndoService::instance();
  if (!shortcuts || !undo) return false;
  const int32_t command = shortcuts->findCommandId(virtualKey);
  if (command == kUndoCommand) {
    undo->undoText(*item);
  } else if (command == kRedoCommand) {
    undo->redoText(*item);
  } else {
    return false;
  }
  // The restored text may be in the item already while the box is not painted yet.
  showItemText(edit, item->text);
  edit.paint();
  return true;
}

void EffectItemTextControl::reloadValue() { showItemText(edit, item->text); }

void EffectItemTextControl::paint() {
  showItemText(edit, item->text);
  EffectItemBaseControl::paint();
}

}  // namespace Component
