/*
 * Runs a row whose item takes its source from a listed figure, a file path or a scene. Each choice
 * goes through writeSource, which stores it and sets the dependent check's hasControl by whether
 * the item then has a scene. A panel rebuild is requested when that flag is expected to change, so
 * callers tell writeSource beforehand whether a scene will be set. reloadValue gives the button
 * its text.
 */
#include "ui/settings/EffectItemMaskSelectControl.h"

#include "effect/EffectItemCheck.h"
#include "effect/ReferenceHost.h"
#include "ui/settings/EffectItemRowSupport.h"
#include "ui/window/PopupMenu.h"

namespace Component {

EffectItemMaskSelectControl::EffectItemMaskSelectControl(Window::WindowControlList& parent,
                                                         std::shared_ptr<Effect::EffectBase>& effect,
                                                         Effect::EffectItemMaskSelect& item)
    : EffectItemControl(parent, effect, item, rowHeight()),
      label(valueArea, 0, 0, headerWidth, 0, 0),
      choiceButton(valueArea, headerWidth + marginWidth, 0, 0, 0, 1) {
  // Brings the flag in line with the item from the start, because writeSource detects a change by
  // comparing against it.
  if (item.fitToObject) item.fitToObject->hasControl = item.scene >= 0;
  label.text = itemLabel(*effect, item);
  label.toolTipText = fixedText(L"ファイル・シーンから選択");
  label.onClick = [this](Control::ButtonControl&) {
    if (!handleAltLabelClick(*this->effect)) showSourceMenu();
  };
  setUpChoiceButton(
      choiceButton, token, []() -> const ChoiceList& { return Effect::EffectItemFigureSelect::figureNames(); },
      [this] { return this->item->figure; }, [this](int32_t value) { selectValue(value); });
  Window::WindowControl::layoutChildren(children);
  reloadValue();
}

void EffectItemMaskSelectControl::writeSource(bool sceneAfter, bool notify, bool copy,
                                              const std::function<void()>& set) {
  Effect::EffectItemCheck* dependent = item->fitToObject;
  // The options are fixed before the store runs, so the outcome is predicted: going from a figure
  // to a scene turns false into true and asks for a rebuild, while going from one scene to another
  // does not.
  const bool flips = dependent && dependent->hasControl != sceneAfter;
  WriteOptions options;
  options.notify = notify;
  options.copyToSelection = copy;
  options.rebuildPanel = options.updateColor = options.updateText = flips;
  writeValue(
      *item,
      [&] {
        set();
        // Read after set(), so the flag follows what the item really took and not the prediction.
        if (dependent) dependent->hasControl = item->scene >= 0;
      },
      options);
  choiceButton.paint();
}

void EffectItemMaskSelectControl::selectValue(int32_t value) {
  writeSource(false, true, true, [this, value] {
    item->path.clear();
    item->scene = -1;
    item->figure = choiceOrFirst(Effect::EffectItemFigureSelect::figureNames(), value);
  });
}

void EffectItemMaskSelectControl::updateFile(const std::wstring& path) {
  // An empty path changes nothing in the item.
  writeSource(path.empty() ? item->scene >= 0 : false, false, false, [this, &path] { item->setFilePath(path); });
}

void EffectItemMaskSelectControl::selectScene(int32_t id) {
  // The item takes the scene when the host knows it, as it does here.
  Effect::ReferenceHost* host = Effect::ReferenceHost::current();
  writeSource(host && host->hasScene(id), false, false, [this, id] { item->setScene(id); });
}

void EffectItemMaskSelectControl::reloadValue() {
  // With a scene set, the figure number is not checked against the list.
  const bool figureChosen = item->figure >= 0 && item->scene < 0;
  const bool stale = figureChosen && !Effect::EffectItemFigureSelect::figureNames().lookupName(item->figure);
  choiceButton.text = stale ? std::wstring() : item->getDisplayName();
}

void EffectItemMaskSelectControl::buildSourceMenu(Window::PopupMenu& menu) {
  const bool noListOrScene = item->figure < 0 && item->scene < 0;
  const std::wstring& path = item->path;
  const auto pickFile = [this] {
    std::wstring chosen = pickerStartPath(item->path);
    if (pickOpenFile(token, chosen, inputFileFilter(true).c_str())) updateFile(chosen);
  };
  markRadio(menu.insertItem(L"ファイルから選択", whileRowLives(token, pickFile)),
            noListOrScene && !isVirtualBuffer(path));
  menu.insertSeparator();
  // The weak pointer lets the menu entry notice that the row is gone; a shared copy would keep the
  // token alive, and the test would never fail.
  appendSceneMenu(menu, item->scene, [this, alive = std::weak_ptr<int>(token)](int32_t id) {
    if (!alive.expired()) selectScene(id);
  });
  menu.insertSeparator();
  // The virtual buffer is stored as a special path, so isVirtualBuffer splits the two radio marks
  // and at most one of them is set.
  markRadio(menu.insertItem(L"仮想バッファ", whileRowLives(token, [this] { updateFile(kTempBufferPath); })),
            noListOrScene && isVirtualBuffer(path));
}

void EffectItemMaskSelectControl::showSourceMenu() {
  Window::PopupMenu menu;
  buildSourceMenu(menu);
  menu.show();
}

}  // namespace Component
