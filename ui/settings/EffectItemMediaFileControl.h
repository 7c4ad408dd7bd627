#pragma once

#include <memory>
#include <string>

#include "effect/EffectItemReference.h"
#include "ui/control/ButtonControl.h"
#include "ui/control/CheckButtonControl.h"
#include "ui/settings/EffectItemBaseControl.h"

namespace Window {
class PopupMenu;
}

namespace Component {

// The row of a media source: an image or video file, a scene of the project or the virtual
// buffer, chosen from the label's menu; the name field shows the source and clears it. Only the
// shown object changes.
class EffectItemMediaFileControl final : public EffectItemControl<Effect::EffectItemMediaFile> {
 public:
  EffectItemMediaFileControl(Window::WindowControlList& parent, std::shared_ptr<Effect::EffectBase>& effect,
                             Effect::EffectItemMediaFile& item);
  ~EffectItemMediaFileControl() override = default;

  void updateFile(const std::wstring& path) override;
  void reloadValue() override;

  void showSourceMenu();
  // The entries of the label's menu.
  void buildSourceMenu(Window::PopupMenu& menu);
  // The file picker with a filter, starting at the current file (none for a virtual buffer).
  void selectFile(const wchar_t* filter);
  void selectScene(int32_t id);

  const std::shared_ptr<int> token = std::make_shared<int>(0);
  Control::TextIconButtonControl label;
  Control::TextClearButtonControl nameField;
};

// Whether an extension (lower case, no dot) is one the input service reads as a still image.
bool isImageExtension(const std::wstring& extension);

}  // namespace Component
