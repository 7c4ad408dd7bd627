#include "foundation/GlobalTables.h"

namespace Global {

// Compiled once before the entry point; std::regex matching on a const object is safe from any thread.
const std::wregex ScriptBlockPattern(L"<\\?([^\\x00]*?)\\?>");
const std::wregex InputCharacterPattern(L"[0-9a-zA-Z,_-]");

std::wstring PluginDataFolder;

}  // namespace Global
