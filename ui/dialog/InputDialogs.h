#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/dialog/DialogTemplate.h"

namespace Dialog {

// One required line of text under a title.
class InputStringDialog : public DialogTemplate {
 public:
  using DialogTemplate::DialogTemplate;
  // true on OK with the text.
  bool show(std::wstring& text);
};

// One whole number within limits under a label.
class InputIntegerDialog : public DialogTemplate {
 public:
  using DialogTemplate::DialogTemplate;
  // true on OK with the value.
  bool show(const wchar_t* label, int32_t& value, int32_t min, int32_t max);
};

// A name and a label, the label typed or chosen from the list.
class InputNameLabelDialog : public DialogTemplate {
 public:
  using DialogTemplate::DialogTemplate;
  // On OK both are stored and true returned; Cancel leaves them.
  bool show(const wchar_t* nameLabel, std::wstring& name, std::wstring& label, const std::vector<std::wstring>& labels);
};

// A name and a menu label folder (parts separated by "\"), chosen from a list or typed.
class InputNameLabelFolderDialog : public DialogTemplate {
 public:
  using DialogTemplate::DialogTemplate;

  // Runs the dialog: the name field under nameLabel, the label under "ラベル" with the choices.
  // On OK both are stored and true returned; Cancel leaves them.
  bool show(const wchar_t* nameLabel, std::wstring& name, std::wstring& label, const std::vector<std::wstring>& labels);
};

// The name and menu label of a new alias.
class AliasDialog : public InputNameLabelFolderDialog {
 public:
  using InputNameLabelFolderDialog::InputNameLabelFolderDialog;
  bool show(std::wstring& name, std::wstring& label, const std::vector<std::wstring>& labels);
};

// The parameters of a movement: one number field per value, each with its label.
class MovementSettingDialog : public DialogTemplate {
 public:
  using DialogTemplate::DialogTemplate;
  bool show(const std::vector<std::wstring>& labels, std::vector<double>& values, double min, double max);
};

}  // namespace Dialog
