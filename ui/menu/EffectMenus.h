#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "effect/EffectPresetManager.h"
#include "ui/window/PopupMenu.h"

namespace Edit {
class Object;
}
namespace Effect {
class EffectBase;
class EffectItemNumber;
class MovementDefine;
class PresetColorDefine;
}  // namespace Effect
namespace Media {
struct FontDefine;
}
namespace Menu {
class MenuDefineBase;
}

// The popup menus that list menu definitions: effects and aliases, movements, preset colours and
// fonts. Entries are grouped into nested category sub-menus by their label ("A\B"), listed in
// ascending order, hidden ones left out, and the current choice carries a radio bullet. Every
// command owns what it acts on, so it stays valid while the menu is shown. The builders keep no
// state between calls. UI thread only.
namespace Menu {

// The sub-menus of one build by category path (levels joined with "\").
using CategoryCache = std::unordered_map<std::wstring, std::unique_ptr<Window::BaseMenu>>;

// The label, through the language file's "Effect" table while a language file is active.
std::wstring translateDefineLabel(const MenuDefineBase& define);
std::wstring translateDefineLabel(const Media::FontDefine& define);
std::wstring translateLabel(const std::wstring& label);
// The sub-menu of the label (the parent itself for an empty label), each missing level made under
// the one before it.
Window::BaseMenu& findOrCreateCategoryMenu(const std::wstring& label, Window::BaseMenu& parent, CategoryCache& cache);

// The object kinds (200), filter effects (201) or filter objects (202) of every media, in
// categories; an entry makes its object at the layer and frame (202: as a filter object). These
// two builders leave the menu empty while there is no effect registry.
void buildObjectAddMenu(Window::BaseMenu& menu, int32_t layer, int32_t frame, uint8_t kindCode);
// The effects of the kind code and media, in categories; an entry puts one on the object relative
// to the target effect (none: by its kind). The kinds 1 and 2 mark the object's input or output.
void buildFilterEffectMenu(Window::BaseMenu& menu, const std::shared_ptr<Edit::Object>& object, uint8_t kindCode,
                           uint8_t media, const std::shared_ptr<Effect::EffectBase>& target);
// The kind code of the filters an object takes: 203 in a filter object, else 201.
uint8_t filterKindCode(const Edit::Object& object);
// The filters with the current filter's label; an entry replaces the current one.
void buildObjectKindMenu(Window::BaseMenu& menu, const std::shared_ptr<Edit::Object>& object,
                         const std::shared_ptr<Effect::EffectBase>& current);
// The inputs with the input's label, then (after a separator) the outputs with the output's label.
void buildEffectKindMenu(Window::BaseMenu& menu, const std::shared_ptr<Edit::Object>& object,
                         const std::shared_ptr<Effect::EffectBase>& input,
                         const std::shared_ptr<Effect::EffectBase>& output);
// The scene changes with the control effect's label.
void buildEffectSubKindMenu(Window::BaseMenu& menu, const std::shared_ptr<Edit::Object>& object,
                            const std::shared_ptr<Effect::EffectBase>& control);
// The movements the item allows, its own one marked.
void buildMovementMenu(Window::BaseMenu& menu, const Effect::EffectItemNumber& item,
                       std::function<void(Effect::MovementDefine&)> callback);
void buildPresetColorMenu(Window::BaseMenu& menu, std::function<void(Effect::PresetColorDefine&)> callback);
// The font whose name equals the current one exactly is marked.
void buildFontMenu(Window::BaseMenu& menu, std::function<void(Media::FontDefine&)> callback,
                   const std::wstring& currentFont);

// The settings panel's preset popup: the presets in their groups, then the creation item, whose
// dialog is Dialog::EffectPresetDialog.
class EffectPresetPopup final : public Effect::EffectPresetUi {
 public:
  Choice showPresetMenu(const Effect::EffectPresetMenu& menu) override;
  bool showPresetDialog(const std::wstring& title, std::wstring& name, std::wstring& group, int32_t& targetChoice,
                        Effect::EffectPresetTargetList& targets, const std::vector<std::wstring>& groups) override;
  // Fills the popup; the commands store the choice.
  void fillPresetMenu(Window::BaseMenu& popup, const Effect::EffectPresetMenu& menu);

  Choice choice;
};

}  // namespace Menu
