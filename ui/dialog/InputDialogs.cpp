/*
 * Small input dialogs that share one pattern: add the fields with the caller's values, run create,
 * and copy the results back only if it returns true. The dialog owns the fields, and the raw
 * pointers kept in show are used to read them once create has returned. AliasDialog merely
 * supplies a name label to the folder variant.
 */
#include "ui/dialog/InputDialogs.h"

#include "ui/dialog/DialogItems.h"

namespace Dialog {

bool InputStringDialog::show(std::wstring& text) {
  DialogItemText* item = addText(text, true);
  if (!create(0)) return false;
  text = item->text;
  return true;
}

bool InputIntegerDialog::show(const wchar_t* label, int32_t& value, int32_t min, int32_t max) {
  DialogItemInteger* item = addInteger(label, value, min, max);
  if (!create(0)) return false;
  value = item->value;
  return true;
}

bool InputNameLabelDialog::show(const wchar_t* nameLabel, std::wstring& name, std::wstring& label,
                                const std::vector<std::wstring>& labels) {
  DialogItemNameText* nameItem = addNameText(nameLabel, name);
  DialogItemNameComboBox* labelItem = addNameComboBox(label);
  labelItem->choices = labels;
  if (!create(0)) return false;
  name = nameItem->text;
  label = labelItem->text;
  return true;
}

bool InputNameLabelFolderDialog::show(const wchar_t* nameLabel, std::wstring& name, std::wstring& label,
                                      const std::vector<std::wstring>& labels) {
  DialogItemNameText* nameItem = addNameText(nameLabel, name);
  auto folder = std::make_unique<DialogItemNameFolderComboBox>();
  folder->label = L"ラベル";
  folder->text = label;
  folder->choices = labels;
  // append takes over ownership and leaves folder empty, so the field is reached through the
  // returned pointer from here on.
  DialogItemNameFolderComboBox* labelItem = append(std::move(folder));
  if (!create(0)) return false;
  name = nameItem->text;
  label = labelItem->text;
  return true;
}

bool AliasDialog::show(std::wstring& name, std::wstring& label, const std::vector<std::wstring>& labels) {
  // Qualified with the base class because this show hides the inherited one.
  return InputNameLabelFolderDialog::show(L"エイリアス名", name, label, labels);
}

bool MovementSettingDialog::show(const std::vector<std::wstring>& labels, std::vector<double>& values, double min,
                                 double max) {
  // fields[i] belongs to values[i]; the copy back after OK relies on this order.
  std::vector<DialogItemNumber*> fields;
  for (size_t i = 0; i < values.size(); ++i) {
    // Surplus values get a blank label and surplus labels are ignored: three values with two
    // labels make three fields, the last without a caption. One min and max apply to all of them.
    fields.push_back(addNumber(i < labels.size() ? labels[i].c_str() : L" ", values[i], min, max));
  }
  if (!create(0)) return false;
  for (size_t i = 0; i < values.size(); ++i) values[i] = fields[i]->value;
  return true;
}

}  // namespace Dialog
