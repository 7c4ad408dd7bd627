#include "ui/settings/EffectItemSceneControl.h"

#include "project/Scene.h"
#include "ui/settings/EffectItemRowSupport.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/ToolTips.h"

namespace Component {

EffectItemSceneControl::EffectItemSceneControl(Window::WindowControlList& parent,
                                               std::shared_ptr<Effect::EffectBase>& effect,
                                               Effect::EffectItemInteger& item)
    : EffectItemControl(parent, effect, item, rowHeight()),
      label(valueArea, 0, 0, headerWidth, 0, 0),
      sceneName(valueArea, headerWidth + marginWidth, 0, 0, 0, L"", 0) {
  label.text = itemLabel(*effect, item);
  label.onClick = [this](Control::ButtonControl&) {
    if (!handleAltLabelClick(*this->effect)) showSceneMenu();
  };
  Window::WindowControl::layoutChildren(children);
  reloadValue();
}

void EffectItemSceneControl::reloadValue() {
  const int32_t id = item->value;
  if (id == 0) {
    sceneName.text = fixedText(L"未選択");
    return;
  }
  const std::wstring name = editService->getSceneName(id);
  sceneName.text = name.empty() ? editService->getSceneDisplayName(id) : name;
}

bool EffectItemSceneControl::buildSceneMenu(Window::PopupMenu& menu) {
  const std::vector<std::shared_ptr<Edit::Scene>> scenes = referableScenesById();
  for (const std::shared_ptr<Edit::Scene>& scene : scenes) {
    const int32_t id = scene->id;
    markRadio(menu.insertItem(scene->name.c_str(), whileRowLives(token, [this, id] { selectScene(id); })),
              id == item->value);
  }
  return !scenes.empty();
}

void EffectItemSceneControl::showSceneMenu() {
  Window::PopupMenu menu;
  if (!buildSceneMenu(menu)) {
    Window::ToolTips::showAtCursor(fixedText(L"シーンを追加すると表示されます"), kNoSceneHintMs);
    return;
  }
  menu.show();
}

void EffectItemSceneControl::selectScene(int32_t id) {
  WriteOptions options;
  options.copyToSelection = false;
  writeValue(
      *item, [this, id] { item->value = id; }, options);
  sceneName.paint();
}

}  // namespace Component
