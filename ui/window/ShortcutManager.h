#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/Singleton.h"
#include "platform/window/Menu.h"

namespace Window {

// Key codes: the virtual key in the low 12 bits, with these for the modifiers held. 0 is no key.
namespace KeyCode {
constexpr int32_t Ctrl = 0x4000;
constexpr int32_t Shift = 0x2000;
constexpr int32_t Alt = 0x1000;
constexpr int32_t KeyMask = 0x0FFF;
}  // namespace KeyCode

// One keyboard command. name is its identity in "keyboard.ini": for a menu item the built-in top
// label, ":" and the built-in item text, whatever the language; shownName is the same in the
// current language. The default code also identifies the command to controls that imitate it.
struct Shortcut {
  std::wstring name;
  int32_t code = 0;
  int32_t defaultCode = 0;
  std::function<void()> function;  // empty for a menu item
  Platform::MenuHandle menu = nullptr;
  int32_t menuItemId = 0;
  std::wstring shownName;
  // The key came from a stored binding (not from the default).
  bool storedBinding = false;

  // "Ctrl+", "Shift+", "Alt+" and the key's name; empty for 0 and (with a warning) for a key
  // without a name.
  static std::wstring getCodeName(int32_t code);
};

// Every keyboard command of the program with its key, the user's bindings of "keyboard.ini" in
// the data folder (only keys that differ from the defaults), and the dispatch of keys that no
// control took. Built at start-up before the mouse service, destroyed after it. UI thread only.
class ShortcutManager {
 public:
  ShortcutManager();
  ~ShortcutManager();
  ShortcutManager(const ShortcutManager&) = delete;
  ShortcutManager& operator=(const ShortcutManager&) = delete;

  static ShortcutManager* instance() { return System::Singleton<ShortcutManager>::instance(); }
  // Throws when the service does not exist.
  static ShortcutManager& get() { return System::Singleton<ShortcutManager>::get(); }

  // Reads the stored bindings anew. A damaged section is skipped with a warning; reading stops at
  // the first missing section number.
  void load();
  // Writes the bindings that differ from the defaults, and keeps the stored ones that matched no
  // command of this run. A failure is a warning and leaves the old file.
  void save();

  // Registers a command. A stored binding (under name, else under shownName) takes its key from a
  // holder that has it by default; a default key already held goes to nobody. With a menu the
  // item's key text is set.
  void registerShortcut(const std::wstring& name, const std::wstring& shownName, int32_t defaultCode,
                        std::function<void()> function, Platform::MenuHandle menu, int32_t itemId);
  // Runs the command of a key with the modifiers held (falling back to the same key without
  // Shift); false when none ran.
  bool dispatchKey(uint32_t virtualKey);
  // The default code of the command bound to the key with the modifiers held, 0 when none.
  int32_t findCommandId(uint32_t virtualKey) const;
  // Drops the characters the key being handled would still type.
  static void flushCharMessages();
  void removeShortcuts(const std::function<bool(const Shortcut&)>& predicate);

  std::vector<Shortcut>& shortcuts() { return shortcuts_; }
  // The name of a key (its low 12 bits), empty when it has none.
  static const std::wstring& keyName(int32_t virtualKey);
  // The path of "keyboard.ini" (tests may point it elsewhere before load).
  std::wstring filePath;

 private:
  struct StoredKey {
    std::wstring name;
    int32_t code = 0;
    bool matched = false;
  };

  void loadKeyNames();
  int32_t currentCode(uint32_t virtualKey) const;
  const Shortcut* findByCode(int32_t code) const;
  StoredKey* findStored(const std::wstring& name);

  std::vector<Shortcut> shortcuts_;
  // In file order; the first of a name wins.
  std::vector<StoredKey> stored_;
  std::unordered_map<std::wstring, size_t> storedIndex_;
};

}  // namespace Window
