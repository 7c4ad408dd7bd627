/*
 * Lists, applies and writes preset files, whose names carry the effect, the group and the preset
 * name. showPresetMenu offers what listPresets finds and passes the choice on to
 * loadMultiEffectPresetFile or createPreset. createPreset repeats its dialog until the input is
 * usable or cancelled, then saveEffectPresetFile writes a target line and numbered effect
 * sections. Loading reads the target line once and runs loadEffectPresetFile for each object
 * concerned. Exceptions from loading or saving end in those two callers, which show a message.
 */
#include "effect/EffectPresetManager.h"

#include <algorithm>
#include <regex>

#include "effect/EffectBase.h"
#include "effect/EffectEditHost.h"
#include "effect/EffectSection.h"
#include "effect/EffectService.h"
#include "effect/MessageHost.h"
#include "effect/PresetName.h"
#include "effect/TextTranslator.h"
#include "foundation/Exception.h"
#include "foundation/File.h"
#include "foundation/FileName.h"
#include "foundation/Log.h"
#include "foundation/Text.h"

namespace Effect {

namespace {

constexpr const char* kLoadPlace = "Effect::EffectPresetManager::loadEffectPresetFile";

// Finds the effect by address, not by name, since a chain may hold several effects with one name.
// An effect from another chain throws.
size_t positionOf(const EffectChain& object, const EffectBase& effect, const char* place) {
  const auto& chain = object.effects();
  for (size_t i = 0; i < chain.size(); ++i) {
    if (chain[i].get() == &effect) return i;
  }
  throw System::makeException(place, "invalid effect index");
}

// One past the last position a "self" preset covers: the effect, and the output after an input.
size_t selfEnd(const EffectBase& effect, size_t position) {
  // An input at position 0 gives 2, a filter at 3 gives 4. The result can lie past the end of the
  // chain, so callers must limit it before indexing.
  return position + (effect.kind == EffectKind::Input ? 2 : 1);
}

// The file names of a folder listing that belong to the effect (the listing ignores letter case).
std::vector<std::wstring> listNames(const std::wstring& pattern, const std::wstring& effectName) {
  std::vector<std::wstring> names;
  const std::wstring prefix = effectName + L".";
  for (const System::File::FileInfo& file : System::File::findFiles(pattern)) {
    // Requires the exact spelling of the effect name, which the listing alone does not ensure.
    if (file.path.starts_with(prefix)) names.push_back(file.path);
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct PresetSection {
  System::IniFile::SectionRef section;
  std::wstring name;
};

}  // namespace

std::wstring EffectPresetManager::getPresetPath(const std::wstring& effectName, const std::wstring& group,
                                                const std::wstring& name) {
  std::wstring path = L"%Preset%/" + effectName;
  if (!group.empty()) path += L"." + group;
  path += L"." + name + L".preset";
  System::FileName::expandVariable(path);
  return path;
}

std::vector<EffectPresetEntry> EffectPresetManager::listPresets(const std::wstring& effectName) {
  static const std::wregex grouped(L"^[^.]+?\\.([^.]+?)\\.([^.]+?)\\.[^.]+?$");
  static const std::wregex plain(L"^[^.]+?\\.([^.]+?)\\.[^.]+?$");
  // The star also covers dots, so this one pattern finds presets with and without a group.
  const std::wstring pattern = getPresetPath(effectName, L"", L"*");
  const std::wstring folder = System::FileName::getDirectoryName(pattern);
  std::vector<EffectPresetEntry> entries;
  for (const std::wstring& fileName : listNames(pattern, effectName)) {
    std::wsmatch match;
    EffectPresetEntry entry{folder + L"/" + fileName, {}, {}};
    // The parts cannot contain dots, so the dot count decides: "Blur.Soft.Wide.preset" is Wide in
    // group Soft, "Blur.Wide.preset" is Wide without a group. Names with more parts are left out.
    if (std::regex_match(fileName, match, grouped) && match[1].length() > 0 && match[2].length() > 0) {
      entry.group = match[1];
      entry.name = match[2];
    } else if (std::regex_match(fileName, match, plain) && match[1].length() > 0) {
      entry.name = match[1];
    } else {
      continue;
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<std::wstring> EffectPresetManager::listPresetGroups(const std::wstring& effectName) {
  static const std::wregex grouped(L"^[^.]+?\\.([^.]+?)\\.[^.]+?\\.[^.]+?$");
  std::vector<std::wstring> groups;
  for (const std::wstring& fileName : listNames(getPresetPath(effectName, L"*", L"*"), effectName)) {
    std::wsmatch match;
    if (!std::regex_match(fileName, match, grouped) || match[1].length() == 0) continue;
    const std::wstring group = match[1];
    // Several presets of one group yield a single entry, placed where the group first appears in
    // the sorted names.
    if (std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(group);
  }
  return groups;
}

void EffectPresetManager::showPresetMenu(EffectChain& object, const EffectBase& effect, int32_t targetChoice) {
  EffectPresetMenu menu;
  menu.entries = listPresets(effect.name);
  for (const EffectPresetEntry& entry : menu.entries) {
    if (!entry.group.empty() && std::find(menu.groups.begin(), menu.groups.end(), entry.group) == menu.groups.end()) {
      menu.groups.push_back(entry.group);
    }
  }
  menu.createLabel = translateName(L"現在の設定でプリセットを作成", nullptr);
  const EffectPresetUi::Choice choice = ui_.showPresetMenu(menu);
  // Choice::entry indexes menu.entries, so the menu must stay unchanged while the popup is shown.
  // A choice of kind none does nothing.
  if (choice.kind == EffectPresetUi::Choice::Kind::preset && choice.entry < menu.entries.size()) {
    loadMultiEffectPresetFile(menu.entries[choice.entry].path, object, effect);
  } else if (choice.kind == EffectPresetUi::Choice::Kind::create) {
    createPreset(object, effect, targetChoice);
  }
}

void EffectPresetManager::createPreset(EffectChain& object, const EffectBase& effect, int32_t targetChoice) {
  const size_t position = positionOf(object, effect, "Effect::EffectPresetManager::createPreset");
  const std::vector<std::wstring> groups = listPresetGroups(effect.name);
  EffectPresetTargetList targets = EffectPresetTargetList::build(service_, object.effects(), position);
  const std::wstring title =
      translateName(L"プリセットを作成", nullptr) + L" - " + service_.findEffect(effect.name).getDisplayName();
  // Declared outside the loop so that the dialog reopens with what the user entered after a
  // refused name or a declined overwrite.
  std::wstring name;
  std::wstring group;
  int32_t choice = targetChoice;
  while (true) {
    if (!ui_.showPresetDialog(title, name, group, choice, targets, groups)) {
      // The checks made per target item are stored on cancel too, not just on OK.
      targets.storeExclusions(service_);
      return;
    }
    // The name and the group become parts of a file name: a dot or a path separator would change
    // the preset's group or put the file somewhere else.
    if (!isValidPresetName(name) || (!group.empty() && !isValidPresetName(group))) {
      showError(L"%ls", kInvalidNameMessage);
      continue;
    }
    const std::wstring path = getPresetPath(effect.name, group, name);
    if (System::File::exists(path) && !showConfirm(L"同名のプリセットが存在しています\n変更しますか？")) continue;
    // Stored ahead of the save, so a failed write does not lose the user's checks.
    targets.storeExclusions(service_);
    try {
      saveEffectPresetFile(path, object, effect, choice == 1, targets);
    } catch (const std::exception&) {
      showError(L"%ls", L"プリセットの保存に失敗しました");
    }
    return;
  }
}

void EffectPresetManager::loadMultiEffectPresetFile(const std::wstring& path, EffectChain& object,
                                                    const EffectBase& effect) {
  try {
    System::IniFile ini;
    ini.loadFile(path);
    const std::string& target = ini.getSection("Preset").getValue("target").text;
    bool all = false;
    if (target == "all") {
      all = true;
    } else if (target != "self") {
      // Caught at the end of this method, so the user gets the same message as for an unreadable
      // file.
      throw System::makeException("Effect::EffectPresetManager::loadMultiEffectPresetFile", "invalid preset target");
    }
    EffectEditHost::Refresh refresh;
    refresh.everything = true;
    // The scope has to stay open until the last object is done, so that one refresh covers them
    // all.
    const auto scope = EffectEditHost::openScope(refresh);
    const size_t first = positionOf(object, effect, "Effect::EffectPresetManager::loadMultiEffectPresetFile");
    const size_t end = selfEnd(effect, first);
    loadEffectPresetFile(ini, object, first, end, all);
    if (EffectEditHost* host = EffectEditHost::current()) {
      // The other objects get the same positions as the first one; without an edit host only the
      // given object changes.
      for (const std::shared_ptr<EffectChain>& other : host->findEffectsWithSameDefine(object, effect)) {
        loadEffectPresetFile(ini, *other, first, end, all);
      }
    }
  } catch (const std::exception&) {
    showError(L"%ls", L"プリセットの読み込みに失敗しました");
  }
}

void EffectPresetManager::loadEffectPresetFile(const System::IniFile& ini, EffectChain& object, size_t first,
                                               size_t end, bool all) {
  std::vector<PresetSection> sections;
  // An "all" preset is read until a section has no keys, a "self" preset for at most end - first
  // sections. A gap in the numbering ends the reading: with Effect.0 and Effect.2 just the first
  // is used.
  for (size_t i = first; i < end || all; ++i) {
    const System::IniFile::SectionRef section = ini.getIndexedSection("Effect", static_cast<int32_t>(i - first));
    if (section.keys().empty()) break;
    sections.push_back({section, section.getValue("effect.name").toString()});
  }
  // A preset without effect sections changes nothing and leaves no undo step.
  if (sections.empty()) return;

  // Everything that can be refused is checked before the chain changes, so a rejected preset
  // (an "all" preset above all, which removes effects first) leaves the object as it was.
  const auto& chain = object.effects();
  if (first >= chain.size() || sections[0].name != chain[first]->name) {
    throw System::makeException(kLoadPlace, "different top effect");
  }
  // The chain length that will remain after the removal below. With five effects, an input at 0
  // and end 2, an "all" preset keeps 2, so its sections from index 2 on need a definition even
  // where the names match now.
  const size_t kept = all ? std::min(chain.size(), end) : chain.size();
  // A null entry means that the effect already in the chain is reused. Index 0 stays null because
  // its name was matched above.
  std::vector<const EffectDefine*> defines(sections.size(), nullptr);
  for (size_t j = 1; j < sections.size(); ++j) {
    const size_t i = first + j;
    if (i >= kept || sections[j].name != chain[i]->name) defines[j] = &service_.findEffect(sections[j].name);
  }
  for (size_t j = 0; j < sections.size(); ++j) {
    // An effect still to be created has no instance yet, so its definition's prototype checks the
    // section in its place.
    const EffectBase& reader = defines[j] ? *defines[j]->prototype() : *chain[first + j];
    checkIniSectionParameter(reader, sections[j].section);
  }

  // Must come before the removal, so that the undo step records the chain with its effects still
  // in it.
  object.pushChainUndo();
  if (all) {
    while (object.effects().size() > end) object.removeLastEffect();
  }
  for (size_t j = 0; j < sections.size(); ++j) {
    const size_t i = first + j;
    const auto& live = object.effects();
    std::shared_ptr<EffectBase> target;
    if (i < live.size() && sections[j].name == live[i]->name) {
      target = live[i];
      // Pushed before the values are overwritten, and only for an effect that was already in the
      // chain.
      object.pushEffectUndo(*target);
    } else {
      // The definition can be null here when the name matched during the check but an earlier pass
      // has since changed what stands at this position; it is then looked up now.
      target = object.setEffectByDefine(defines[j] ? *defines[j] : service_.findEffect(sections[j].name));
    }
    target->loadIniSectionParameter(sections[j].section);
    // Set after loading, so the items follow this object's section count and not that of the
    // object the preset was made from.
    const int32_t sectionCount = object.sectionCount();
    for (EffectItem* item : target->items) item->setSectionCount(sectionCount);
  }
  // For an input end - first is 2, so this runs only if the preset held both sections; for any
  // other effect one section is enough.
  if (!all && sections.size() == end - first) object.setDefaultOutputEffect();
}

void EffectPresetManager::saveEffectPresetFile(const std::wstring& path, EffectChain& object, const EffectBase& effect,
                                               bool all, const EffectPresetTargetList& targets) {
  const auto& chain = object.effects();
  const size_t first = positionOf(object, effect, "Effect::EffectPresetManager::saveEffectPresetFile");
  // Limited to the chain because an input standing last has no output after it: size 1 and selfEnd
  // 2 give 1.
  const size_t last = all ? chain.size() : std::min(chain.size(), selfEnd(effect, first));
  System::Log::info("System::IniFile::Save::Save", L"saveFile : %ls", path.c_str());
  System::File file;
  file.open(path, 1);
  file.write(all ? "[Preset]\r\ntarget=all\r\n" : "[Preset]\r\ntarget=self\r\n");
  for (size_t j = first; j < last; ++j) {
    // Targets are found by name, so two effects with the same name in the chain are written with
    // the same chosen labels.
    const EffectPresetTargetList::Target& target = targets.getTarget(chain[j]->name);
    // Numbers count from the starting effect, not from the chain's start: an effect at position 3
    // is written as Effect.0. Loading adds its own first position, so a preset fits wherever the
    // effect stands.
    file.write(System::formatNarrow("[Effect.%d]\r\n", static_cast<int>(j - first)));
    chain[j]->writeEffectSection(file, target.chosenLabels());
  }
  file.close();
}

}  // namespace Effect
