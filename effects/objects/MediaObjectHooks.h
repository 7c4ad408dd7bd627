#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Effect {

// One entry of a pop-up menu a media object offers: a command (choose), or a sub-menu (children).
struct MediaMenuEntry {
  std::wstring text;
  bool checked = false;
  bool disabled = false;  // shown greyed
  std::function<void()> choose;
  std::vector<MediaMenuEntry> children;
};

// The window side of the media objects: pop-up menus at the pointer (their hints go through
// Effect::showToolTip). The application fills the slot with the window layer's popup menu while
// the effect registry exists; an empty slot shows nothing. UI thread.
struct MediaObjectHooks {
  static MediaObjectHooks& instance();

  // Opens the menu at the pointer; a chosen entry's action runs before it returns. The texts are
  // shown through the "Menu" table while a language file is active, as every pop-up menu's are.
  std::function<void(const std::vector<MediaMenuEntry>& menu)> showPopupMenu;
};

}  // namespace Effect
