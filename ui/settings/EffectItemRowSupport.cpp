#include "ui/settings/EffectItemRowSupport.h"

#include <algorithm>

#include "effect/EffectBase.h"
#include "effect/TextTranslator.h"
#include "platform/window/WindowTypes.h"
#include "project/EditService.h"
#include "project/Scene.h"
#include "ui/settings/EffectItemBaseControl.h"
#include "ui/window/WindowMouseService.h"

namespace Component {

std::wstring itemLabel(const Effect::EffectBase& effect, const Effect::EffectItem& item) {
  return Effect::translateName(item.label, effect.name);
}

std::wstring fixedText(const wchar_t* text) { return Effect::translateName(text, nullptr); }

std::wstring fileNamePart(const std::wstring& path) {
  const size_t separator = path.find_last_of(L"/\\");
  return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

void takeRowFraction(EffectItemBaseControl& row, float startFraction, float endFraction) {
  row.startFraction = startFraction;
  row.endFraction = endFraction;
  if (startFraction > 0) row.valueArea.anchorX = 0;
  Window::WindowControl::layoutChildren(row.children);
}

std::vector<std::shared_ptr<Edit::Scene>> referableScenesById() {
  Edit::EditService* edit = Edit::EditService::instance();
  if (!edit) return {};
  std::vector<std::shared_ptr<Edit::Scene>> scenes = edit->collectReferableScenes();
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
  if (mouse && mouse->doubleClick) {
    if (Edit::EditService* edit = Edit::EditService::instance()) edit->selectSceneOfItem(effect);
  }
  return true;
}

}  // namespace Component
