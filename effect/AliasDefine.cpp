/*
 * Turns an alias file saved by the user into a menu entry that answers the same questions as a
 * built-in effect. Questions about media, menu class and filter use go through a lazy read of the
 * file, which looks up the first effect it names and caches that effect's answers. Applying the
 * alias does not need the cache: it hands the file's path to the edit host, which does the
 * loading.
 */
#include "effect/AliasDefine.h"

#include "effect/EffectDefine.h"
#include "effect/EffectEditHost.h"
#include "effect/EffectService.h"
#include "foundation/FileName.h"
#include "foundation/IniFile.h"

namespace Effect {

// The base is initialised before the members, so it reads name and extension before they are moved
// from. Extension "object" and name "Title" give the label "object.Title".
AliasDefine::AliasDefine(EffectService& service, std::wstring name, std::wstring extension, EffectKind kind,
                         int32_t index)
    : EffectMenuDefine("Effect", extension + L"." + name, index, L"", true),
      service_(service),
      name_(std::move(name)),
      extension_(std::move(extension)),
      kind_(kind) {}

EffectMedia AliasDefine::getMedia() const {
  loadInfoWhileUnknown();
  return media_;
}

EffectMenuClass AliasDefine::getFlag() const {
  loadInfoWhileUnknown();
  return flag_;
}

bool AliasDefine::isFilterObject() const {
  loadInfoWhileUnknown();
  return filterObject_;
}

std::wstring AliasDefine::getAliasPath() const {
  std::wstring path = L"%Alias%/" + name_ + L"." + extension_;
  System::FileName::expandVariable(path);
  return path;
}

void AliasDefine::createObject(int32_t layer, int32_t frame, bool) const {
  EffectEditHost::get("Effect::AliasDefine::createObject").loadObjectAlias(getAliasPath(), layer, frame);
}

void AliasDefine::applyToObject(EffectChain& object, const EffectBase* reference, int32_t placement) const {
  EffectEditHost::get("Effect::AliasDefine::applyToObject")
      .loadEffectAlias(object, getAliasPath(), reference, placement);
}

void AliasDefine::loadAliasInfo() const {
  try {
    System::IniFile ini;
    ini.loadFile(getAliasPath());
    // An effect alias starts with "Effect.0"; an object alias with its first object, whose first
    // effect is the section "0".
    for (const char* base : {"Effect", "Object", "0"}) {
      const System::IniFile::SectionRef section = ini.getIndexedSection(base, 0);
      if (section.keys().empty()) continue;
      // Looked up before anything is assigned, so a lookup that throws leaves the three cached
      // values untouched.
      const EffectDefine& define = service_.findEffect(section.getValue("effect.name").toString());
      media_ = define.getMedia();
      flag_ = define.getFlag();
      filterObject_ = define.isFilterObject();
      return;
    }
  } catch (const std::exception&) {
    // Unreadable or unknown: tried again on the next question.
  }
}

}  // namespace Effect
