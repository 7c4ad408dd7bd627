#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "effect/PaletteDefine.h"
#include "project/EditService.h"
#include "project/UndoService.h"
#include "ui/control/ControlPaint.h"
#include "ui/window/WindowControl.h"

namespace Component {

class EffectColorSettingComponent;

// The colour window's grid of the 64 stored colours of one palette. A click takes a colour; the
// context menu stores, copies and pastes colours and names an entry as a preset colour; the palette
// menu switches, creates and renames palettes. The palettes belong to the effect registry.
class EffectColorPaletteControl final : public Window::WindowControlRenderTarget,
                                        public Edit::EditInstance,
                                        public Undo::UndoInstance,
                                        public Control::ControlFont {
 public:
  static constexpr int32_t kColumns = 8;

  // What the name dialog asks: a name and a label. The dialog answers none on Cancel.
  struct NameAndLabel {
    std::wstring name, label;
  };
  using NameDialog = std::function<std::optional<NameAndLabel>(const wchar_t* title, const NameAndLabel& shown,
                                                               const std::vector<std::wstring>& labels)>;

  EffectColorPaletteControl(Window::WindowControlList& parent, EffectColorSettingComponent& owner);
  ~EffectColorPaletteControl() override = default;

  void onMouseMove(int32_t x, int32_t y) override;
  void onLeftDown(int32_t x, int32_t y) override;
  void onMouseLeave() override;
  void onContextMenu(int32_t x, int32_t y) override;
  void onHover() override;
  void paint() override;

  // Shows the palette of the key, or the registry's first palette when there is none of that key.
  void changePalette(const std::wstring& key);
  // The palette menu.
  void selectPalette();
  void createPalette();
  void renamePalette();
  void editPresetName(size_t cell);
  // The cell a point of the control lies in (0..63).
  static int32_t cellAt(int32_t x, int32_t y, int32_t width, int32_t height);
  // The hint of a cell: its preset name, the palette and the colour's bytes.
  std::wstring cellToolTip(size_t cell) const;

  EffectColorSettingComponent& owner;
  std::shared_ptr<Effect::Palette> palette;
  int32_t hoverCell = -1;
  bool menuOpen = false;
  // The dialogs of create, rename and preset names; tests put their answers here.
  NameDialog paletteNameDialog;
  NameDialog presetNameDialog;

 private:
  // Asks until the user gives a key that takes no other palette's file or agrees to replace it;
  // none when cancelled. originalPath: the file being renamed, which may be named again.
  std::optional<std::wstring> askPaletteKey(const wchar_t* title, NameAndLabel shown, const std::wstring& originalPath,
                                            bool& replaces);
};

}  // namespace Component
