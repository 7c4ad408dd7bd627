#include "ui/menu/EffectMenus.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectNames.h"
#include "effect/EffectService.h"
#include "effect/MovementDefine.h"
#include "effect/PaletteManager.h"
#include "foundation/TranslateService.h"
#include "graphics/Direct2DService.h"
#include "graphics/FontManager.h"
#include "platform/window/Menu.h"
#include "project/Object.h"
#include "project/ObjectEffectChain.h"
#include "ui/dialog/EffectPresetDialog.h"

namespace Menu {

namespace {

using Effect::EffectBase;
using Effect::EffectKind;
using Effect::EffectMenuDefine;
using EffectPtr = std::shared_ptr<EffectBase>;
using ObjectPtr = std::shared_ptr<Edit::Object>;

constexpr std::wstring_view kFilterObject = L"フィルタオブジェクト";
// The built-in effects that act on the layers below their object: such an object keeps its input.
bool hasLayerControl(const Edit::Object& object) {
  if (object.effects.empty()) return false;
  const std::wstring_view first = object.effects.front()->name;
  for (const wchar_t* name :
       {Effect::EffectName::ObjectComposite, Effect::EffectName::GroupControl, Effect::EffectName::GroupAudioControl,
        Effect::EffectName::CameraControl, Effect::EffectName::TimeControl}) {
    if (first == name) return true;
  }
  return false;
}

std::wstring displayName(const MenuDefineBase& define) { return define.getDisplayName(); }
std::wstring displayName(const Media::FontDefine& define) { return define.name; }

bool startsWithFilterObject(const Edit::Object& object) {
  return !object.effects.empty() && std::wstring_view(object.effects.front()->name) == kFilterObject;
}

void markRadio(const Window::MenuItem& item) {
  Platform::setMenuItemRadio(item.menu, static_cast<uint32_t>(item.id));
  Platform::checkMenuItem(item.menu, static_cast<uint32_t>(item.id), true);
}

// The common loop: hidden definitions left out, each entry in the sub-menu of its label (or the
// menu itself without categories), the current one marked, and with it the category that is a
// direct child of the menu.
template <typename Define, typename Command, typename IsCurrent>
void appendDefines(Window::BaseMenu& menu, const std::vector<Define*>& list, bool categories, Command command,
                   IsCurrent isCurrent) {
  CategoryCache cache;
  for (Define* define : list) {
    if (define->hide != 0) continue;
    const std::wstring label = categories ? translateDefineLabel(*define) : std::wstring();
    Window::BaseMenu& parent = findOrCreateCategoryMenu(label, menu, cache);
    const Window::MenuItem item = parent.insertItem(displayName(*define).c_str(), command(define));
    if (!isCurrent(*define)) continue;
    markRadio(item);
    if (&parent != &menu && label.find(L'\\') == std::wstring::npos) {
      const int32_t position = menu.getSubMenuPosition(parent);
      if (position >= 0) {
        Platform::setMenuItemRadioByPosition(menu.menu(), position);
        Platform::checkMenuItemByPosition(menu.menu(), position, true);
      }
    }
  }
}

std::function<void()> applyCommand(const EffectMenuDefine* define, const ObjectPtr& object, const EffectPtr& target,
                                   bool replace) {
  return [define, object, target, replace] {
    Edit::ObjectEffectChain chain(object);
    define->applyToObject(chain, target.get(), replace ? 1 : 0);
  };
}

// One item per candidate with the current definition's label, all radio items, the current effect's checked.
void appendSameLabel(Window::BaseMenu& menu, const std::vector<EffectMenuDefine*>& candidates,
                     const EffectMenuDefine& current, const EffectBase& effect,
                     const std::function<std::function<void()>(const EffectMenuDefine*)>& command) {
  for (const EffectMenuDefine* define : candidates) {
    if (define->hide != 0 || define->label != current.label) continue;
    const Window::MenuItem item = menu.insertItem(define->getDisplayName().c_str(), command(define));
    Platform::setMenuItemRadio(item.menu, static_cast<uint32_t>(item.id));
    if (define->isDefineOf(effect)) Platform::checkMenuItem(item.menu, static_cast<uint32_t>(item.id), true);
  }
}

}  // namespace

std::wstring translateLabel(const std::wstring& label) {
  if (label.empty() || !Translate::TranslateService::isActive()) return label;
  return Translate::TranslateService::get().translateText(Translate::TranslateService::Table::Effect, label.c_str());
}

std::wstring translateDefineLabel(const MenuDefineBase& define) { return translateLabel(define.label); }
std::wstring translateDefineLabel(const Media::FontDefine& define) { return translateLabel(define.label); }

Window::BaseMenu& findOrCreateCategoryMenu(const std::wstring& label, Window::BaseMenu& parent, CategoryCache& cache) {
  if (label.empty()) return parent;
  Window::BaseMenu* level = &parent;
  size_t begin = 0;
  while (true) {
    const size_t end = label.find(L'\\', begin);
    const std::wstring path = label.substr(0, end);
    std::unique_ptr<Window::BaseMenu>& sub = cache[path];
    if (!sub) sub = std::make_unique<Window::BaseMenu>(*level, label.substr(begin, end - begin).c_str());
    level = sub.get();
    if (end == std::wstring::npos) return *level;
    begin = end + 1;
  }
}

void buildObjectAddMenu(Window::BaseMenu& menu, int32_t layer, int32_t frame, uint8_t kindCode) {
  // Without the registry (views shown over a model alone) the menu stays empty.
  Effect::EffectService* service = Effect::EffectService::instance();
  if (!service) return;
  const bool asFilterObject = kindCode == 202;
  appendDefines(
      menu, service->getEffectList(kindCode, 0), true,
      [layer, frame, asFilterObject](const EffectMenuDefine* define) -> std::function<void()> {
        return [define, layer, frame, asFilterObject] { define->createObject(layer, frame, asFilterObject); };
      },
      [](const EffectMenuDefine&) { return false; });
}

void buildFilterEffectMenu(Window::BaseMenu& menu, const ObjectPtr& object, uint8_t kindCode, uint8_t media,
                           const EffectPtr& target) {
  // The object's input (kind 1) or the output after it (kind 2) is the current choice.
  const EffectBase* current = nullptr;
  const auto& effects = object->effects;
  const bool inputFirst = !effects.empty() && effects.front()->kind == EffectKind::Input;
  if (kindCode == 1 && inputFirst) current = effects.front().get();
  if (kindCode == 2 && inputFirst && effects.size() > 1) current = effects[1].get();
  Effect::EffectService* service = Effect::EffectService::instance();
  if (!service) return;
  appendDefines(
      menu, service->getEffectList(kindCode, media), true,
      [&object, &target](const EffectMenuDefine* define) { return applyCommand(define, object, target, false); },
      [current](const EffectMenuDefine& define) { return current && define.isDefineOf(*current); });
}

uint8_t filterKindCode(const Edit::Object& object) { return startsWithFilterObject(object) ? 203 : 201; }

void buildObjectKindMenu(Window::BaseMenu& menu, const ObjectPtr& object, const EffectPtr& current) {
  Effect::EffectService& service = Effect::EffectService::get();
  const Effect::EffectDefine& define = service.findEffect(current->name);
  appendSameLabel(menu, service.getEffectList(filterKindCode(*object), static_cast<uint8_t>(current->media)), define,
                  *current,
                  [&object, &current](const EffectMenuDefine* d) { return applyCommand(d, object, current, true); });
}

void buildEffectKindMenu(Window::BaseMenu& menu, const ObjectPtr& object, const EffectPtr& input,
                         const EffectPtr& output) {
  Effect::EffectService& service = Effect::EffectService::get();
  const Effect::EffectDefine& inputDefine = service.findEffect(input->name);
  const Effect::EffectMedia media = input->media;
  const auto command = [&object](const EffectMenuDefine* d) { return applyCommand(d, object, nullptr, false); };
  // The registry's list of a kind holds every definition of both registries but the filter
  // object's own, media-compatible and sorted.
  std::vector<EffectMenuDefine*> inputs = service.getEffectList(1, static_cast<uint8_t>(media));
  if (hasLayerControl(*object)) {
    std::erase_if(inputs, [&inputDefine](const EffectMenuDefine* d) { return d != &inputDefine; });
  }
  appendSameLabel(menu, inputs, inputDefine, *input, command);
  if (!output || inputs.empty()) return;
  menu.insertSeparator();
  const Effect::EffectDefine& outputDefine = service.findEffect(output->name);
  const std::vector<EffectMenuDefine*> outputs = service.getEffectList(2, static_cast<uint8_t>(media));
  appendSameLabel(menu, outputs, outputDefine, *output, command);
}

void buildEffectSubKindMenu(Window::BaseMenu& menu, const ObjectPtr& object, const EffectPtr& control) {
  Effect::EffectService& service = Effect::EffectService::get();
  const Effect::EffectDefine& define = service.findEffect(control->name);
  // The scene changes: kind 4 with their menu class and the filter-object flag.
  const std::vector<EffectMenuDefine*> candidates = service.getEffectList(4, static_cast<uint8_t>(control->media));
  appendSameLabel(menu, candidates, define, *control,
                  [&object](const EffectMenuDefine* d) { return applyCommand(d, object, nullptr, false); });
}

void buildMovementMenu(Window::BaseMenu& menu, const Effect::EffectItemNumber& item,
                       std::function<void(Effect::MovementDefine&)> callback) {
  const Effect::MovementBase* movement = item.movement;
  appendDefines(
      menu, Effect::EffectService::get().getMovementList(item.movementFilter), true,
      [&callback](Effect::MovementDefine* define) -> std::function<void()> {
        return [callback, define] { callback(*define); };
      },
      [movement](const Effect::MovementDefine& define) { return define.movement().get() == movement; });
}

void buildPresetColorMenu(Window::BaseMenu& menu, std::function<void(Effect::PresetColorDefine&)> callback) {
  appendDefines(
      menu, Effect::EffectService::get().palettes().getPresetColorList(), true,
      [&callback](Effect::PresetColorDefine* define) -> std::function<void()> {
        return [callback, define] { callback(*define); };
      },
      [](const Effect::PresetColorDefine&) { return false; });
}

void buildFontMenu(Window::BaseMenu& menu, std::function<void(Media::FontDefine&)> callback,
                   const std::wstring& currentFont) {
  appendDefines(
      menu, Media::Direct2DService::Get().fontManager.getFontMenuDefineList(), true,
      [&callback](Media::FontDefine* define) -> std::function<void()> {
        return [callback, define] { callback(*define); };
      },
      [&currentFont](const Media::FontDefine& define) { return define.name == currentFont; });
}

// ---- EffectPresetPopup ----

void EffectPresetPopup::fillPresetMenu(Window::BaseMenu& popup, const Effect::EffectPresetMenu& menu) {
  choice = {};
  CategoryCache cache;
  for (const std::wstring& group : menu.groups) findOrCreateCategoryMenu(group, popup, cache);
  for (size_t i = 0; i < menu.entries.size(); ++i) {
    Window::BaseMenu& parent = findOrCreateCategoryMenu(menu.entries[i].group, popup, cache);
    parent.insertItem(menu.entries[i].name.c_str(), [this, i] { choice = {Choice::Kind::preset, i}; });
  }
  if (!menu.entries.empty()) popup.insertSeparator();
  popup.insertItem(menu.createLabel.c_str(), [this] { choice = {Choice::Kind::create, 0}; });
}

Effect::EffectPresetUi::Choice EffectPresetPopup::showPresetMenu(const Effect::EffectPresetMenu& menu) {
  Window::PopupMenu popup;
  fillPresetMenu(popup, menu);
  popup.show();
  return choice;
}

bool EffectPresetPopup::showPresetDialog(const std::wstring& title, std::wstring& name, std::wstring& group,
                                         int32_t& targetChoice, Effect::EffectPresetTargetList& targets,
                                         const std::vector<std::wstring>& groups) {
  Dialog::EffectPresetDialog dialog(title);
  bool includeFollowing = targetChoice == 1;
  if (!dialog.show(name, group, includeFollowing, targets, groups)) return false;
  targetChoice = includeFollowing ? 1 : 0;
  return true;
}

}  // namespace Menu
