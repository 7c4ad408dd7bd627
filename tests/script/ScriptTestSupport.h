#pragma once

#include <memory>
#include <string>

#include "script/LuaEngine.h"

namespace ScriptTest {

// The engine of key ("lua" or "luaJIT") on lock.
inline std::unique_ptr<Plugin::LuaBase> makeEngine(const std::string& key, Plugin::LuaLock& lock) {
  if (key == "lua") return std::make_unique<Plugin::LuaScript>(lock);
  return std::make_unique<Plugin::LuaJitScript>(lock);
}

}  // namespace ScriptTest
