#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "effect/EffectPresetTargetList.h"
#include "ui/dialog/DialogListView.h"
#include "ui/dialog/DialogTemplate.h"

namespace Dialog {

class DialogItemListBox;

// What a new effect preset holds: its name, its label (the group it is listed under), whether the
// filter effects after the effect go with it, and which items take part. A tick changes the
// caller's list at once, and stays after Cancel: the list keeps the user's choice for the next
// preset. UI thread only.
class EffectPresetDialog : public DialogTemplate {
 public:
  // One item of one effect; both belong to the caller's list.
  class EffectPresetItem final : public DialogItemListViewBase::Item {
   public:
    EffectPresetItem(Effect::EffectPresetTargetList::Target& entry, Effect::EffectPresetTargetList::Item& item)
        : entry(&entry), item(&item) {}

    // 0: the item's label, 1: the effect's name, both translated for the effect.
    const std::wstring& getText(int32_t column) override;
    void beginEdit(int32_t, DialogItem*) override {}
    void endEdit(int32_t, DialogItem*) override {}
    bool isChecked() override { return item->chosen; }
    void setChecked(bool checked) override { item->chosen = checked; }

    Effect::EffectPresetTargetList::Target* entry;
    Effect::EffectPresetTargetList::Item* item;

   private:
    std::wstring text_;
  };
  using ListView = DialogItemListView<EffectPresetItem>;

  // title: "プリセットを作成 - " and the effect's name, kept by the dialog.
  explicit EffectPresetDialog(std::wstring title);

  // true for OK, with name, label and includeFollowing replaced.
  bool show(std::wstring& name, std::wstring& label, bool& includeFollowing, Effect::EffectPresetTargetList& targets,
            const std::vector<std::wstring>& labels);

  // One row per item of every effect in order; the following effects' only when included.
  void fillRows(bool includeFollowing);

  // The list and the range choice while show runs.
  ListView* listView = nullptr;
  DialogItemListBox* rangeItem = nullptr;

 private:
  std::wstring titleText_;
  Effect::EffectPresetTargetList* targets_ = nullptr;
};

}  // namespace Dialog
