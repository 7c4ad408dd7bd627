#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/IniFile.h"

namespace Component {

// The timeline's choice of layer heights: the style's default and the "LayerHeightMenu0" ..
// "LayerHeightMenu9" entries ("label,height") in file order, with the smallest and largest height
// they allow. Every height it gives is at least 1.
struct LayerHeightMenu {
  struct Entry {
    std::wstring label;
    int32_t height = 0;
  };

  // The entries of the "Layout" section: the list ends at the first missing key, at a value that is
  // not two parts, at a height that is no integer and at a height below 1 (the last with a warning).
  static LayerHeightMenu load(const System::IniFile::SectionRef& layout, int32_t defaultHeight);

  // The height steps entries further along the menu from the current height (an entry between two
  // counts as the next larger when stepping up); none with an empty menu.
  std::optional<int32_t> step(int32_t current, int32_t steps) const;
  int32_t clamp(int32_t height) const;

  int32_t defaultHeight = 1;
  int32_t smallest = 1;
  int32_t largest = 1;
  std::vector<Entry> entries;
};

}  // namespace Component
