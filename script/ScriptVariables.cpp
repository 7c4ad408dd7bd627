/*
 * Carries variables into a script run: values are copied out of Lua into plain C++ trees and
 * pushed back into a state later. Entries keep the order in which they were added, as literal
 * values or as expression text. evaluate() turns the expressions into values inside a throwaway
 * environment, and must come before run(), which refuses pending ones. run() then sets the globals
 * and obj fields in the real state and passes the locals as arguments of the chunk.
 */
#include "script/ScriptVariables.h"

#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "script/LuaModule.h"

namespace Plugin {

// Accepts ASCII identifiers only. chunkHeader pastes such names into source text, so a keyword or
// a stray character would break the chunk or change its meaning. Keywords compare by case: "End"
// passes, "end" does not.
bool isLuaName(const std::string& name) {
  static const char* const kKeywords[] = {"and", "break",    "do",     "else", "elseif", "end",   "false",
                                          "for", "function", "if",     "in",   "local",  "nil",   "not",
                                          "or",  "repeat",   "return", "then", "true",   "until", "while"};
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (char c : name) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    if (!letter && !(c >= '0' && c <= '9')) return false;
  }
  for (const char* keyword : kKeywords) {
    if (name == keyword) return false;
  }
  return true;
}

namespace {

void checkStack(LuaModule& lua, Lua::State* state, int room) {
  if (!lua.lua_checkstack(state, room)) throw System::makeException("Plugin::pushLuaValue", "stack overflow");
}

// Shared by one whole recursive copy, so the limit bounds the total over all nested tables, not
// each table.
struct CopyBudget {
  int32_t values = 0;
  bool dropped = false;
};

// The index must be absolute, because walking a table pushes keys and values and would shift a
// relative one.
LuaValue copyValue(LuaModule& lua, Lua::State* state, int index, CopyBudget& budget, int32_t depth) {
  if (++budget.values > ScriptVariables::kValueLimit) {
    throw System::makeException("Plugin::copyLuaValue", "too many values in a script variable");
  }
  LuaValue value;
  switch (lua.lua_type(state, index)) {
    case Lua::TypeNil:
    case Lua::TypeNone: return value;
    case Lua::TypeBoolean: return LuaValue::fromBoolean(lua.lua_toboolean(state, index) != 0);
    case Lua::TypeNumber: return LuaValue::fromNumber(lua.lua_tonumber(state, index));
    case Lua::TypeString: {
      size_t length = 0;
      // Reached only for real strings. On a number lua_tolstring converts the slot in place, which
      // would confuse lua_next if that slot held a key.
      const char* text = lua.lua_tolstring(state, index, &length);
      return LuaValue::fromString(std::string(text, length));
    }
    case Lua::TypeTable: {
      // This also stops a table that contains itself, which would otherwise recurse until the
      // value limit.
      if (depth >= ScriptVariables::kDepthLimit) {
        throw System::makeException("Plugin::copyLuaValue", "script variable nested too deep");
      }
      checkStack(lua, state, 3);
      value.kind = LuaValue::Kind::Table;
      lua.lua_pushnil(state);
      while (lua.lua_next(state, index)) {
        const int top = lua.lua_gettop(state);
        LuaValue key = copyValue(lua, state, top - 1, budget, depth + 1);
        // Copying the key charged it like a value, so one is given back: {10, 20} costs 3, the
        // table and its two elements. Elements inside a key that is itself a table stay charged.
        --budget.values;  // the limit counts values, not their keys
        LuaValue element = copyValue(lua, state, top, budget, depth + 1);
        // A function or userdata comes back as Nil, and its pair is left out: nil cannot be a Lua
        // key, and a nil element means the same as an absent one.
        if (key.kind != LuaValue::Kind::Nil && element.kind != LuaValue::Kind::Nil) {
          value.table.emplace_back(std::move(key), std::move(element));
        }
        lua.lua_settop(state, -2);
      }
      return value;
    }
    default: budget.dropped = true; return value;
  }
}

// The global `obj` table on the stack top: the state's own, set again when a script put something
// else under the name. A state without one gets a new table.
void pushObjTable(LuaModule& lua, Lua::State* state) {
  lua.lua_getfield(state, Lua::GlobalsIndex, "obj");
  lua.lua_getfield(state, Lua::RegistryIndex, LuaBase::kObjKey);
  const bool own = lua.lua_type(state, -1) == Lua::TypeTable;
  // Compares table identity, so a script's replacement is noticed even if its contents are equal.
  if (own && lua.lua_topointer(state, -1) == lua.lua_topointer(state, -2)) {
    lua.lua_settop(state, -2);
    return;
  }
  // The state has no table of its own but the global is one, so that global is kept.
  if (!own && lua.lua_type(state, -2) == Lua::TypeTable) {
    lua.lua_settop(state, -2);
    return;
  }
  lua.lua_settop(state, -3);
  if (own) {
    lua.lua_getfield(state, Lua::RegistryIndex, LuaBase::kObjKey);
  } else {
    lua.lua_createtable(state, 0, 0);
  }
  // lua_setfield consumes the duplicate; the original stays on top for the caller.
  lua.lua_pushvalue(state, -1);
  lua.lua_setfield(state, Lua::GlobalsIndex, "obj");
}

// An environment for one evaluation, pushed with its `obj` above it: a new table whose missing names are read from
// the globals, with its own `obj` whose missing fields are read from the state's. What the
// evaluation's variables are set into, so none of them outlives it. Only new tables are written, so
// no metamethod runs.
void pushEvaluationEnvironment(LuaModule& lua, Lua::State* state) {
  lua.lua_createtable(state, 0, 0);
  lua.lua_createtable(state, 0, 1);
  lua.lua_pushvalue(state, Lua::GlobalsIndex);
  lua.lua_setfield(state, -2, "__index");
  lua.lua_setmetatable(state, -2);
  lua.lua_createtable(state, 0, 0);
  lua.lua_createtable(state, 0, 1);
  // Without a registry table this pushes nil, which leaves __index unset, and missing fields then
  // read as nil.
  lua.lua_getfield(state, Lua::RegistryIndex, LuaBase::kObjKey);
  lua.lua_setfield(state, -2, "__index");
  lua.lua_setmetatable(state, -2);
  lua.lua_pushstring(state, "obj");
  lua.lua_pushvalue(state, -2);
  // The stack is now environment, obj, "obj", obj, so -4 is the environment.
  lua.lua_rawset(state, -4);
}

}  // namespace

LuaValue::LuaValue() = default;

LuaValue LuaValue::fromBoolean(bool value) {
  LuaValue out;
  out.kind = Kind::Boolean;
  out.boolean = value;
  return out;
}

LuaValue LuaValue::fromNumber(double value) {
  LuaValue out;
  out.kind = Kind::Number;
  out.number = value;
  return out;
}

LuaValue LuaValue::fromString(std::string value) {
  LuaValue out;
  out.kind = Kind::String;
  out.text = std::move(value);
  return out;
}

void pushLuaValue(LuaModule& lua, Lua::State* state, const LuaValue& value) {
  // Covers a table with one key and one element on top; each nested call asks again for its own
  // level.
  checkStack(lua, state, 3);
  switch (value.kind) {
    case LuaValue::Kind::Nil: lua.lua_pushnil(state); return;
    case LuaValue::Kind::Boolean: lua.lua_pushboolean(state, value.boolean ? 1 : 0); return;
    case LuaValue::Kind::Number: lua.lua_pushnumber(state, value.number); return;
    case LuaValue::Kind::String: lua.lua_pushlstring(state, value.text.data(), value.text.size()); return;
    case LuaValue::Kind::Table:
      lua.lua_createtable(state, 0, 0);
      for (const auto& [key, element] : value.table) {
        pushLuaValue(lua, state, key);
        pushLuaValue(lua, state, element);
        lua.lua_settable(state, -3);
      }
      return;
  }
}

LuaValue copyLuaValue(LuaModule& lua, Lua::State* state, int index, bool& dropped) {
  // Makes the index absolute: with four values on the stack, -1 becomes 4.
  if (index < 0) index = lua.lua_gettop(state) + index + 1;
  CopyBudget budget;
  LuaValue value = copyValue(lua, state, index, budget, 0);
  dropped = budget.dropped;
  return value;
}

void ScriptVariables::add(Target target, std::string name, LuaValue value) {
  entries_.push_back({target, std::move(name), std::move(value), {}, false, true});
}

void ScriptVariables::addExpression(Target target, std::string name, std::string text, bool tableConstructor) {
  // Stays marked as not evaluated, with an empty value, until evaluate() has run its text.
  entries_.push_back({target, std::move(name), {}, std::move(text), tableConstructor, false});
}

void ScriptVariables::addObjectNumber(std::string name, double value) {
  objectNumbers_.emplace_back(std::move(name), value);
}

int ScriptVariables::localCount() const {
  int count = 0;
  for (const Entry& entry : entries_) count += entry.target == Target::Local;
  return count;
}

bool ScriptVariables::hasExpressions() const {
  for (const Entry& entry : entries_) {
    if (!entry.evaluated) return true;
  }
  return false;
}

// Sets entries [from, to) into the state (locals too, as globals, when asked) and, when asked, the
// object's numbers. Runs inside a protected call: `obj` or the globals may carry metamethods.
struct ScriptVariables::FieldRange {
  const ScriptVariables* variables;
  size_t from, to;
  bool objectNumbers;
  bool localsAsGlobals;
  int environment = 0;  // the stack index of an evaluation's environment (its `obj` above); 0: the globals

  static void set(Lua::State* state, LuaModule& lua, void* context) {
    const auto& range = *static_cast<const FieldRange*>(context);
    const int globals = range.environment ? range.environment : Lua::GlobalsIndex;
    if (range.environment) {
      // Pushes a copy of the environment's obj, so that both branches leave one table on top for
      // the settop at the end to remove.
      lua.lua_pushvalue(state, range.environment + 1);
    } else {
      pushObjTable(lua, state);
    }
    const int objIndex = lua.lua_gettop(state);
    // The numbers go in before the entries, so an obj field of the same name set by the script's
    // variables wins.
    if (range.objectNumbers) {
      for (const auto& [name, number] : range.variables->objectNumbers_) {
        lua.lua_pushnumber(state, number);
        lua.lua_setfield(state, objIndex, name.c_str());
      }
    }
    for (size_t i = range.from; i < range.to; ++i) {
      const Entry& entry = range.variables->entries_[i];
      // In a real run locals travel as chunk arguments. During evaluation there are none, so they
      // are set as globals of the environment for later expressions to see.
      if (entry.target == Target::Local && !range.localsAsGlobals) continue;
      pushLuaValue(lua, state, entry.value);
      lua.lua_setfield(state, entry.target == Target::ObjField ? objIndex : globals, entry.name.c_str());
    }
    lua.lua_settop(state, objIndex - 1);
  }
};

void ScriptVariables::evaluate(LuaBase::Lease& lease, const std::wstring& scriptName) {
  LuaBase& lua = lease.engine();
  Lua::State* state = lease.state();
  // Clears the stack so that the environment lands at index 1 and its obj at 2, the places the
  // rest relies on.
  lua.lua_settop(state, 0);
  pushEvaluationEnvironment(lua, state);
  constexpr int kEnvironment = 1;
  size_t set = 0;
  bool objectNumbersSet = false;
  for (size_t i = 0; i < entries_.size(); ++i) {
    Entry& entry = entries_[i];
    if (entry.evaluated) continue;
    // The expression sees the object and every variable before it.
    FieldRange range{this, set, i, !objectNumbersSet, true, kEnvironment};
    FieldRange::set(state, lua, &range);
    // Later rounds set only what is new. With entries value, expression, value, expression, the
    // first round sets entry 0 and the second sets 1 and 2, where 1 already holds its result.
    set = i;
    objectNumbersSet = true;
    // For the text "1,2" the constructor form yields a table of two, while the plain form keeps
    // only 1, because one result is requested.
    const std::string chunk =
        entry.tableConstructor ? "return {" + entry.expression + "}" : "return " + entry.expression;
    lease.run(chunk, 1, "Plugin::ScriptVariables::evaluate", scriptName, 0,
              [](Lua::State* state, LuaModule& lua, void*) {
                // The loaded chunk is on top here; giving it the environment makes its global
                // reads and writes go there instead of to the state's globals.
                lua.lua_pushvalue(state, kEnvironment);
                lua.lua_setfenv(state, -2);
              });
    bool dropped = false;
    entry.value = copyLuaValue(lua, state, -1, dropped);
    // Removes the result but keeps the environment and its obj for the next expression.
    lua.lua_settop(state, kEnvironment + 1);
    // Set only after the copy succeeded, so an expression that throws stays pending and run()
    // keeps refusing.
    entry.evaluated = true;
    if (dropped) {
      System::Log::script(scriptName, "%s: functions, userdata and threads are not passed on; they became nil",
                          entry.name.c_str());
    }
  }
  lua.lua_settop(state, 0);
}

std::string ScriptVariables::chunkHeader() const {
  std::string names;
  for (const Entry& entry : entries_) {
    if (entry.target != Target::Local) continue;
    // The name becomes source code in the header, so it is checked here and not left for the Lua
    // compiler to reject.
    if (!isLuaName(entry.name)) {
      throw System::makeException("Plugin::ScriptVariables::chunkHeader", "invalid variable name", entry.name.c_str());
    }
    if (!names.empty()) names += ',';
    names += entry.name;
  }
  // Locals a and b give "local a,b=...;". The header has no line break, so the script's own line
  // numbers do not shift.
  return names.empty() ? std::string() : "local " + names + "=...;";
}

void ScriptVariables::run(LuaBase::Lease& lease, const std::string& text, int nresults, const char* place,
                          const std::wstring& scriptName) const {
  if (hasExpressions()) {
    throw System::makeException("Plugin::ScriptVariables::run", "script variables not evaluated");
  }
  const std::string chunk = chunkHeader() + text;
  FieldRange range{this, 0, entries_.size(), true, false};
  // Must finish before the chunk starts, since the script reads these globals and obj fields while
  // it runs.
  lease.protect(FieldRange::set, &range, place, scriptName);
  // The locals are chunk arguments: plain pushes that run no Lua code.
  lease.run(
      chunk, nresults, place, scriptName, localCount(),
      [](Lua::State* state, LuaModule& lua, void* context) {
        // Pushes in entry order, the order in which chunkHeader lists the names, and exactly as
        // many as localCount() reports. The three must agree, or values would reach the wrong
        // locals.
        for (const Entry& entry : static_cast<const ScriptVariables*>(context)->entries_) {
          if (entry.target == Target::Local) pushLuaValue(lua, state, entry.value);
        }
      },
      const_cast<ScriptVariables*>(this));
}

}  // namespace Plugin
