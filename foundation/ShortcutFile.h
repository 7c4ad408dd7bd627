#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace System::ShortcutFile {

// One stored key binding of "keyboard.ini": the command's name and its key code.
struct Binding {
  std::wstring name;
  int32_t code = 0;

  bool operator==(const Binding&) const = default;
};

// The bindings of the sections "shortcut.0", "shortcut.1", ... in file order, up to the first
// missing number. A section without "name" or "code", or whose code is not a whole number from 0
// to largestCode, is skipped with a warning; of two bindings of one name the first is kept. A
// missing file holds none.
std::vector<Binding> read(const std::wstring& path, int32_t largestCode);
// Writes the bindings in their order; throws when the file cannot be written, which leaves the
// previous file as it was.
void write(const std::wstring& path, const std::vector<Binding>& bindings);

}  // namespace System::ShortcutFile
