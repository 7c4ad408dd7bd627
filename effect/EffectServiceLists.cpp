// The sorted lists behind the add-object, add-filter, object-kind and movement menus.
#include "effect/EffectBase.h"
#include "effect/EffectService.h"
#include "effect/MovementBase.h"

namespace Effect {

namespace {

// First of the tests in getEffectList(), on the kind alone. Groups 201 and 203 accept the same
// kinds here and are told apart later by passesFilterObject().
bool passesKindGroup(const EffectMenuDefine& define, uint8_t group) {
  const EffectKind kind = define.getKind();
  switch (group) {
    case 0: return true;
    case 200:
      if (kind == EffectKind::Input || kind == EffectKind::Control || kind == EffectKind::ObjectAlias) return true;
      // An effect that names a figure to draw makes an object of its own (the particle output).
      if (const auto* effect = dynamic_cast<const EffectDefine*>(&define)) {
        // An effect of another kind still counts as an object when its prototype has a default
        // figure; aliases have no prototype and fail the cast above.
        return effect->prototype()->getDefaultFigure() != nullptr;
      }
      return false;
    case 201: return kind == EffectKind::Filter || kind == EffectKind::EffectAlias;
    case 202: return kind == EffectKind::Filter || kind == EffectKind::Control || kind == EffectKind::ObjectAlias;
    case 203: return kind == EffectKind::Filter || kind == EffectKind::EffectAlias;
    // Any other group is compared with the number of the kind itself.
    default: return static_cast<uint8_t>(kind) == group;
  }
}

bool passesMedia(EffectMedia media, uint8_t filter) {
  switch (filter) {
    case 0: return true;
    case 1: return media == EffectMedia::Video || media == EffectMedia::VideoAudio;
    case 2: return media == EffectMedia::Audio || media == EffectMedia::VideoAudio;
    case 3: return hasVideo(media) || hasAudio(media);
    case 4: return media == EffectMedia::CameraLight;
    // Nothing passes this filter, so the resulting list is empty.
    case 5: return false;
    // A filter without a case of its own is compared with the media number, and VideoAudio passes
    // whichever number is asked for.
    default: return media == EffectMedia::VideoAudio || static_cast<uint8_t>(media) == filter;
  }
}

// Narrows what the kind test let through: 200 drops filter objects, while 202 and 203 keep nothing
// else. A filter effect that is no filter object thus appears under 201 but not under 203.
bool passesFilterObject(const EffectMenuDefine& define, uint8_t group) {
  switch (group) {
    case 200: return !define.isFilterObject();
    case 202:
    case 203: return define.isFilterObject();
    case 4: return define.getFlag() == EffectMenuClass::SceneChange && define.isFilterObject();
    default: return true;
  }
}

}  // namespace

std::vector<EffectMenuDefine*> EffectService::getEffectList(uint8_t group, uint8_t media) {
  std::vector<EffectMenuDefine*> list;
  auto consider = [&](EffectMenuDefine& define) {
    // Tested before the group, so these definitions are left out even for group 0, which accepts
    // every kind.
    if (define.isFilterObjectDefine()) return;
    if (!passesKindGroup(define, group)) return;
    if (!passesMedia(define.getMedia(), media)) return;
    if (!passesFilterObject(define, group)) return;
    // The list points into the registry's own tables, so changes made through it reach the
    // registered definitions.
    list.push_back(&define);
  };
  for (auto& [name, define] : effects_) consider(define);
  for (const std::unique_ptr<AliasDefine>& alias : aliases_) consider(*alias);
  // The effects come from an unordered map in no fixed order; the sort is what gives the menu its
  // order.
  Menu::sortDefines(list);
  return list;
}

std::vector<std::wstring> EffectService::getEffectMenuList() {
  std::vector<EffectMenuDefine*> list;
  list.reserve(effects_.size() + aliases_.size());
  // No test is applied here, so definitions that getEffectList() leaves out still contribute their
  // labels.
  for (auto& [name, define] : effects_) list.push_back(&define);
  for (const std::unique_ptr<AliasDefine>& alias : aliases_) list.push_back(alias.get());
  Menu::sortDefines(list);
  return Menu::collectLabels(list);
}

std::vector<EffectDefine*> EffectService::getAllEffects() { return Menu::sortedDefines(effects_); }

std::vector<MovementDefine*> EffectService::getMovementList(const MovementListFilter& filter) {
  std::vector<MovementDefine*> list;
  for (auto& [name, define] : movements_) {
    if (define.movement()->listed) list.push_back(&define);
  }
  // The default argument is an empty function, which must not be called. Running the filter before
  // the sort puts appended movements in their proper place.
  if (filter) filter(list);
  Menu::sortDefines(list);
  return list;
}

}  // namespace Effect
