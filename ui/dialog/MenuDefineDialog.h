#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/dialog/DialogListView.h"
#include "ui/dialog/DialogTemplate.h"

namespace Effect {
class EffectMenuDefine;
class MovementDefine;
class MovementParamsDefine;
class PresetColorDefine;
}  // namespace Effect
namespace Media {
struct FontDefine;
}

namespace Dialog {

class DialogItemNameFolderComboBox;

// The label, order and visibility of one list of menu definitions, edited together: the list in
// menu order, reordered by dragging, sorting or the context menu, ticked to show an entry, and
// its labels edited in place. OK gives every listed definition its line as order, its label and
// its hide flag; the menus built afterwards show them. T is a menu definition with label, order
// and hide (Menu::MenuDefineBase or Media::FontDefine).
// UI thread only.
template <class T>
class MenuDefineDialog : public DialogTemplate {
 public:
  // One definition as a line: the working copies of its label and visibility.
  class MenuDefineItem : public DialogItemListViewBase::Item {
   public:
    const std::wstring& getText(int32_t column) override;
    void beginEdit(int32_t column, DialogItem* editor) override;
    void endEdit(int32_t column, DialogItem* editor) override;
    void setChecked(bool checked) override { visible = checked; }
    bool isChecked() override { return visible; }

    std::wstring name;
    std::wstring label;
    bool visible = true;
    T* define = nullptr;  // not owned
  };
  using ListView = DialogItemListView<MenuDefineItem>;

  using DialogTemplate::DialogTemplate;

  // true when OK applied the lines to the definitions; Cancel changes nothing.
  bool show();
  // Appends one line per definition to edit, in the order to show.
  virtual void setItemList(ListView& list) = 0;

  // A line for the definition with its current label and visibility.
  static void addDefine(ListView& list, T& define);
  // The list with its columns, lines and label choices, then its context menu (what show runs
  // first).
  ListView& buildList();
  void fillContextMenu();
  // The lines as shown when the dialog closed: order by line, label and hide.
  void apply();
  // The labels of the lines in the order they were added, each once, appended to choices.
  void collectLabels(std::vector<std::wstring>& choices) const;

  // The context menu's commands, on the line the menu opened over (none: nothing).
  void moveToTop();
  void moveToBottom();
  void moveLabelToTop();
  void moveLabelToBottom();
  // Every line grouped by label, groups in the order their labels first show.
  void groupByLabel();
  void showAll(bool visible);

  ListView* listView = nullptr;
  DialogItemNameFolderComboBox* labelEditor = nullptr;

 private:
  // The lines in the order shown now.
  std::vector<MenuDefineItem*> shownLines() const;
};

// A dialog over the definitions a provider lists, in the order it lists them.
template <class T, std::vector<T*> (*provider)()>
class MenuDefineListDialog final : public MenuDefineDialog<T> {
 public:
  using MenuDefineDialog<T>::MenuDefineDialog;
  void setItemList(typename MenuDefineDialog<T>::ListView& list) override {
    for (T* define : provider()) MenuDefineDialog<T>::addDefine(list, *define);
  }
};

// The providers, each sorted by order: the effects without their excluded flag and the aliases
// (the object-add and filter menus), the movements of the track-bar menu, the time-curve
// presets, the preset colours and the fonts.
std::vector<Effect::EffectMenuDefine*> listEffectMenuDefines();
std::vector<Effect::MovementDefine*> listMovementDefines();
std::vector<Effect::MovementParamsDefine*> listMovementParamsDefines();
std::vector<Effect::PresetColorDefine*> listPresetColorDefines();
std::vector<Media::FontDefine*> listFontDefines();

using EffectMenuDialog = MenuDefineListDialog<Effect::EffectMenuDefine, listEffectMenuDefines>;
using MovementMenuDialog = MenuDefineListDialog<Effect::MovementDefine, listMovementDefines>;
using MovementParamsMenuDialog = MenuDefineListDialog<Effect::MovementParamsDefine, listMovementParamsDefines>;
using PresetColorMenuDialog = MenuDefineListDialog<Effect::PresetColorDefine, listPresetColorDefines>;
using FontMenuDialog = MenuDefineListDialog<Media::FontDefine, listFontDefines>;

extern template class MenuDefineDialog<Effect::EffectMenuDefine>;
extern template class MenuDefineDialog<Effect::MovementDefine>;
extern template class MenuDefineDialog<Effect::MovementParamsDefine>;
extern template class MenuDefineDialog<Effect::PresetColorDefine>;
extern template class MenuDefineDialog<Media::FontDefine>;

}  // namespace Dialog
