/*
 * Asks for a new preset's name, label and range, and shows the items that can take part as rows
 * with check boxes. The rows point straight into the caller's target list, so ticks are written
 * there while the dialog is open, whereas name, label and range are copied back only after OK.
 * Changing the range rebuilds the rows from that same list.
 */
#include "ui/dialog/EffectPresetDialog.h"

#include <memory>
#include <utility>

#include "foundation/TranslateService.h"
#include "ui/dialog/DialogItems.h"

namespace Dialog {

namespace {

// A text of an effect: the language file's section of the effect, then its "Effect" table.
std::wstring effectText(const std::wstring& text, const std::wstring& effectName) {
  if (!Translate::TranslateService::isActive()) return text;
  return Translate::TranslateService::get().findTranslation(text, effectName);
}

}  // namespace

// The returned reference is to text_, which the next call on this row overwrites, whatever its
// column; copy the text to keep it.
const std::wstring& EffectPresetDialog::EffectPresetItem::getText(int32_t column) {
  if (column == 0) {
    text_ = effectText(item->label, entry->name);
  } else if (column == 1) {
    // The name serves both as the text to translate and as the section to look in.
    text_ = effectText(entry->name, entry->name);
  } else {
    text_.clear();
  }
  return text_;
}

EffectPresetDialog::EffectPresetDialog(std::wstring title) : titleText_(std::move(title)) {
  // The base class holds a bare pointer into titleText_, so that string must not change while the
  // title is in use.
  this->title = titleText_.c_str();
}

// Only appends, so the caller empties the rows first when refilling. Rows keep pointers to targets
// and items, so the target list must not be resized while they exist. With three items in the
// inSelf target and two in a later one, false gives three rows and true gives five.
void EffectPresetDialog::fillRows(bool includeFollowing) {
  if (!listView || !targets_) return;
  for (Effect::EffectPresetTargetList::Target& target : targets_->targets) {
    if (!target.inSelf && !includeFollowing) continue;
    for (Effect::EffectPresetTargetList::Item& item : target.items) {
      listView->rows.push_back(std::make_unique<EffectPresetItem>(target, item));
    }
  }
}

bool EffectPresetDialog::show(std::wstring& name, std::wstring& label, bool& includeFollowing,
                              Effect::EffectPresetTargetList& targets, const std::vector<std::wstring>& labels) {
  targets_ = &targets;
  DialogItemNameText* nameItem = addNameText(L"プリセット名", name);
  DialogItemNameComboBox* labelItem = addNameComboBox(label);
  labelItem->choices = labels;
  rangeItem = addListBox(L"対象範囲", includeFollowing ? 1 : 0);
  rangeItem->addItem(L"自身の項目のみ");
  rangeItem->addItem(L"自身以降のフィルタ効果を含める");
  auto view = std::make_unique<ListView>(480, false, true);
  view->checkBoxes = true;
  view->addColumn(L"対象項目", 400);
  view->addColumn(L"", 200);
  // listView has to be set before fillRows, which does nothing while it is null.
  listView = append(std::move(view));
  fillRows(includeFollowing);
  note = L"対象項目から外すとプリセット適用時に元の値が維持されます";
  rangeItem->onChange = [this](DialogItemListBox& range) {
    // The view lets go of the rows before they are freed: a repaint in between must not reach
    // them.
    listView->deleteAllItems();
    listView->rows.clear();
    // Ticks survive the rebuild because they are stored in the items and not in the rows.
    fillRows(range.shown != 0);
    listView->createListViewItem();
  };

  const bool submitted = create(640);
  // The handler uses listView and targets_, so it is detached before they are reset.
  rangeItem->onChange = nullptr;
  listView = nullptr;
  targets_ = nullptr;
  if (!submitted) return false;
  name = nameItem->text;
  label = labelItem->text;
  includeFollowing = rangeItem->selected != 0;
  return true;
}

}  // namespace Dialog
