/*
 * Draws one palette as a grid of cells and runs the menus and name dialogs that change it. Mouse
 * moves set hoverCell, and the click, the hint and the context menu all act on that cell rather
 * than on the point they are given. A click hands the stored colour to the owner window; changes
 * to stored colours, names and palettes go through the shared registry. changePalette decides
 * which palette is shown, and creating or renaming ends there too, so that the display follows the
 * new key.
 */
#include "ui/tools/EffectColorPaletteControl.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "effect/EffectService.h"
#include "foundation/File.h"
#include "foundation/FileName.h"
#include "foundation/Log.h"
#include "foundation/MessageBox.h"
#include "foundation/Text.h"
#include "foundation/TranslateService.h"
#include "graphics/ColorConvert.h"
#include "platform/draw/Brush.h"
#include "platform/draw/TextLayout.h"
#include "ui/dialog/InputDialogs.h"
#include "ui/settings/EffectItemColorControl.h"
#include "ui/tools/EffectColorSettingComponent.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/ToolTips.h"

namespace Component {

namespace {

constexpr wchar_t kOverwritePalette[] = L"同名のパレットが存在しています\n上書きしますか？";
constexpr wchar_t kOverwritePreset[] = L"同名のプリセットが存在しています\n変更しますか？";
// Eight columns by eight rows, 64 cells; paint uses it as the upper bound of hoverCell.
constexpr int32_t kCells = EffectColorPaletteControl::kColumns * EffectColorPaletteControl::kColumns;

Effect::PaletteManager& registry() { return Effect::EffectService::get().palettes(); }

System::ColorRGBA toRgba(const std::array<float, 4>& c) { return {c[0], c[1], c[2], c[3]}; }
std::array<float, 4> toArray(const System::ColorRGBA& c) { return {c.r, c.g, c.b, c.a}; }

// Label "Warm" and name "Red" give the key "Warm.Red"; without a label the key is the bare name,
// with no leading dot.
std::wstring joinKey(const EffectColorPaletteControl::NameAndLabel& given) {
  return given.label.empty() ? given.name : given.label + L"." + given.name;
}

// The file path of a key. Variables in it are expanded in place, since the path is used for an
// existence check and for comparing with another path.
std::wstring palettePath(const std::wstring& key) {
  std::wstring path = Effect::PaletteDefine::getPalettePath(key);
  System::FileName::expandVariable(path);
  return path;
}

// The name dialog of the kind, with the name field under nameLabel.
template <class DialogKind>
EffectColorPaletteControl::NameDialog runNameDialog(const wchar_t* nameLabel) {
  // The returned function keeps the nameLabel pointer, not the text, so the text must outlive it;
  // the callers here pass literals. The dialog edits a copy of shown, so a cancelled dialog leaves
  // the caller's values alone.
  return
      [nameLabel](const wchar_t* title, const EffectColorPaletteControl::NameAndLabel& shown,
                  const std::vector<std::wstring>& labels) -> std::optional<EffectColorPaletteControl::NameAndLabel> {
        EffectColorPaletteControl::NameAndLabel answer = shown;
        DialogKind dialog(title);
        if (!dialog.show(nameLabel, answer.name, answer.label, labels)) return std::nullopt;
        return answer;
      };
}

}  // namespace

EffectColorPaletteControl::EffectColorPaletteControl(Window::WindowControlList& parent,
                                                     EffectColorSettingComponent& owner)
    : WindowControlRenderTarget(parent, 0, 0, 1, 1),
      owner(owner),
      paletteNameDialog(runNameDialog<Dialog::InputNameLabelDialog>(L"パレット名")),
      presetNameDialog(runNameDialog<Dialog::InputNameLabelFolderDialog>(L"プリセット名")) {
  wantsContextMenu = true;
}

// Scales the point to a column and a row. In a control 200 wide and 160 high, the point (130, 30)
// gives column 130 * 8 / 200 = 5 and row 30 * 8 / 160 = 1, so cell 13. The clamp pulls points
// outside the control to the nearest edge cell, and a width or height of zero gives column or row
// 0 instead of a division by zero.
int32_t EffectColorPaletteControl::cellAt(int32_t x, int32_t y, int32_t width, int32_t height) {
  const int32_t column = std::clamp(width > 0 ? x * kColumns / width : 0, 0, kColumns - 1);
  const int32_t row = std::clamp(height > 0 ? y * kColumns / height : 0, 0, kColumns - 1);
  return row * kColumns + column;
}

// Moves within one cell end at once, so the grid is repainted only when the highlight has to move.
// The leave tracking is asked for again with each new cell, because onMouseLeave is what takes the
// highlight away.
void EffectColorPaletteControl::onMouseMove(int32_t x, int32_t y) {
  const int32_t cell = cellAt(x, y, controlRect.width, controlRect.height);
  if (cell == hoverCell) return;
  hoverCell = cell;
  paint();
  // A new cell raises its own hint.
  Window::ToolTips::hide();
  trackMouseLeave();
}

void EffectColorPaletteControl::onMouseLeave() {
  // While the context menu is open the pointer may leave the grid, but the cell the menu works on
  // stays highlighted. The menu's closing callback makes up for the skipped call.
  if (menuOpen) return;
  hoverCell = -1;
  paint();
}

// Takes the cell from the last mouse move. applyColor runs even if setCurrentColor finds the same
// bytes, so the target is written in that case too.
void EffectColorPaletteControl::onLeftDown(int32_t, int32_t) {
  if (hoverCell < 0 || !palette) return;
  owner.setCurrentColor(toRgba(palette->entries[static_cast<size_t>(hoverCell)].color));
  owner.applyColor();
}

// Builds the lines from top to bottom: the preset name if the entry has one, the palette name with
// its label in brackets, then R, G and B as bytes. Without a palette, or for a cell past its
// entries, the hint is empty.
std::wstring EffectColorPaletteControl::cellToolTip(size_t cell) const {
  if (!palette || cell >= palette->entries.size()) return {};
  const Effect::PaletteEntry& entry = palette->entries[cell];
  std::wstring text;
  if (!entry.name.empty()) {
    text += Translate::translateMessageText(L"プリセット名");
    text += L" : " + entry.name + L"\n";
  }
  const auto [name, label] = Effect::PaletteDefine::splitName(palette->name);
  text += Translate::translateMessageText(L"パレット");
  text += L" : " + name;
  if (!label.empty()) text += L" (" + label + L")";
  const std::array<uint8_t, 3> bytes = Media::convertColorToBytes(toRgba(entry.color));
  text += System::formatString(L"\nR : %d\nG : %d\nB : %d", bytes[0], bytes[1], bytes[2]);
  return text;
}

void EffectColorPaletteControl::onHover() {
  if (hoverCell < 0) return;
  Window::ToolTips::showAtCursor(cellToolTip(static_cast<size_t>(hoverCell)), 0);
}

void EffectColorPaletteControl::onContextMenu(int32_t, int32_t) {
  // Without a cell or a palette there is nothing to store into, so the window's own menu opens
  // instead.
  if (hoverCell < 0 || !palette) {
    owner.showWindowMenu();
    return;
  }
  // The menu items capture this copy, not hoverCell, so each of them acts on the cell that was
  // under the pointer when the menu opened.
  const auto cell = static_cast<size_t>(hoverCell);
  Window::PopupMenu menu;
  menu.insertItem(L"現在の色を登録", [this, cell] {
    registry().setPaletteColor(*palette, cell, toArray(owner.currentColor));
    paint();
  });
  menu.insertSeparator();
  // The copied colour lives in the owner window, not in the palette, so it can be pasted after
  // switching to another palette.
  menu.insertItem(L"コピー", [this, cell] { owner.copyColor = toRgba(palette->entries[cell].color); });
  menu.insertItem(L"貼り付け", [this, cell] {
    registry().setPaletteColor(*palette, cell, toArray(owner.copyColor));
    paint();
  });
  menu.insertSeparator();
  menu.insertItem(L"プリセット名を設定", [this, cell] {
    editPresetName(cell);
    paint();
  });
  const Window::MenuItem clear = menu.insertItem(L"プリセット名を解除", [this, cell] {
    registry().setPresetName(*palette, cell, std::nullopt);
    paint();
  });
  // An entry without a preset name has none to remove, so the item is greyed out.
  if (palette->entries[cell].name.empty()) Platform::enableMenuItem(clear.menu, static_cast<uint32_t>(clear.id), false);
  menuOpen = true;
  menu.show([this] {
    // Cleared first, because onMouseLeave returns early while menuOpen is set and the highlight
    // would stay.
    menuOpen = false;
    onMouseLeave();
  });
}

// SelectPalette takes the name of the palette that was found, not the key asked for, so after a
// fallback the remembered name matches what is shown. If the registry has no palette at all, both
// the shown palette and SelectPalette stay as they were. The caller repaints.
void EffectColorPaletteControl::changePalette(const std::wstring& key) {
  Effect::PaletteManager& palettes = registry();
  std::shared_ptr<Effect::Palette> found = palettes.findPalette(key);
  if (!found) {
    const std::vector<Effect::PaletteManager::PaletteListEntry> list = palettes.getPaletteList();
    if (!list.empty()) found = list.front().palette;
  }
  if (!found) return;
  owner.SelectPalette = found->name;
  palette = std::move(found);
}

void EffectColorPaletteControl::selectPalette() {
  const std::vector<Effect::PaletteManager::PaletteListEntry> list = registry().getPaletteList();
  Window::PopupMenu menu;
  // The label sub-menus first, in the order their labels first appear.
  std::vector<std::pair<std::wstring, std::unique_ptr<Window::BaseMenu>>> labelMenus;
  auto findLabelMenu = [&labelMenus](const std::wstring& label) -> Window::BaseMenu* {
    for (auto& [name, sub] : labelMenus) {
      if (name == label) return sub.get();
    }
    return nullptr;
  };
  // One pass makes the sub-menus, a second fills them. With a single pass, a label that first
  // appears late in the list would get its sub-menu below palettes without a label.
  for (const auto& entry : list) {
    if (!entry.group.empty() && !findLabelMenu(entry.group)) {
      labelMenus.emplace_back(entry.group, std::make_unique<Window::BaseMenu>(menu, entry.group.c_str()));
    }
  }
  for (const auto& entry : list) {
    Window::BaseMenu* sub = entry.group.empty() ? nullptr : findLabelMenu(entry.group);
    Window::BaseMenu& target = sub ? *sub : menu;
    // Copied into the item's callback, which must not refer to the local list.
    const std::wstring key = entry.palette->name;
    Window::MenuItem item = target.insertItem(entry.name.c_str(), [this, key] {
      System::Log::info("Component::EffectColorPaletteControl::selectPalette::<lambda>::operator ()",
                        L"change palette : %ls", key.c_str());
      changePalette(key);
      paint();
    });
    if (key != owner.SelectPalette) continue;
    item.setRadioCheck();
    Platform::checkMenuItem(item.menu, static_cast<uint32_t>(item.id), true);
    // The current palette may sit inside a label's sub-menu, so the sub-menu's own entry is marked
    // as well and the choice can be followed from the top level.
    if (sub) {
      const int32_t position = menu.getSubMenuPosition(*sub);
      Platform::setMenuItemRadioByPosition(menu.menu(), position);
      Platform::checkMenuItemByPosition(menu.menu(), position, true);
    }
  }
  menu.insertSeparator();
  menu.insertItem(L"新しいパレットを作成", [this] {
    createPalette();
    paint();
  });
  menu.insertItem(L"パレット名を変更", [this] {
    renamePalette();
    paint();
  });
  menu.show();
}

// Loops until an answer can be used. A key whose path is originalPath counts as free: renaming
// "Warm.Red" to "Warm.Red" returns at once with replaces false. Any other existing file needs a
// confirmation; when that is refused, the dialog opens again with the refused answer filled in. On
// a returned key, replaces tells the caller whether to use the replacing call of the registry.
std::optional<std::wstring> EffectColorPaletteControl::askPaletteKey(const wchar_t* title, NameAndLabel shown,
                                                                     const std::wstring& originalPath, bool& replaces) {
  for (;;) {
    const std::optional<NameAndLabel> answer = paletteNameDialog(title, shown, registry().getPaletteGroups());
    if (!answer) return std::nullopt;
    const std::wstring key = joinKey(*answer);
    const std::wstring path = palettePath(key);
    // Names are compared exactly: on a file system that tells letter cases apart, "red" is another
    // palette's file even while "Red" is being renamed.
    replaces = path != originalPath && System::File::exists(path);
    if (!replaces || Dialog::showConfirm(kOverwritePalette, false)) return key;
    shown = *answer;
  }
}

void EffectColorPaletteControl::createPalette() {
  if (!palette) return;
  bool replaces = false;
  const std::optional<std::wstring> key = askPaletteKey(L"パレットを作成 - 色設定", {}, {}, replaces);
  if (!key) return;
  System::Log::info("Component::EffectColorPaletteControl::createPalette", L"create palette : %ls", key->c_str());
  // The new palette starts with the shown one's contents. A separate copy is handed over, so the
  // source stays intact even if the key to be replaced is that of the shown palette.
  const Effect::Palette source = *palette;
  if (replaces) {
    registry().replacePalette(*key, source);
  } else {
    registry().createPalette(*key, source);
  }
  // Looks the key up again, so the grid shows the registry's object and not the local copy.
  changePalette(*key);
}

void EffectColorPaletteControl::renamePalette() {
  if (!palette) return;
  // A copy, because the rename needs the old key and may change the name inside the palette
  // object.
  const std::wstring oldKey = palette->name;
  const auto [name, label] = Effect::PaletteDefine::splitName(oldKey);
  bool replaces = false;
  const std::optional<std::wstring> key =
      askPaletteKey(L"パレット名を変更", {name, label}, palettePath(oldKey), replaces);
  if (!key) return;
  System::Log::info("Component::EffectColorPaletteControl::renamePalette", L"rename palette : %ls", key->c_str());
  if (replaces) {
    registry().renamePaletteReplacing(oldKey, *key);
  } else {
    registry().renamePalette(oldKey, *key);
  }
  changePalette(*key);
}

// Asks for a name and label until the name is free, the user agrees to a taken one, or the dialog
// is cancelled. Keeping the entry's own name is not a clash: an entry "Skin" answered with "Skin"
// and another label goes through without a question. Any other name that already has a preset
// needs the confirmation.
void EffectColorPaletteControl::editPresetName(size_t cell) {
  if (!palette || cell >= palette->entries.size()) return;
  Effect::PaletteManager& palettes = registry();
  const std::wstring own = palette->entries[cell].name;
  auto findPreset = [&palettes](const std::wstring& name) -> Effect::PresetColorDefine* {
    for (Effect::PresetColorDefine* preset : palettes.getPresetColorList()) {
      if (preset->getName() == name) return preset;
    }
    return nullptr;
  };
  NameAndLabel shown{own, {}};
  if (const Effect::PresetColorDefine* preset = findPreset(own)) shown.label = preset->label;
  for (;;) {
    const std::optional<NameAndLabel> answer =
        presetNameDialog(L"プリセット名を設定 - 色設定", shown, palettes.getPresetColorLabels());
    if (!answer) return;
    const bool taken = answer->name != own && findPreset(answer->name) != nullptr;
    if (!taken || Dialog::showConfirm(kOverwritePreset, true)) {
      palettes.setPresetName(*palette, cell, answer->name);
      // The search has to follow setPresetName: a name that was free had no preset before that
      // call.
      if (Effect::PresetColorDefine* preset = findPreset(answer->name)) preset->label = answer->label;
      return;
    }
    shown = *answer;
  }
}

void EffectColorPaletteControl::paint() {
  if (!Control::canPaint(*this)) return;
  Control::PaintScope scope(*this);
  fillArea(brushes[Window::StyleBrushList::Grouping]);
  const int32_t w = controlRect.width, h = controlRect.height;
  // Below 16 pixels either way only the background is drawn.
  if (w <= 15 || h <= 15 || !palette) return;
  const Platform::Draw::TextFormat& format = controlFormat();
  const Platform::Draw::TextLayout probe(L"M", format, 10000.0f, 10000.0f);
  const float lineHeight = std::ceil(probe.getMetrics().height);
  // Names are written out only if a cell is higher than two text lines. With lines of 20 pixels, a
  // control 400 high has cells of 50 and shows them (40 < 50); at 300 the cells are 37 high and a
  // named entry gets an outline instead.
  const bool bands = 2 * lineHeight < static_cast<float>(h / kColumns);
  const Platform::Draw::SolidColorBrush shade({0, 0, 0, 128 / 255.0f});
  for (int32_t j = 0; j < kColumns; ++j) {
    for (int32_t i = 0; i < kColumns; ++i) {
      const size_t index = static_cast<size_t>(j * kColumns + i);
      if (index >= palette->entries.size()) continue;
      const Effect::PaletteEntry& entry = palette->entries[index];
      // Both edges come from the cell number, not from a fixed cell size, so rounding never adds
      // up. At a width of 100 the first cells span 0 to 12 and 12 to 25, and the last one ends
      // exactly at 100. Filling from the edge plus one leaves a thin gap between neighbours.
      const int32_t xl = w * i / kColumns, xr = w * (i + 1) / kColumns;
      const int32_t yt = h * j / kColumns, yb = h * (j + 1) / kColumns;
      const Platform::Draw::SolidColorBrush fill({entry.color[0], entry.color[1], entry.color[2], 1.0f});
      fillRectangle(static_cast<float>(xl + 1), static_cast<float>(yt + 1), static_cast<float>(xr),
                    static_cast<float>(yb), fill);
      if (entry.name.empty()) continue;
      if (bands) {
        const Platform::Draw::TextLayout layout(entry.name, format, static_cast<float>(xr - xl - 2), lineHeight);
        const float textHeight = std::ceil(layout.getMetrics().height);
        // The band grows upwards from the cell's lower edge by the measured text height, so the
        // name stays at the bottom.
        const float bandTop = static_cast<float>(yb) - textHeight - 1;
        fillRectangle(static_cast<float>(xl + 1), bandTop, static_cast<float>(xr), static_cast<float>(yb), shade);
        drawText(entry.name.c_str(), format, brushes[Window::StyleBrushList::Text], xl + 2,
                 static_cast<int32_t>(bandTop), xr - xl - 2, yb - static_cast<int32_t>(bandTop));
      } else {
        // The outline's grey is worked out from the entry's colour, and its corners lie inside the
        // cell so that the stroke keeps off the neighbours.
        const float grey = EffectItemColorControl::outlineGrey(entry.color[0], entry.color[1], entry.color[2]);
        const Platform::Draw::SolidColorBrush marker({grey, grey, grey, 1.0f});
        const Platform::Draw::Point corners[4] = {
            {xl + 2.5f, yt + 2.5f}, {xr - 1.5f, yt + 2.5f}, {xr - 1.5f, yb - 1.5f}, {xl + 2.5f, yb - 1.5f}};
        drawPath(corners, 4, marker, 1.75f, nullptr);
      }
    }
  }
  // Drawn after the cells so that no fill covers the highlight. It repeats the edge arithmetic of
  // the loop, moved inwards. The narrower second stroke lies on the wider first one, which stays
  // visible as a rim.
  if (hoverCell >= 0 && hoverCell < kCells) {
    const int32_t n = hoverCell;
    const int32_t x0 = (n % kColumns) * w / kColumns + 2, y0 = (n / kColumns) * h / kColumns + 2;
    const int32_t x1 = ((n % kColumns) + 1) * w / kColumns - 1, y1 = ((n / kColumns) + 1) * h / kColumns - 1;
    drawRectangle(x0, y0, x1, y1, brushes[Window::StyleBrushList::AnchorEdge], 3.0f);
    drawRectangle(x0, y0, x1, y1, brushes[Window::StyleBrushList::AnchorHover], 2.0f);
  }
}

}  // namespace Component
