/*
 * Keeps the list of keyboard commands, resolves each one's key from the stored bindings or its
 * default, and runs the command of a pressed key. Bindings are loaded first; each registration
 * then looks up its own and marks it matched, which tells a later save what to carry over
 * unchanged. A code combines a virtual key with modifier bits, and searches go through the
 * commands in registration order, so the first holder of a code wins. Menu items hold no function
 * here: they run through the menu bar's manager.
 */
#include "ui/window/ShortcutManager.h"

#include <exception>

#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "foundation/NumberText.h"
#include "foundation/SettingService.h"
#include "foundation/ShortcutFile.h"
#include "platform/window/Window.h"
#include "project/UndoService.h"
#include "ui/window/WindowMenuManager.h"
#include "ui/window/WindowMouseService.h"

namespace Window {

namespace {

using KeyNames = std::unordered_map<int32_t, std::wstring>;

KeyNames builtInKeyNames() {
  KeyNames names;
  for (wchar_t c = L'A'; c <= L'Z'; ++c) names[c] = std::wstring(1, c);
  for (wchar_t c = L'0'; c <= L'9'; ++c) names[c] = std::wstring(1, c);
  for (const auto& [key, name] : std::initializer_list<std::pair<int32_t, const wchar_t*>>{{8, L"BackSpace"},
                                                                                           {9, L"Tab"},
                                                                                           {13, L"Enter"},
                                                                                           {32, L"Space"},
                                                                                           {45, L"Insert"},
                                                                                           {46, L"Delete"},
                                                                                           {36, L"Home"},
                                                                                           {35, L"End"},
                                                                                           {33, L"PageUp"},
                                                                                           {34, L"PageDown"},
                                                                                           {38, L"↑"},
                                                                                           {40, L"↓"},
                                                                                           {37, L"←"},
                                                                                           {39, L"→"},
                                                                                           {111, L"/ (NumPad)"},
                                                                                           {106, L"* (NumPad)"},
                                                                                           {109, L"- (NumPad)"},
                                                                                           {107, L"+ (NumPad)"},
                                                                                           {110, L". (NumPad)"}}) {
    names[key] = name;
  }
  // The number pad's digits are 0x60 to 0x69 and the function keys 0x70 to 0x7B: for F12, 0x6F +
  // 12 = 0x7B.
  for (int32_t i = 0; i <= 9; ++i) names[0x60 + i] = std::to_wstring(i) + L" (NumPad)";
  for (int32_t i = 1; i <= 12; ++i) names[0x6F + i] = L"F" + std::to_wstring(i);
  return names;
}

// One table for the whole process, filled on first use. Names read from the settings change it in
// place and outlast the manager that loaded them.
KeyNames& keyNames() {
  static KeyNames names = builtInKeyNames();
  return names;
}

// Asks the mouse service's input source while there is one, and the platform directly before it is
// built or after it has gone.
bool isKeyDown(uint32_t virtualKey) {
  if (WindowMouseService* mouse = WindowMouseService::instance()) return mouse->system().isKeyDown(virtualKey);
  return Platform::getKeyState(virtualKey);
}

// All modifier bits with the full key mask, 0x7FFF: the upper limit handed to the reader of the
// shortcut file.
constexpr int32_t kLargestCode = KeyCode::Ctrl | KeyCode::Shift | KeyCode::Alt | KeyCode::KeyMask;

}  // namespace

// ---- Shortcut ----

const std::wstring& ShortcutManager::keyName(int32_t virtualKey) {
  static const std::wstring none;
  const KeyNames& names = keyNames();
  // The modifier bits are masked off, so callers may pass a whole code.
  auto it = names.find(virtualKey & KeyCode::KeyMask);
  return it == names.end() ? none : it->second;
}

std::wstring Shortcut::getCodeName(int32_t code) {
  if (code == 0) return {};
  const std::wstring& key = ShortcutManager::keyName(code);
  if (key.empty()) {
    System::Log::warn("Window::Shortcut::getCodeName", "invalid shortcut key code. %08x", static_cast<uint32_t>(code));
    return {};
  }
  // The order of modifiers is fixed, whatever the order they were pressed in: 0x6041 is 0x4000 +
  // 0x2000 + 0x41 and gives "Ctrl+Shift+A".
  std::wstring text;
  if (code & KeyCode::Ctrl) text += L"Ctrl+";
  if (code & KeyCode::Shift) text += L"Shift+";
  if (code & KeyCode::Alt) text += L"Alt+";
  return text + key;
}

// ---- ShortcutManager ----

ShortcutManager::ShortcutManager() : filePath(L"%AppData%/keyboard.ini") {
  // The names must be in place before commands are registered, because registration writes the key
  // text into the menu items at once.
  loadKeyNames();
  load();
}

ShortcutManager::~ShortcutManager() = default;

void ShortcutManager::loadKeyNames() {
  Setting::SettingService* settings = Setting::SettingService::instance();
  if (!settings) return;
  KeyNames& names = keyNames();
  for (const auto* entry : settings->keyCodeSection.section().keys().entries()) {
    const auto key = System::NumberText::parseInt32(entry->first.c_str());
    if (!key || entry->second.text.empty()) continue;
    // A name from the settings replaces the built-in one; entries without a numeric key or with no
    // text were skipped above.
    names[*key & KeyCode::KeyMask] = entry->second.toString();
  }
}

// Replaces the stored bindings only. Commands already registered keep their keys, since a binding
// is looked up at registration.
void ShortcutManager::load() {
  stored_.clear();
  storedIndex_.clear();
  for (System::ShortcutFile::Binding& binding : System::ShortcutFile::read(filePath, kLargestCode)) {
    // emplace ignores a name it already has, so the index keeps pointing at the first of two equal
    // names. It copies the name, which the next line then moves away.
    storedIndex_.emplace(binding.name, stored_.size());
    stored_.push_back({std::move(binding.name), binding.code});
  }
}

void ShortcutManager::save() {
  // Bindings of commands absent in this run (another language's names, a plug-in not loaded)
  // are written again after the current ones.
  std::vector<StoredKey> entries;
  for (const Shortcut& s : shortcuts_) {
    // A code of 0 counts as different from a default key, so a command whose key was removed stays
    // without one in the next run.
    if (s.code != s.defaultCode) entries.push_back({s.name, s.code, true});
  }
  for (const StoredKey& k : stored_) {
    // A matched entry is left out because its command was judged above: one set back to its
    // default key thus disappears from the file.
    if (!k.matched) entries.push_back(k);
  }
  std::vector<System::ShortcutFile::Binding> bindings;
  for (const StoredKey& k : entries) bindings.push_back({k.name, k.code});
  try {
    System::ShortcutFile::write(filePath, bindings);
  } catch (const std::exception& e) {
    System::Log::warn("Window::ShortcutManager::save", "%s", e.what());
    return;
  }
  // Replaced only after a successful write. The entries of current commands are already marked as
  // matched, so the next save does not write them a second time.
  stored_ = std::move(entries);
  storedIndex_.clear();
  for (size_t i = 0; i < stored_.size(); ++i) storedIndex_.emplace(stored_[i].name, i);
}

ShortcutManager::StoredKey* ShortcutManager::findStored(const std::wstring& name) {
  auto it = storedIndex_.find(name);
  return it == storedIndex_.end() ? nullptr : &stored_[it->second];
}

// Settles the key before the command joins the list, so the searches below see only earlier
// registrations. A stored binding beats the default, even when its code is 0 and leaves the
// command without a key.
void ShortcutManager::registerShortcut(const std::wstring& name, const std::wstring& shownName, int32_t defaultCode,
                                       std::function<void()> function, Platform::MenuHandle menu, int32_t itemId) {
  Shortcut shortcut{name, 0, defaultCode, std::move(function), menu, menu ? itemId : 0, shownName};
  StoredKey* stored = findStored(name);
  if (shownName != name) {
    // A binding stored under the name shown in this language is the same command's: the one under
    // the built-in name wins, and either way the shown name's entry is not written again.
    if (StoredKey* shown = findStored(shownName)) {
      shown->matched = true;
      if (!stored) stored = shown;
    }
  }
  if (stored) {
    stored->matched = true;
    shortcut.code = stored->code;
    shortcut.storedBinding = true;
    // A stored binding takes the key from a default holder only: two stored bindings of one key
    // both keep it, and the first registered runs, as it did when they were made.
    if (shortcut.code != 0) {
      for (Shortcut& holder : shortcuts_) {
        // Holders whose own key was stored are passed over. For the others both the code and the
        // text shown in the menu are cleared, so the menu does not promise a key that now runs
        // something else.
        if (holder.code != shortcut.code || holder.storedBinding) continue;
        holder.code = 0;
        if (holder.menu) WindowMenu::setItemText(holder.menu, holder.menuItemId, L"");
      }
    }
  } else {
    // With no stored binding the earlier holder keeps the key: if 0x4053 (Ctrl+S) is taken, a
    // second command with that default is registered with code 0.
    shortcut.code = defaultCode != 0 && findByCode(defaultCode) ? 0 : defaultCode;
  }
  // For code 0 the name is empty, which clears the key text of the item.
  if (menu) WindowMenu::setItemText(menu, itemId, Shortcut::getCodeName(shortcut.code));
  shortcuts_.push_back(std::move(shortcut));
}

int32_t ShortcutManager::currentCode(uint32_t virtualKey) const {
  int32_t code = static_cast<int32_t>(virtualKey);
  if (isKeyDown(Platform::VirtualKey::Control)) code |= KeyCode::Ctrl;
  if (isKeyDown(Platform::VirtualKey::Shift)) code |= KeyCode::Shift;
  if (isKeyDown(Platform::VirtualKey::Menu)) code |= KeyCode::Alt;
  return code;
}

// The first match in registration order decides which command runs when two hold the same code.
const Shortcut* ShortcutManager::findByCode(int32_t code) const {
  for (const Shortcut& s : shortcuts_) {
    if (s.code == code) return &s;
  }
  return nullptr;
}

bool ShortcutManager::dispatchKey(uint32_t virtualKey) {
  const int32_t code = currentCode(virtualKey);
  const Shortcut* shortcut = findByCode(code);
  // Shift+key runs the key's command when Shift+key has none; Ctrl never falls away, so a
  // removed Ctrl binding cannot run the plain key's command.
  if (!shortcut && (code & KeyCode::Shift)) shortcut = findByCode(code & ~KeyCode::Shift);
  if (!shortcut) return false;

  // A drag under way is broken off before the command is considered, and this happens even if the
  // open edit checked below then stops the command.
  if (WindowMouseService* mouse = WindowMouseService::instance(); mouse && mouse->pressTarget) {
    if (mouse->dragging) {
      // Cleared before the call, so the control already finds the drag over when it is told.
      mouse->dragging = false;
      mouse->pressTarget->onDragInterrupted();
    }
    mouse->requestedCursor = mouse->defaultCursor;
  }
  // Nothing runs while an edit is in progress.
  if (Undo::UndoService* undo = Undo::UndoService::instance(); undo && undo->isGroupOpen()) return false;

  // Menu commands go through the manager by item id. The key counts as handled even if no manager
  // exists.
  if (shortcut->menu) {
    if (WindowMenuManager* bar = WindowMenuManager::instance()) bar->runCommand(shortcut->menuItemId);
    return true;
  }
  // A copy: the command may register or remove shortcuts.
  const std::function<void()> function = shortcut->function;
  if (function) function();
  return true;
}

// Returns the default code rather than the pressed one, so a command is still recognised after the
// user has given it another key. Unlike dispatchKey it does not retry without Shift.
int32_t ShortcutManager::findCommandId(uint32_t virtualKey) const {
  const Shortcut* shortcut = findByCode(currentCode(virtualKey));
  return shortcut ? shortcut->defaultCode : 0;
}

void ShortcutManager::flushCharMessages() { Platform::discardPendingChars(); }

// The order of the remaining commands is kept, and with it which of two equal codes wins. Pointers
// and references into the list do not survive this.
void ShortcutManager::removeShortcuts(const std::function<bool(const Shortcut&)>& predicate) {
  std::erase_if(shortcuts_, predicate);
}

}  // namespace Window
