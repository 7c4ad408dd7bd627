#pragma once

// The texts of a menu's entries, for tests that read what a menu offers.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/Menu.h"

namespace TestSupport {

// Every entry's text in order; a separator's is empty.
inline std::vector<std::wstring> menuTexts(Platform::MenuHandle menu) {
  std::vector<std::wstring> texts;
  for (int32_t i = 0; i < Platform::getMenuItemCount(menu); ++i) {
    std::wstring text;
    Platform::getMenuItemTextByPosition(menu, i, text);
    texts.push_back(text);
  }
  return texts;
}

}  // namespace TestSupport
