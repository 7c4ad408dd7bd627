// The effect-section operations of EffectBase: the "key=value" block of one effect in project,
// scene, alias, default-effect and preset files, the legacy object-file reader and value copies.
#include <algorithm>

#include "effect/EffectBase.h"
#include "effect/EffectSection.h"
#include "foundation/Exception.h"
#include "foundation/File.h"
#include "foundation/IniText.h"
#include "foundation/Log.h"
#include "foundation/SettingService.h"
#include "foundation/Text.h"

namespace Effect {

namespace {

using System::IniText::appendLine;

// labels: the preset's chosen items, or null for the whole block.
void writeBlock(const EffectBase& effect, System::File& file, const std::vector<std::wstring>* labels) {
  // The lines are gathered in one string and reach the file in a single write.
  std::string out;
  appendLine(out, "effect.name", System::toNarrow(effect.name));
  // Only set flags are written. readFlag() falls back to 0, so a line left out here reads back as
  // false.
  if (effect.disabled) appendLine(out, "effect.disable", "1");
  if (effect.hidden) appendLine(out, "display.hide", "1");
  if (effect.locked) appendLine(out, "display.lock", "1");
  for (const EffectItem* item : effect.items) {
    if (item->label.empty()) continue;
    if (labels && std::find(labels->begin(), labels->end(), item->label) == labels->end()) continue;
    const std::string key = System::toNarrow(item->label);
    if (!item->notStored) appendLine(out, key, item->toString());
    // Tested apart from notStored: an item whose value is not stored still keeps its hidden state
    // in a whole block. A preset block carries no hidden flags.
    if (!labels && item->hidden) appendLine(out, key + ".hide", "1");
  }
  file.write(out);
}

// Any number other than 0 counts as set.
bool readFlag(const System::IniFile::SectionRef& section, const char* key) {
  return section.findValue(key).toInt(0) != 0;
}

// The header flags of a block and each item's hidden flag (by item index); throws where a flag is
// no number.
struct SectionFlags {
  bool disabled = false;
  bool hidden = false;
  bool locked = false;
  std::vector<bool> itemHidden;
};

// Collects the flags without touching the effect, which lets checkIniSectionParameter() use it as
// a trial run and loadIniSectionParameter() use it before its first assignment.
SectionFlags readSectionFlags(const EffectBase& effect, const System::IniFile::SectionRef& section) {
  SectionFlags flags;
  flags.disabled = readFlag(section, "effect.disable");
  flags.hidden = readFlag(section, "display.hide");
  flags.locked = readFlag(section, "display.lock");
  // One slot per item, unlabelled ones included, so that the index of an item is also the index of
  // its flag.
  flags.itemHidden.resize(effect.items.size(), false);
  for (size_t i = 0; i < effect.items.size(); ++i) {
    const EffectItem* item = effect.items[i];
    if (item->label.empty()) continue;
    flags.itemHidden[i] = readFlag(section, (System::toNarrow(item->label) + ".hide").c_str());
  }
  return flags;
}

// Gives the first item with the label, or null. Items without a label are never matched, not even
// by an empty search text.
EffectItem* findItemByLabel(const EffectItemList& items, const std::wstring& label) {
  for (EffectItem* item : items) {
    if (!item->label.empty() && item->label == label) return item;
  }
  return nullptr;
}

}  // namespace

void EffectBase::writeEffectSection(System::File& file) const { writeBlock(*this, file, nullptr); }

// An empty list is not the same as no list: it writes the header lines and no items, while the
// overload above writes every stored item.
void EffectBase::writeEffectSection(System::File& file, const std::vector<std::wstring>& labels) const {
  writeBlock(*this, file, &labels);
}

void EffectBase::loadIniSectionParameter(const System::IniFile::SectionRef& section) {
  // The flags are read before anything is set: one that is no number refuses the block whole.
  const SectionFlags flags = readSectionFlags(*this, section);
  disabled = flags.disabled;
  hidden = flags.hidden;
  locked = flags.locked;
  std::string key;
  for (size_t i = 0; i < items.size(); ++i) {
    EffectItem* item = items[i];
    if (item->label.empty()) continue;
    if (!item->notStored) {
      key = System::toNarrow(item->label);
      // A missing key leaves the item's present value alone, whereas a missing flag resets to
      // false. Loading a partial block, such as a preset, therefore changes only the values it
      // names, but all of the flags.
      if (const System::IniFile::VALUE* value = section.keys().find(key)) {
        try {
          // A value the item refuses is logged and the loop goes on, so one bad value does not
          // cost the other items theirs. This differs from a bad flag, which stops the load before
          // any change.
          item->fromString(value->text);
        } catch (const std::exception& e) {
          System::Log::warn("Effect::EffectBase::loadIniSectionParameter", "ini file effect parameter invalid.(%s)",
                            e.what());
        }
      }
    }
    item->hidden = flags.itemHidden[i];
  }
}

// The flags themselves are dropped; only the exception matters. Sharing readSectionFlags() with
// the loader keeps both to the same rule.
void checkIniSectionParameter(const EffectBase& effect, const System::IniFile::SectionRef& section) {
  readSectionFlags(effect, section);
}

// Driven by the entries of the block rather than by the items, because an old key may have to be
// translated before its item is known. Items that no entry leads to keep their values, and the
// hidden and locked flags are not touched.
void EffectBase::loadCuoSectionParameter(const System::IniFile::SectionRef& section) {
  disabled = readFlag(section, "_disable");
  // Old parameter names of this effect: old name = the label of the item that replaced it.
  const System::IniFile::KeyTable* oldNames = nullptr;
  if (const Setting::SettingService* settings = Setting::SettingService::instance()) {
    // For an effect named Blur this is the section "OldScript.Blur". Without settings or without
    // the section, only current labels match.
    oldNames = settings->effectConf.sections().find("OldScript." + System::toNarrow(name));
  }
  for (const auto* entry : section.keys().entries()) {
    if (entry->first == "_name") continue;
    const std::wstring key = System::toWide(entry->first);
    EffectItem* item = findItemByLabel(items, key);
    // A current label wins over an old name. If no item is labelled "a" and the table holds a=b,
    // the entry a=5 goes to the item labelled "b".
    if (!item && oldNames) {
      if (const System::IniFile::VALUE* label = oldNames->find(entry->first)) {
        item = findItemByLabel(items, System::toWide(label->text));
      }
    }
    // An entry that leads to no item is skipped without a message.
    if (!item) continue;
    try {
      // The item receives the key as the block spells it, not its own label, so it can tell which
      // old parameter the text belongs to.
      item->fromLegacyParameter(entry->second.text, key, name, false);
    } catch (const std::exception&) {
      System::Log::warn("Effect::EffectBase::loadCuoSectionParameter", L"ini file effect parameter invalid. [%ls](%ls)",
                        name, key.c_str());
    }
  }
}

void EffectBase::setItemData(const EffectBase& other) {
  constexpr const char* place = "Effect::EffectBase::setItemData";
  // Both checks come before the first copy, so a refused call leaves this effect unchanged. Items
  // are then paired by index alone, which relies on two instances of one effect listing their
  // items in the same order.
  if (other.name != name) throw System::makeException(place, "different effect.");
  if (other.items.size() != items.size()) throw System::makeException(place, "different number of items.");
  for (size_t i = 0; i < items.size(); ++i) {
    items[i]->copyValue(*other.items[i]);
    items[i]->hidden = other.items[i]->hidden;
  }
}

}  // namespace Effect
