#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "effect/MenuDefineBase.h"
#include "effect/PaletteDefine.h"

namespace Effect {

// A named palette entry as colour parameters offer it in their menu of preset colours.
class PresetColorDefine : public Menu::MenuDefineBase {
 public:
  PresetColorDefine(std::wstring name, const std::array<float, 4>& color, int32_t index);

  const std::wstring& getName() const override { return name_; }

  std::array<float, 4> color;

 private:
  std::wstring name_;
};

// The colour window's palettes (one file each in "%Default%") and the preset colours taken from
// their named entries. Every change writes the palette files at once. UI thread only.
class PaletteManager {
 public:
  struct PaletteListEntry {
    std::wstring name;
    std::wstring group;
    std::shared_ptr<Palette> palette;
  };

  // Registers every palette file; writes the default palette only when there is no palette file
  // at all (a file that cannot be read is reported and left alone). Then rebuilds the preset colours.
  void loadPalettes();
  void registerPalette(const std::wstring& path);
  void reloadPresetColor();

  // Sorted by full name.
  std::vector<PaletteListEntry> getPaletteList() const;
  std::vector<std::wstring> getPaletteGroups() const;
  std::shared_ptr<Palette> findPalette(std::wstring_view name) const;
  // Sorted by menu order.
  std::vector<PresetColorDefine*> getPresetColorList();
  std::vector<std::wstring> getPresetColorLabels();
  // The colour of the preset colour with exactly that name, or null.
  const std::array<float, 4>* findPresetColor(std::wstring_view name) const;

  // A new palette with the source's colours and no names. A name that is taken or not valid is
  // refused with a message.
  void createPalette(const std::wstring& name, const Palette& source);
  // The same for a name the user agreed to take over: a palette of that name is replaced, its file
  // written over in one step.
  void replacePalette(const std::wstring& name, const Palette& source);
  // Gives a palette file a new name; never replaces another palette's file.
  void renamePalette(const std::wstring& oldName, const std::wstring& newName);
  // The same, replacing the file of a palette under the new name in one step (the user agreed).
  void renamePaletteReplacing(const std::wstring& oldName, const std::wstring& newName);
  void setPaletteColor(Palette& palette, size_t index, const std::array<float, 4>& color);
  // Gives the entry the preset name, taking it from any other entry that had it; none clears the
  // entry's name. A name that the palette file could not keep ("|", "=", line breaks) is refused.
  void setPresetName(Palette& palette, size_t index, const std::optional<std::wstring>& name);

 private:
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::wstring_view s) const { return std::hash<std::wstring_view>{}(s); }
  };
  // True when the name is valid (and, unless it may replace, free); otherwise the refusal has been shown.
  bool acceptNewName(const std::wstring& name, bool mayReplace = false) const;
  void writeCopy(const std::wstring& name, const Palette& source);
  void moveFile(const std::wstring& oldName, const std::wstring& newName, bool replace);

  std::unordered_map<std::wstring, std::shared_ptr<Palette>, NameHash, std::equal_to<>> palettes_;
  std::unordered_map<std::wstring, PresetColorDefine, NameHash, std::equal_to<>> presetColors_;
  int32_t nextPresetIndex_ = 0;
};

}  // namespace Effect
