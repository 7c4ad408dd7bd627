// The effect commands of a block: the panel's effect clipboard, initial values and the block menu.
#include <algorithm>

#include "effect/EffectBase.h"
#include "effect/EffectDefine.h"
#include "effect/EffectService.h"
#include "foundation/Log.h"
#include "platform/window/Menu.h"
#include "project/EditCommand.h"
#include "project/EditCommandAlias.h"
#include "project/EditCommandAttributes.h"
#include "project/Object.h"
#include "project/UndoService.h"
#include "project/UpdateSection.h"
#include "ui/menu/EffectMenus.h"
#include "ui/settings/EffectSetting.h"
#include "ui/settings/SettingComponent.h"
#include "ui/window/PopupMenu.h"

namespace Component {

namespace {

using EffectPtr = std::shared_ptr<Effect::EffectBase>;

bool isFilter(const Effect::EffectBase& effect) { return effect.kind == Effect::EffectKind::Filter; }

// A fresh instance of the effect's definition with its values and its fold and disable flags.
EffectPtr freshCopy(const Effect::EffectBase& effect) {
  // The definition is looked up by the effect's name, so the copy is a separate instance and later
  // edits to the source effect do not reach it.
  EffectPtr copy = Effect::EffectService::get().findEffect(effect.name).createEffect();
  copy->setItemData(effect);
  copy->hidden = effect.hidden;
  copy->disabled = effect.disabled;
  return copy;
}

// An item that is not to be greyed is left exactly as it was inserted. The item is found by its
// command id.
void greyItem(const Window::MenuItem& item, bool grey) {
  if (grey) Platform::enableMenuItem(item.menu, static_cast<uint32_t>(item.id), false);
}

// A submenu is greyed by its position in the parent instead of by a command id. A negative
// position means the parent does not list it, and then nothing is changed.
void greySubMenu(Window::BaseMenu& parent, const Window::BaseMenu& sub) {
  const int32_t position = parent.getSubMenuPosition(sub);
  if (position >= 0) Platform::enableMenuItemByPosition(parent.menu(), position, false);
}

// The refreshes of a command that changes the shown object's chain, then the undo group.
void beginChainEdit(Edit::UpdateSection& scope, const std::shared_ptr<Edit::Object>& object) {
  Edit::EditCommand::setEffectFlags(scope, object);
  scope.beginUndo();
}

}  // namespace

// ---- the clipboard ----

bool EffectSetting::pastesInto(Effect::EffectMedia media, Effect::EffectMenuClass flag) {
  using Effect::EffectMedia;
  using Effect::EffectMenuClass;
  // The menu classes of the media share their codes.
  const auto mediaClass = static_cast<EffectMenuClass>(media);
  // This has to come before the equality test below, which would otherwise let scene change media
  // join an object of the scene change class.
  if (mediaClass == EffectMenuClass::SceneChange) return false;
  // Equal codes match, and media None joins whatever class gets this far. An Audio filter joins an
  // Audio object through equal codes and a VideoAudio object through the last clause, but not a
  // Video object. A VideoAudio filter joins all three. CameraLight is kept out of VideoAudio
  // objects and needs a class with its own code.
  return mediaClass == flag || media == EffectMedia::None ||
         ((flag == EffectMenuClass::Video || flag == EffectMenuClass::Audio) && media == EffectMedia::VideoAudio) ||
         (flag == EffectMenuClass::VideoAudio && media != EffectMedia::CameraLight);
}

// Replaces the clipboard with one detached copy. Blocks whose effect is not a filter are ignored,
// and the object is not touched, so no undo group is opened.
void EffectSetting::copyEffect() {
  if (!panel.targetObject || !isFilter(*effect)) return;
  System::Log::info("Component::EffectSetting::copyEffect", "copy effect");
  panel.effectClipboard = {freshCopy(*effect)};
}

// The first block is refused, so an object keeps its leading effect. The local shared pointer
// keeps the object alive through the whole edit, even if the panel's target changes meanwhile.
void EffectSetting::cutEffect() {
  const std::shared_ptr<Edit::Object> object = panel.targetObject;
  if (!object || isFirst()) return;
  System::Log::info("Component::EffectSetting::cutEffect", "cut effect");
  panel.effectClipboard = {freshCopy(*effect)};
  Edit::UpdateSection scope = Edit::EditService::get().beginEdit();
  beginChainEdit(scope, object);
  // The chain is recorded before the removal, so that undo has the state that still contains the
  // effect.
  Undo::UndoService::get().pushObjectEffect(object);
  object->removeEffect(effect.get());
}

// Collects this block and all blocks after it: with five blocks and index 2, entries 2, 3 and 4.
// The entries are the blocks' own effect instances; pasteClipboard makes new effects from them.
void EffectSetting::copyAfterEffect() {
  if (!panel.targetObject || !isFilter(*effect)) return;
  const int32_t i = index();
  if (i < 0) return;
  System::Log::info("Component::EffectSetting::copyAfterEffect", "copy after effect");
  panel.effectClipboard.clear();
  for (size_t k = static_cast<size_t>(i); k < panel.effectSettings.size(); ++k) {
    panel.effectClipboard.push_back(panel.effectSettings[k]->effect);
  }
}

// Gathers the same range as copyAfterEffect, then removes it from the object as one undo step.
void EffectSetting::cutAfterEffect() {
  const std::shared_ptr<Edit::Object> object = panel.targetObject;
  const int32_t i = index();
  if (!object || isFirst() || i < 0) return;
  System::Log::info("Component::EffectSetting::cutAfterEffect", "cut after effect");
  panel.effectClipboard.clear();
  for (size_t k = static_cast<size_t>(i); k < panel.effectSettings.size(); ++k) {
    panel.effectClipboard.push_back(panel.effectSettings[k]->effect);
  }
  Edit::UpdateSection scope = Edit::EditService::get().beginEdit();
  beginChainEdit(scope, object);
  Undo::UndoService::get().pushObjectEffect(object);
  // The loop walks the clipboard and not the panel's blocks, so it does not matter what the
  // removals do to those. The clipboard's shared ownership also keeps each raw pointer valid while
  // its effect is removed.
  for (const EffectPtr& cut : panel.effectClipboard) object->removeEffect(cut.get());
}

void EffectSetting::pasteEffect(const Effect::EffectBase* target) { panel.pasteClipboard(target); }

void SettingComponent::pasteClipboard(const Effect::EffectBase* target) {
  const std::shared_ptr<Edit::Object> object = targetObject;
  // The chain must have at least one effect, because its first one decides below which filters
  // fit.
  if (!object || effectClipboard.empty() || object->effects.empty()) return;
  System::Log::info("Component::EffectSetting::pasteEffect", "paste effect");
  // Kept: the clipboard may hold the object's own instances, which the paste must not lose.
  const std::vector<EffectPtr> entries = effectClipboard;
  Edit::UpdateSection scope = Edit::EditService::get().beginEdit();
  beginChainEdit(scope, object);
  Undo::UndoService::get().pushObjectEffect(object);
  const Effect::EffectMenuClass flag = object->effects[0]->flag;
  const int32_t sections = object->sectionCount();
  Effect::EffectService& registry = Effect::EffectService::get();
  for (const EffectPtr& entry : entries) {
    // Entries that are not filters or do not suit the object are skipped one by one; the others
    // are still pasted.
    if (!isFilter(*entry) || !EffectSetting::pastesInto(entry->media, flag)) continue;
    // The pasted effect starts from the registered prototype and then takes over the entry's
    // values, so one clipboard can be pasted repeatedly.
    const EffectPtr added = object->setEffectByDefine(*registry.findEffect(entry->name).prototype());
    added->setItemData(*entry);
    // The entry may come from an object with another number of sections, so each item is brought
    // to the count of the receiving object.
    for (Effect::EffectItem* item : added->items) item->setSectionCount(sections);
    // Without a target the effect stays where setEffectByDefine put it.
    if (!target) continue;
    object->placeAddedFilterEffect(added.get(), target);
    const auto& chain = object->effects;
    const auto at = std::find(chain.begin(), chain.end(), added);
    // The next entry is placed relative to the effect that now follows the one just added. If that
    // one ended up last, the target becomes null and the remaining entries stay where they are
    // added.
    target = at != chain.end() && at + 1 != chain.end() ? (at + 1)->get() : nullptr;
  }
  object->setDefaultOutputEffect();
}

// ---- initial values ----

void EffectSetting::setDefaultSetting() {
  const std::shared_ptr<Edit::Object> object = panel.targetObject;
  if (!object) return;
  System::Log::info("Component::EffectSetting::setDefaultSetting", L"initialize effect [%ls]", effect->name);
  Edit::UpdateSection scope = Edit::EditService::get().beginEdit();
  beginChainEdit(scope, object);
  Undo::UndoService& undo = Undo::UndoService::get();
  // The values are recorded before the reset overwrites them. Value changes use pushEffectUpdate,
  // while a change of the chain itself uses pushObjectEffect.
  undo.pushEffectUpdate(effect);
  Edit::Object::resetEffectToDefault(*object, *effect);
  if (!combined()) return;
  // The matching output is asked for only now, so the lookup sees the input with its default
  // values.
  const Effect::EffectDefine& output = Effect::EffectService::get().getOutputEffect(*effect);
  if (output.getName() != outputEffect->name) {
    undo.pushObjectEffect(object);
    object->replaceEffect(output.getName(), nullptr);
    // After the replacement the block must hold the new output, which is read from position 1 of
    // the chain. The undo record and reset below then act on that instance and not on the replaced
    // one.
    if (object->effects.size() > 1) outputEffect = object->effects[1];
  }
  undo.pushEffectUpdate(outputEffect);
  Edit::Object::resetEffectToDefault(*object, *outputEffect);
}

// ---- the menu ----

void EffectSetting::onContextMenu(int32_t, int32_t) { showMenu(); }

// Builds the menu from the current state of the block and the clipboard. Commands that do not
// apply are greyed and not left out, except the input and output switches, which only a combined
// block has.
void EffectSetting::showMenu() {
  if (!panel.targetObject) return;
  const bool first = isFirst();
  const bool filter = isFilter(*effect);
  Window::PopupMenu menu;
  {
    Window::BaseMenu add(menu, L"フィルタ効果を追加");
    Menu::buildFilterEffectMenu(add, panel.targetObject, Menu::filterKindCode(*panel.targetObject),
                                static_cast<uint8_t>(panel.objectMediaCode()), effect);
    // With nothing to offer, the submenu is greyed so that it does not open empty.
    if (Platform::getMenuItemCount(add.menu()) == 0) greySubMenu(menu, add);
  }
  // The deletion has no check of its own here, so greying is what keeps the first effect from
  // being removed.
  greyItem(menu.insertItem(L"フィルタ効果を削除",
                           [this] { Edit::EditCommand::removeEffect(panel.targetObject, effect.get()); }),
           first);
  menu.insertSeparator();
  // Cutting depends on the position of the block and copying on the kind of its effect, the same
  // tests that cutEffect and copyEffect make themselves.
  greyItem(menu.insertItem(L"切り取り", [this] { cutEffect(); }), first);
  greyItem(menu.insertItem(L"コピー", [this] { copyEffect(); }), !filter);
  // Only an empty clipboard greys this. Whether the entries suit the object is decided during the
  // paste.
  greyItem(menu.insertItem(L"貼り付け", [this] { pasteEffect(effect.get()); }), panel.effectClipboard.empty());
  menu.insertSeparator();
  greyItem(menu.insertItem(L"以降を切り取り", [this] { cutAfterEffect(); }), first);
  greyItem(menu.insertItem(L"以降をコピー", [this] { copyAfterEffect(); }), !filter);
  if (combined()) {
    menu.insertSeparator();
    Window::BaseMenu input(menu, L"オブジェクトの入力切替");
    Menu::buildFilterEffectMenu(input, panel.targetObject, 1, static_cast<uint8_t>(panel.objectMediaCode()), nullptr);
    if (Platform::getMenuItemCount(input.menu()) == 0) greySubMenu(menu, input);
    Window::BaseMenu output(menu, L"オブジェクトの出力切替");
    Menu::buildFilterEffectMenu(output, panel.targetObject, 2, static_cast<uint8_t>(panel.objectMediaCode()), nullptr);
    if (Platform::getMenuItemCount(output.menu()) == 0) greySubMenu(menu, output);
  }
  menu.insertSeparator();
  menu.insertItem(L"設定を初期化", [this] { setDefaultSetting(); });
  {
    Window::BaseMenu save(menu, L"設定を保存");
    save.insertItem(L"現在の設定を初期値にする", [this] {
      // The output is null for a block that is not combined.
      Effect::EffectService::get().findEffect(effect->name).saveDefaultEffectFile(*effect, outputEffect.get());
    });
    save.insertSeparator();
    save.insertItem(L"初期値を標準に戻す", [this] {
      Effect::EffectDefine& define = Effect::EffectService::get().findEffect(effect->name);
      if (define.isDefineOf(*effect)) define.deleteDefaultEffectFile();
    });
  }
  menu.insertSeparator();
  menu.insertItem(L"エイリアスを作成", [this] {
    // The first block stands for the whole object, so its alias saves the object; a later block
    // saves just its own effect.
    if (isFirst()) {
      Edit::EditCommand::saveObjectAlias(panel.targetObject);
    } else {
      Edit::EditCommand::saveEffectAlias(*effect);
    }
  });
  menu.insertSeparator();
  menu.insertItem(L"全ての項目を折りたたみ/展開", [this] { panel.toggleCollapseAll(); });
  menu.insertSeparator();
  panel.appendWindowMenu(menu);
  // The menu can open without a left press before it, so the block is selected here. The old
  // selection is released first because it is shared by all blocks. Both the shared pointer and
  // the block's flag are set, since the header reads one for its background and the other for its
  // buttons.
  if (!(selected && selectedEffect == effect.get())) {
    releaseSelection();
    selectedEffect = effect.get();
    selected = true;
    paint();
  }
  // The callback captures nothing, so it does not need this block to exist any more when it runs,
  // for instance after a command that changed the chain.
  menu.show([] { releaseSelection(); });
}

}  // namespace Component
