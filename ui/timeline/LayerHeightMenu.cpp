/*
 * Reads the layer heights from the settings and answers which height comes next and which are
 * allowed. load() seeds the default and both limits with one value, then widens the limits with
 * each accepted entry; step() looks at the entries alone, clamp() at the limits alone.
 */
#include "ui/timeline/LayerHeightMenu.h"

#include <algorithm>
#include <string>

#include "foundation/Exception.h"
#include "foundation/Log.h"

namespace Component {

LayerHeightMenu LayerHeightMenu::load(const System::IniFile::SectionRef& layout, int32_t defaultHeight) {
  LayerHeightMenu menu;
  menu.defaultHeight = menu.smallest = menu.largest = defaultHeight;
  for (int32_t n = 0; n < 10; ++n) {
    const std::string key = "LayerHeightMenu" + std::to_string(n);
    const System::IniFile::VALUE& value = layout.findValue(key.c_str());
    if (value.text.empty()) break;
    const std::vector<System::IniFile::VALUE> parts = value.split(",");
    if (parts.size() != 2) break;
    int32_t height = 0;
    try {
      height = parts[1].toInt();
    } catch (const System::Error&) {
      break;
    }
    // A row of no height would divide the layer arithmetic by zero.
    if (height < 1) {
      System::Log::warn("Component::EditComponent::loadLayerHeightMenu", "%s=%s: height below 1, list ends",
                        key.c_str(), value.text.c_str());
      break;
    }
    menu.entries.push_back({parts[0].toString(), height});
    menu.smallest = std::min(menu.smallest, height);
    menu.largest = std::max(menu.largest, height);
  }
  return menu;
}

std::optional<int32_t> LayerHeightMenu::step(int32_t current, int32_t steps) const {
  if (entries.empty()) return std::nullopt;
  const auto count = static_cast<int32_t>(entries.size());
  // One past the end if no entry reaches the current height: with 20, 30, 40 and current 50, a
  // step of -1 gives 40.
  int32_t position = count;
  for (int32_t i = 0; i < count; ++i) {
    if (entries[i].height == current) {
      position = i;
      break;
    }
    if (entries[i].height > current) {
      position = i;
      // Landing on the larger neighbour already uses one step: from 25, +1 gives 30 and -1 gives
      // 20.
      if (steps > 0) --steps;
      break;
    }
  }
  return entries[std::clamp(position + steps, 0, count - 1)].height;
}

// The outer max holds even if the default was below 1.
int32_t LayerHeightMenu::clamp(int32_t height) const { return std::max(std::clamp(height, smallest, largest), 1); }

}  // namespace Component
