/*
 * Keeps the palettes in memory in step with their files and derives the preset colours from their
 * named entries. Creating, replacing and renaming work on the files and then read everything back
 * through loadPalettes, so the map follows what the disk holds even when a write failed. Changing
 * a colour or a preset name edits the Palette object in place, saves it and rebuilds just the
 * preset colours. These changes run inside an edit scope that is held until the method returns.
 */
#include "effect/PaletteManager.h"

#include <algorithm>

#include "effect/EffectEditHost.h"
#include "effect/MessageHost.h"
#include "effect/PresetName.h"
#include "foundation/Exception.h"
#include "foundation/File.h"
#include "foundation/FileName.h"
#include "foundation/Log.h"
#include "foundation/Text.h"

namespace Effect {

namespace {

constexpr const wchar_t* kNameTakenMessage = L"同名のパレットが存在しています";

// What the colour window's update scope refreshes after a palette change.
constexpr EffectEditHost::Refresh kPaletteRefresh{true, true};

// These characters structure the palette file's lines, so a name holding one would be split when
// read back. Dots and slashes pass, because this name goes into a line of the file and not into
// its path.
bool isStorablePresetName(const std::wstring& name) { return name.find_first_of(L"|=\r\n") == std::wstring::npos; }

}  // namespace

// The base class is initialised before name_, so it reads the name before the move empties it.
PresetColorDefine::PresetColorDefine(std::wstring name, const std::array<float, 4>& color, int32_t index)
    : MenuDefineBase("Color", name, index, L"", true), color(color), name_(std::move(name)) {}

// Builds new Palette objects each time: a shared_ptr taken earlier keeps its old object alive, but
// that object is no longer the one in palettes_.
void PaletteManager::loadPalettes() {
  palettes_.clear();
  std::wstring pattern = L"%Default%/*.palette";
  System::FileName::expandVariable(pattern);
  const std::vector<System::File::FileInfo> files = System::File::enumFiles(pattern);
  for (const System::File::FileInfo& file : files) registerPalette(file.path);
  // Tests the files found, not the palettes registered; with one unreadable file palettes_ stays
  // empty and no default is written.
  if (files.empty()) {
    auto palette = std::make_shared<Palette>(L"default", std::vector<PaletteEntry>{});
    palette->setDefaultColors();
    palettes_.emplace(palette->name, palette);
    PaletteDefine::save(*palette);
  }
  reloadPresetColor();
}

// Errors are shown and end here, so one bad file does not keep loadPalettes from registering the
// rest.
void PaletteManager::registerPalette(const std::wstring& path) {
  std::wstring expanded = path;
  System::FileName::expandVariable(expanded);
  try {
    const std::wstring stem = System::FileName::getNameWithoutExtension(expanded);
    auto palette = std::make_shared<Palette>(stem, PaletteDefine::loadPaletteFile(expanded));
    if (!palettes_.try_emplace(stem, std::move(palette)).second) {
      showError(L"Failed to register palette. [%ls]\n\n%ls", stem.c_str(),
                L"Duplicate params with the same key exist.");
      return;
    }
    System::Log::info("Effect::PaletteManager::registerPalette", L"register palette [%ls]", stem.c_str());
  } catch (const std::exception& e) {
    showError(L"Failed to register palette. [%ls]\n\n%ls", expanded.c_str(), System::toWide(e.what()).c_str());
  }
}

// Clearing the map destroys the defines, so pointers from getPresetColorList and findPresetColor
// end their life here.
void PaletteManager::reloadPresetColor() {
  presetColors_.clear();
  // Palettes in name order, so that the default menu order does not depend on the hash table.
  for (const PaletteListEntry& listed : getPaletteList()) {
    for (const PaletteEntry& entry : listed.palette->entries) {
      if (entry.name.empty()) continue;
      // The first entry with a name wins, yet a duplicate still uses up an index: entries A, B, A
      // take 0, 1, 2 and leave A at 0 and B at 1. The counter is not reset, so a later reload
      // continues from 3.
      presetColors_.try_emplace(entry.name, entry.name, entry.color, nextPresetIndex_++);
      System::Log::info("Effect::PaletteManager::reloadPresetColor", L"register preset color [%ls]",
                        entry.name.c_str());
    }
  }
}

std::vector<PaletteManager::PaletteListEntry> PaletteManager::getPaletteList() const {
  std::vector<PaletteListEntry> list;
  list.reserve(palettes_.size());
  for (const auto& [key, palette] : palettes_) {
    auto [name, group] = PaletteDefine::splitName(key);
    list.push_back({std::move(name), std::move(group), palette});
  }
  std::sort(list.begin(), list.end(),
            [](const PaletteListEntry& a, const PaletteListEntry& b) { return a.palette->name < b.palette->name; });
  return list;
}

// Groups come in the order of the sorted list, each once: "a.one", "a.two" and "b" give just "a".
std::vector<std::wstring> PaletteManager::getPaletteGroups() const {
  std::vector<std::wstring> groups;
  for (const PaletteListEntry& entry : getPaletteList()) {
    if (!entry.group.empty() && std::find(groups.begin(), groups.end(), entry.group) == groups.end()) {
      groups.push_back(entry.group);
    }
  }
  return groups;
}

std::shared_ptr<Palette> PaletteManager::findPalette(std::wstring_view name) const {
  const auto found = palettes_.find(name);
  return found == palettes_.end() ? nullptr : found->second;
}

std::vector<PresetColorDefine*> PaletteManager::getPresetColorList() { return Menu::sortedDefines(presetColors_); }

std::vector<std::wstring> PaletteManager::getPresetColorLabels() { return Menu::collectLabels(getPresetColorList()); }

// The pointer leads into presetColors_; copy the colour if it must outlast the next reload.
const std::array<float, 4>* PaletteManager::findPresetColor(std::wstring_view name) const {
  const auto found = presetColors_.find(name);
  return found == presetColors_.end() ? nullptr : &found->second.color;
}

bool PaletteManager::acceptNewName(const std::wstring& name, bool mayReplace) const {
  if (!PaletteDefine::isValidKey(name)) {
    showError(L"%ls", kInvalidNameMessage);
    return false;
  }
  if (mayReplace) return true;
  // The file is checked as well as the map, because a palette file that could not be read is on
  // disk but not registered.
  if (palettes_.find(name) != palettes_.end() || System::File::exists(PaletteDefine::getPalettePath(name))) {
    showError(L"%ls", kNameTakenMessage);
    return false;
  }
  return true;
}

void PaletteManager::writeCopy(const std::wstring& name, const Palette& source) {
  Palette palette(name, source.entries);
  // Names are cleared in the copy alone; keeping them would give two palettes the same preset
  // names.
  for (PaletteEntry& entry : palette.entries) entry.name.clear();
  // The file is written beside the old one and takes its place whole.
  PaletteDefine::save(palette);
  loadPalettes();
}

void PaletteManager::createPalette(const std::wstring& name, const Palette& source) {
  const auto scope = EffectEditHost::openScope(kPaletteRefresh);
  if (acceptNewName(name)) writeCopy(name, source);
}

void PaletteManager::replacePalette(const std::wstring& name, const Palette& source) {
  const auto scope = EffectEditHost::openScope(kPaletteRefresh);
  if (acceptNewName(name, true)) writeCopy(name, source);
}

void PaletteManager::renamePalette(const std::wstring& oldName, const std::wstring& newName) {
  moveFile(oldName, newName, false);
}

void PaletteManager::renamePaletteReplacing(const std::wstring& oldName, const std::wstring& newName) {
  moveFile(oldName, newName, true);
}

void PaletteManager::moveFile(const std::wstring& oldName, const std::wstring& newName, bool replace) {
  const auto scope = EffectEditHost::openScope(kPaletteRefresh);
  // Renaming to the same name moves nothing and skips the name check, but the palettes are still
  // reloaded.
  if (oldName != newName && acceptNewName(newName, replace)) {
    const std::wstring from = PaletteDefine::getPalettePath(oldName), to = PaletteDefine::getPalettePath(newName);
    const int error = replace ? System::File::moveReplacing(from, to) : System::File::move(from, to);
    // Can still happen after acceptNewName found the name free, if the file appeared between that
    // check and the move.
    if (error == EEXIST) {
      showError(L"%ls", kNameTakenMessage);
    } else if (error != 0) {
      showException(System::makeFailedCallException("MoveFileEx", "Effect::PaletteManager::renamePalette",
                                                    System::hresultFromWin32(error)));
    }
  }
  loadPalettes();
}

// An index past the end is ignored. The palette is not reloaded from disk, so the caller's
// reference stays good; the preset colours hold copies and must be rebuilt.
void PaletteManager::setPaletteColor(Palette& palette, size_t index, const std::array<float, 4>& color) {
  if (index >= palette.entries.size()) return;
  const auto scope = EffectEditHost::openScope(kPaletteRefresh);
  palette.entries[index].color = color;
  PaletteDefine::save(palette);
  reloadPresetColor();
}

void PaletteManager::setPresetName(Palette& palette, size_t index, const std::optional<std::wstring>& name) {
  if (index >= palette.entries.size()) return;
  if (name && !isStorablePresetName(*name)) {
    showError(L"%ls", kInvalidNameMessage);
    return;
  }
  const auto scope = EffectEditHost::openScope(kPaletteRefresh);
  if (name) {
    // A preset name belongs to one entry: take it from every other entry first.
    for (const auto& [key, other] : palettes_) {
      bool changed = false;
      for (PaletteEntry& entry : other->entries) {
        if (entry.name == *name) {
          entry.name.clear();
          changed = true;
        }
      }
      // The palette being edited may lose a name in this loop too, but it is saved once at the
      // end, with its new name in place.
      if (changed && other.get() != &palette) PaletteDefine::save(*other);
    }
    // Must follow the loop, which would otherwise clear the name just given.
    palette.entries[index].name = *name;
  } else {
    palette.entries[index].name.clear();
  }
  PaletteDefine::save(palette);
  reloadPresetColor();
}

}  // namespace Effect
