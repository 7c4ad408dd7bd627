#pragma once

#include <functional>
#include <memory>
#include <string>

#include "effect/EffectItemFile.h"
#include "ui/control/ButtonControl.h"
#include "ui/control/CheckButtonControl.h"
#include "ui/settings/EffectItemBaseControl.h"

namespace Component {

// The row of a file: the label opens the file picker with the item's filter, the name field shows
// the file's name and clears it. Only the shown object changes.
class EffectItemFileControl final : public EffectItemControl<Effect::EffectItemFile> {
 public:
  EffectItemFileControl(Window::WindowControlList& parent, std::shared_ptr<Effect::EffectBase>& effect,
                        Effect::EffectItemFile& item);
  ~EffectItemFileControl() override = default;

  void updateFile(const std::wstring& path) override;
  void reloadValue() override;
  // A button as wide as its text at the row's right end, the name field narrowed for it; one per
  // row, a second call replaces the first.
  void addButton(const std::wstring& text, std::function<void()> click);

  const std::shared_ptr<int> token = std::make_shared<int>(0);
  Control::TextIconButtonControl label;
  Control::TextClearButtonControl nameField;
  std::unique_ptr<Control::TextButtonControl> extraButton;
};

// The row of a folder, as the file row with the folder picker.
class EffectItemFolderControl final : public EffectItemControl<Effect::EffectItemFolder> {
 public:
  EffectItemFolderControl(Window::WindowControlList& parent, std::shared_ptr<Effect::EffectBase>& effect,
                          Effect::EffectItemFolder& item);
  ~EffectItemFolderControl() override = default;

  void updateFile(const std::wstring& path) override;
  void reloadValue() override;

  const std::shared_ptr<int> token = std::make_shared<int>(0);
  Control::TextIconButtonControl label;
  Control::TextClearButtonControl nameField;
};

// What the name field of a file or folder row shows: the file name, else the item's text for no
// file, else "未選択".
std::wstring shownFileName(const std::wstring& path, const std::wstring& emptyText);

}  // namespace Component
