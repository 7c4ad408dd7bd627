/*
 * Gives the parameter rows shared ways to label items, classify source paths, run pickers and fill
 * menus. The recurring rule is lifetime: a row owns a token, and code that outlasts a modal loop
 * keeps only a weak pointer to it and checks that before touching the row. Path helpers work on
 * the text alone, while scenes and file filters come from services that may be absent, in which
 * case the result is empty.
 */
#include "ui/settings/EffectItemRowSupport.h"

#include <algorithm>

#include "effect/EffectBase.h"
#include "effect/TextTranslator.h"
#include "platform/window/Menu.h"
#include "platform/window/WindowTypes.h"
#include "plugin/InputService.h"
#include "project/EditService.h"
#include "project/Scene.h"
#include "ui/control/CheckButtonControl.h"
#include "ui/dialog/FileDialog.h"
#include "ui/settings/EffectItemBaseControl.h"
#include "ui/settings/EffectSetting.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/WindowMouseService.h"

namespace Component {

std::wstring itemLabel(const Effect::EffectBase& effect, const Effect::EffectItem& item) {
  return Effect::translateName(item.label, effect.name);
}

std::wstring fixedText(const wchar_t* text) { return Effect::translateName(text, nullptr); }

std::wstring fileNamePart(const std::wstring& path) {
  // Both separators count, so L"C:\\a/b.png" gives "b.png"; a path that ends in a separator gives
  // an empty name.
  const size_t separator = path.find_last_of(L"/\\");
  return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

// The leading '*' alone decides, not the full buffer name. An empty path is tested first and is
// not a buffer.
bool isVirtualBuffer(const std::wstring& path) { return !path.empty() && path[0] == L'*'; }

std::wstring pickerStartPath(const std::wstring& path) { return isVirtualBuffer(path) ? std::wstring() : path; }

std::wstring inputFileFilter(bool image) {
  Plugin::InputService* input = Plugin::InputService::instance();
  const auto table = input ? input->extTypeTable() : nullptr;
  // A file filter is a list of strings closed by an empty one, so two terminators form a valid
  // empty list for callers that pass c_str().
  if (!table) return std::wstring(2, L'\0');
  return image ? table->imageFilter : table->videoFilter;
}

void takeRowFraction(EffectItemBaseControl& row, float startFraction, float endFraction) {
  row.startFraction = startFraction;
  row.endFraction = endFraction;
  // A row at fraction 0 keeps the anchor it was built with. The layout call comes last because it
  // applies the new anchor to the children.
  if (startFraction > 0) row.valueArea.anchorX = 0;
  Window::WindowControl::layoutChildren(row.children);
}

std::vector<std::shared_ptr<Edit::Scene>> referableScenesById() {
  Edit::EditService* edit = Edit::EditService::instance();
  if (!edit) return {};
  std::vector<std::shared_ptr<Edit::Scene>> scenes = edit->collectReferableScenes();
  // Sorting by id gives the menu a fixed order, whatever order the service returns.
  std::sort(scenes.begin(), scenes.end(), [](const auto& a, const auto& b) { return a->id < b->id; });
  return scenes;
}

bool isAltDown() {
  Window::WindowMouseService* mouse = Window::WindowMouseService::instance();
  return mouse && mouse->system().isKeyDown(Platform::VirtualKey::Menu);
}

bool handleAltLabelClick(Effect::EffectBase& effect) {
  if (!isAltDown()) return false;
  Window::WindowMouseService* mouse = Window::WindowMouseService::instance();
  // The first press with Alt does nothing but still returns true, so the caller does not open its
  // menu between the two clicks of a double click.
  if (mouse && mouse->doubleClick) {
    if (Edit::EditService* edit = Edit::EditService::instance()) edit->selectSceneOfItem(effect);
  }
  return true;
}

bool pickOpenFile(const std::shared_ptr<int>& rowToken, std::wstring& path, const wchar_t* filter) {
  // The weak pointer must be made before the dialog opens: rowToken refers to a member of the row
  // and would dangle if the row were freed meanwhile. A cancelled dialog ends the test without
  // looking at the token.
  const std::weak_ptr<int> alive = rowToken;
  return Dialog::selectOpenFile(path, filter) && !alive.expired();
}

bool pickFolder(const std::shared_ptr<int>& rowToken, std::wstring& path) {
  const std::weak_ptr<int> alive = rowToken;
  return Dialog::selectFolder(path) && !alive.expired();
}

void setUpNameField(EffectItemBaseControl& row, Control::TextClearButtonControl& field,
                    std::function<bool()> canClear) {
  field.canClear = std::move(canClear);
  // The handlers hold the row by reference, so the field must not outlive it; in a row that owns
  // its field this follows. Clearing goes through the virtual updateFile, so each row type decides
  // what an empty path means.
  field.onClear = [&row](int32_t, int32_t) { row.updateFile(std::wstring()); };
  field.hoverHandler = [&row] { row.onHover(); };
  field.backgroundProvider = [&row]() -> Control::BrushSlot {
    // Compared at each call, so the colour follows the selected effect without wiring the field
    // again.
    return row.effect.get() == EffectSettingSelect::selectedEffect ? Window::StyleBrushList::GroupingSelect
                                                                   : Window::StyleBrushList::Grouping;
  };
}

std::function<void()> whileRowLives(const std::shared_ptr<int>& rowToken, std::function<void()> command) {
  // A weak pointer is captured because a shared one would keep the token alive and make the test
  // pass after the row is gone.
  return [alive = std::weak_ptr<int>(rowToken), command = std::move(command)] {
    if (!alive.expired()) command();
  };
}

void markRadio(const Window::MenuItem& item, bool checked) {
  // The radio style is set for unchecked items too, so that all entries of a group look alike;
  // false leaves the check state as it is.
  Platform::setMenuItemRadio(item.menu, static_cast<uint32_t>(item.id));
  if (checked) Platform::checkMenuItem(item.menu, static_cast<uint32_t>(item.id), true);
}

void appendSceneMenu(Window::BaseMenu& parent, int32_t chosenScene, const std::function<void(int32_t)>& choose) {
  Window::BaseMenu scenes(parent, L"シーン");
  const std::vector<std::shared_ptr<Edit::Scene>> list = referableScenesById();
  for (const std::shared_ptr<Edit::Scene>& scene : list) {
    const int32_t id = scene->id;
    // The id and the callback are copied into the command, since the loop's scene and the caller's
    // function may be gone when it runs.
    markRadio(scenes.insertItem(scene->name.c_str(), [choose, id] { choose(id); }), id == chosenScene);
  }
  // The entry opens a sub-menu and so is addressed by position instead of a command id. A negative
  // position means it was not found, and its state is left alone.
  const int32_t position = parent.getSubMenuPosition(scenes);
  if (position < 0) return;
  if (list.empty()) Platform::enableMenuItemByPosition(parent.menu(), position, false);
  Platform::setMenuItemRadioByPosition(parent.menu(), position);
  // Depends on the id alone, so the entry is checked even when the chosen scene is not in the
  // list, such as the one being edited.
  if (chosenScene >= 0) Platform::checkMenuItemByPosition(parent.menu(), position, true);
}

}  // namespace Component
