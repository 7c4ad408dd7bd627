#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace Effect {

// One colour of a palette; a named entry is also a preset colour.
struct PaletteEntry {
  std::array<float, 4> color{0, 0, 0, 1};  // red, green, blue, alpha in 0..1 (alpha 1 in palettes)
  std::wstring name;
};

// A palette of the colour window: 64 entries, kept in "%Default%/<name>.palette". The name may be
// "<group>.<name>".
class PaletteDefine {
 public:
  static constexpr size_t kEntryCount = 64;

  PaletteDefine(std::wstring name, std::vector<PaletteEntry> entries)
      : name(std::move(name)), entries(std::move(entries)) {}

  // Eight rows of eight from white, red, yellow, green, aqua, blue, magenta and black, each row
  // darkening in eighths; the first entry of a row carries the colour's name.
  void setDefaultColors();

  // Writes the palette's file; a failure is shown ("パレットの保存に失敗しました") and not passed on.
  static void save(const PaletteDefine& palette);
  static std::wstring getPalettePath(const std::wstring& name);
  // (name, group): "group.name" with exactly one dot between two non-empty parts, else the whole
  // key and no group.
  static std::pair<std::wstring, std::wstring> splitName(const std::wstring& key);
  // Whether a palette key can be created or given: its name (and group) are valid preset names.
  static bool isValidKey(const std::wstring& key);

  // "index=rrggbb[|name]" lines; lines that do not parse are skipped. Throws when the file cannot
  // be read.
  static std::vector<PaletteEntry> loadPaletteFile(const std::wstring& path);
  static void savePaletteFile(const std::wstring& path, const std::vector<PaletteEntry>& entries);

  std::wstring name;
  std::vector<PaletteEntry> entries;
};

using Palette = PaletteDefine;

}  // namespace Effect
