/*
 * Loads script modules and makes their functions callable from Lua. luaModule builds a Lua table
 * of closures over dispatch; dispatch sets up a thread-local context and calls the module's
 * function with moduleArgsTable, whose functions read arguments and push results through that
 * context. The service keeps the modules by name, and beside them the registration order that
 * listing and unloading follow. The closures hold plain pointers into a module's function list, so
 * a module must outlive the Lua states that use it.
 */
#include "script/ScriptModuleService.h"

#include <cstring>
#include <deque>
#include <filesystem>

#include "foundation/Exception.h"
#include "foundation/File.h"
#include "foundation/FileName.h"
#include "foundation/Log.h"
#include "foundation/MessageBox.h"
#include "foundation/Text.h"
#include "foundation/TranslateService.h"
#include "plugin/ModuleService.h"
#include "plugin/PluginGuard.h"
#include "plugin/PluginModule.h"
#include "script/LuaEngine.h"
#include "script/LuaModule.h"

namespace Plugin {

namespace {

constexpr const char* kModulePlace = "Plugin::ScriptModule::ScriptModule";

std::wstring fromKchar(const KCHAR* text) { return System::fromUtf16(text); }

// The call of one module function on this thread: the calling state, its engine and what the
// function pushed or reported. Texts handed to the module live until the call returns.
struct CallContext {
  Lua::State* state = nullptr;
  LuaModule* lua = nullptr;
  int32_t argumentCount = 0;
  int32_t resultCount = 0;
  std::string error;
  // A deque leaves its elements in place when it grows at the end, so pointers from keepText
  // survive later texts. A vector would move its strings, and short ones carry their characters
  // with them.
  std::deque<std::string> texts;
};
// Null outside a module call. The functions in moduleArgsTable test it, directly or through
// validArgument and room, and then return a default or do nothing.
thread_local CallContext* call = nullptr;

// Module indices start at 0 and Lua's stack at 1, hence the index + 1 at each access: with two
// arguments, 0 and 1 are valid. The count is fixed when the call starts, so results pushed later
// cannot be read as arguments.
bool validArgument(int32_t index) { return call && index >= 0 && index < call->argumentCount; }

bool tableArgument(int32_t index) {
  return validArgument(index) && call->lua->lua_type(call->state, index + 1) == Lua::TypeTable;
}

// Room for one more value; a full stack fails the call with "stack overflow" instead.
bool room(int extra = 1) {
  if (!call) return false;
  if (call->lua->lua_checkstack(call->state, extra)) return true;
  // The first error is kept, so a later lack of space does not hide what went wrong before.
  if (call->error.empty()) call->error = "stack overflow";
  return false;
}

// Copies the text because the caller pops the value next, after which Lua may collect the string
// while the module still holds the pointer. A value that is neither string nor number gives null.
const char* keepText(Lua::State* state, LuaModule& lua, int index) {
  size_t length = 0;
  const char* text = lua.lua_tolstring(state, index, &length);
  if (!text) return nullptr;
  call->texts.emplace_back(text, length);
  return call->texts.back().c_str();
}

// lua_getfield may run a metamethod, so it runs inside a protected call of its own: an error there
// fails the module call instead of unwinding through the module's frames.
int getFieldProtected(Lua::State* state) {
  LuaModule& lua = *runningLuaModule();
  // The table is at 1 and the key at 2, as pushTableField left them. The key travels as a raw
  // pointer, and lua_getfield turns it into a Lua string inside the protected call.
  const char* key = static_cast<const char*>(lua.lua_touserdata(state, 2));
  lua.lua_getfield(state, 1, key);
  return 1;
}

// Pushes the field of a table argument on the calling state; false (nothing pushed) when the
// argument is no table or the look-up raised an error.
bool pushTableField(int32_t index, const char* key) {
  // Three slots are needed at once: the function, the table and the key.
  if (!tableArgument(index) || !key || !room(3)) return false;
  LuaModule& lua = *call->lua;
  lua.lua_pushcclosure(call->state, getFieldProtected, 0);
  lua.lua_pushvalue(call->state, index + 1);
  lua.lua_pushlightuserdata(call->state, const_cast<char*>(key));
  // The call removes function and arguments and leaves one value either way, the field or the
  // error message. On failure that message is popped as well, which keeps the promise that nothing
  // stays pushed.
  if (lua.lua_pcall(call->state, 2, 1, 0) != 0) {
    if (call->error.empty()) {
      const char* message = lua.lua_tolstring(call->state, -1, nullptr);
      call->error = message ? message : "error in a table field";
    }
    lua.lua_settop(call->state, -2);
    return false;
  }
  return true;
}

bool pushArrayElement(int32_t index, int32_t element) {
  if (!tableArgument(index) || !room()) return false;
  // A raw read runs no metamethod, so no protected call is needed. Element 0 reads t[1]; an
  // element the table lacks pushes nil, which the getters turn into 0 or null.
  call->lua->lua_rawgeti(call->state, index + 1, element + 1);
  return true;
}

void pop() { call->lua->lua_settop(call->state, -2); }

int32_t getArgumentCount() { return call ? call->argumentCount : 0; }
int32_t getArgumentInteger(int32_t index) {
  return validArgument(index) ? static_cast<int32_t>(call->lua->lua_tointeger(call->state, index + 1)) : 0;
}
double getArgumentNumber(int32_t index) {
  return validArgument(index) ? call->lua->lua_tonumber(call->state, index + 1) : 0.0;
}
// Hands out Lua's own buffer without a copy: the argument stays on the stack during the call and
// keeps the string alive. Fields and array elements are popped at once and so need keepText.
const char* getArgumentString(int32_t index) {
  return validArgument(index) ? call->lua->lua_tolstring(call->state, index + 1, nullptr) : nullptr;
}
void* getArgumentPointer(int32_t index) {
  return validArgument(index) ? call->lua->lua_touserdata(call->state, index + 1) : nullptr;
}
bool getArgumentBoolean(int32_t index) {
  return validArgument(index) && call->lua->lua_toboolean(call->state, index + 1) != 0;
}
// Reads the value while it is on the stack, then pops it, as the other table and array getters do.
// They must leave the stack as they found it, because Lua takes the call's results from its top.
int32_t getTableInteger(int32_t index, const char* key) {
  if (!pushTableField(index, key)) return 0;
  const auto value = static_cast<int32_t>(call->lua->lua_tointeger(call->state, -1));
  pop();
  return value;
}
double getTableNumber(int32_t index, const char* key) {
  if (!pushTableField(index, key)) return 0.0;
  const double value = call->lua->lua_tonumber(call->state, -1);
  pop();
  return value;
}
const char* getTableString(int32_t index, const char* key) {
  if (!pushTableField(index, key)) return nullptr;
  const char* value = keepText(call->state, *call->lua, -1);
  pop();
  return value;
}
bool getTableBoolean(int32_t index, const char* key) {
  if (!pushTableField(index, key)) return false;
  const bool value = call->lua->lua_toboolean(call->state, -1) != 0;
  pop();
  return value;
}
int32_t getArrayLength(int32_t index) {
  return tableArgument(index) ? static_cast<int32_t>(call->lua->lua_objlen(call->state, index + 1)) : 0;
}
int32_t getArrayInteger(int32_t index, int32_t element) {
  if (!pushArrayElement(index, element)) return 0;
  const auto value = static_cast<int32_t>(call->lua->lua_tointeger(call->state, -1));
  pop();
  return value;
}
double getArrayNumber(int32_t index, int32_t element) {
  if (!pushArrayElement(index, element)) return 0.0;
  const double value = call->lua->lua_tonumber(call->state, -1);
  pop();
  return value;
}
const char* getArrayString(int32_t index, int32_t element) {
  if (!pushArrayElement(index, element)) return nullptr;
  const char* value = keepText(call->state, *call->lua, -1);
  pop();
  return value;
}

// Each push function leaves one value and counts it, and dispatch returns that count to Lua.
// Without room neither happens, and the error set by room fails the call.
void pushInteger(int32_t value) {
  if (!room()) return;
  call->lua->lua_pushinteger(call->state, value);
  ++call->resultCount;
}
void pushNumber(double value) {
  if (!room()) return;
  call->lua->lua_pushnumber(call->state, value);
  ++call->resultCount;
}
void pushString(const char* value) {
  if (!room()) return;
  // A null text still takes up a result, as nil, so that the results after it keep their
  // positions.
  if (value) {
    call->lua->lua_pushstring(call->state, value);
  } else {
    call->lua->lua_pushnil(call->state);
  }
  ++call->resultCount;
}
void pushPointer(void* value) {
  if (!room()) return;
  call->lua->lua_pushlightuserdata(call->state, value);
  ++call->resultCount;
}
void pushBoolean(bool value) {
  if (!room()) return;
  call->lua->lua_pushboolean(call->state, value ? 1 : 0);
  ++call->resultCount;
}

// Builds one table result. setValue must push exactly one value, which lua_setfield stores and
// pops, leaving the table on top again; the two slots cover table and value. Null keys are
// skipped: keys "a", null with values 1, 2 give {a = 1}. A null key or value list gives an empty
// table that still counts as a result.
template <typename SetValue>
void pushTable(const char** keys, int32_t count, SetValue setValue) {
  if (!room(2)) return;
  LuaModule& lua = *call->lua;
  lua.lua_createtable(call->state, 0, 0);
  for (int32_t i = 0; keys && i < count; ++i) {
    if (!keys[i]) continue;
    setValue(i);
    lua.lua_setfield(call->state, -2, keys[i]);
  }
  ++call->resultCount;
}
void pushIntegerTable(const char** keys, int32_t* values, int32_t count) {
  pushTable(keys, values ? count : 0, [&](int32_t i) { call->lua->lua_pushinteger(call->state, values[i]); });
}
void pushNumberTable(const char** keys, double* values, int32_t count) {
  pushTable(keys, values ? count : 0, [&](int32_t i) { call->lua->lua_pushnumber(call->state, values[i]); });
}
void pushStringTable(const char** keys, const char** values, int32_t count) {
  pushTable(keys, values ? count : 0, [&](int32_t i) {
    if (values[i]) {
      call->lua->lua_pushstring(call->state, values[i]);
    } else {
      call->lua->lua_pushnil(call->state);
    }
  });
}

// Value i is stored at Lua index i + 1, so 7, 8 become t[1] = 7 and t[2] = 8. A negative count
// gives an empty table: the size hint is raised to 0 and the loop does not run.
template <typename PushValue>
void pushArray(int32_t count, PushValue pushValue) {
  if (!room(2)) return;
  LuaModule& lua = *call->lua;
  lua.lua_createtable(call->state, count > 0 ? count : 0, 0);
  for (int32_t i = 0; i < count; ++i) {
    pushValue(i);
    lua.lua_rawseti(call->state, -2, i + 1);
  }
  ++call->resultCount;
}
void pushIntegerArray(int32_t* values, int32_t count) {
  pushArray(values ? count : 0, [&](int32_t i) { call->lua->lua_pushinteger(call->state, values[i]); });
}
void pushNumberArray(double* values, int32_t count) {
  pushArray(values ? count : 0, [&](int32_t i) { call->lua->lua_pushnumber(call->state, values[i]); });
}
void pushStringArray(const char** values, int32_t count) {
  pushArray(values ? count : 0, [&](int32_t i) {
    if (values[i]) {
      call->lua->lua_pushstring(call->state, values[i]);
    } else {
      call->lua->lua_pushnil(call->state);
    }
  });
}
// Replaces an error already set, unlike room. A null or empty text clears it, and dispatch then
// treats the call as successful.
void setError(const char* text) {
  if (call) call->error = text ? text : "";
}

// Filled by position, so the order must follow the members of SCRIPT_MODULE_ARGS. Modules call
// through this layout, which is why an entry cannot be moved or removed on this side alone.
SCRIPT_MODULE_ARGS moduleArgsTable = {
    getArgumentCount, getArgumentInteger, getArgumentNumber, getArgumentString, getArgumentPointer, getTableInteger,
    getTableNumber,   getTableString,     getArrayLength,    getArrayInteger,   getArrayNumber,     getArrayString,
    pushInteger,      pushNumber,         pushString,        pushPointer,       pushIntegerTable,   pushNumberTable,
    pushStringTable,  pushIntegerArray,   pushNumberArray,   pushStringArray,   setError,           getArgumentBoolean,
    pushBoolean,      getTableBoolean,
};

// The Lua function behind every entry of a module's table.
int dispatch(Lua::State* state) {
  LuaModule& lua = *runningLuaModule();
  // The pointer luaModule stored as the closure's upvalue; it says which module function this
  // closure stands for.
  auto* function = static_cast<const SCRIPT_MODULE_FUNCTION*>(lua.lua_touserdata(state, Lua::FirstUpvalueIndex));
  if (!function || !function->function_pointer) return lua.luaL_error(state, "undefine function");
  // The error leaves this frame without unwinding it (a long jump in the plain engine), so nothing
  // that owns memory may be alive when it is raised: the context ends with its block.
  char message[1024];
  {
    CallContext context;
    context.state = state;
    context.lua = &lua;
    context.argumentCount = lua.lua_gettop(state);
    // Saves the current context before it is replaced, so a module call nested in another on this
    // thread returns to the outer context. Declared after context, it is destroyed first, and call
    // never points to a context that is gone.
    struct Restore {
      CallContext* saved = call;
      ~Restore() { call = saved; }
    } restore;
    call = &context;
    function->function_pointer(&moduleArgsTable);
    // An error outranks results already pushed. Its text is copied into the plain buffer, cut to
    // 1023 bytes plus the terminator, before the context and its string go away.
    if (context.error.empty()) return context.resultCount;
    std::snprintf(message, sizeof(message), "%s", context.error.c_str());
  }
  return lua.luaL_error(state, "%s", message);
}

}  // namespace

// The library must be loaded before its table can be requested. Both the request and the walk over
// the table run guarded, since both depend on what the module supplies. An exception ends
// construction and reaches registerPlugin.
ScriptModule::ScriptModule(const std::wstring& path) {
  library_ = std::make_unique<PluginModule>(path, kModulePlace, "Plugin::ScriptModule::~ScriptModule");
  auto proc = reinterpret_cast<GetScriptModuleTableFunction>(library_->getProcAddress("GetScriptModuleTable"));
  SCRIPT_MODULE_TABLE* table =
      callPluginGuarded([proc] { return proc(); }, "(SCRIPT_MODULE_TABLE * (*)())proc", kModulePlace, path);
  callPluginGuarded([&] { initializeScriptModule(table, path); }, "initializeScriptModule", kModulePlace, path);
}

// No library is held here. The entries are copied, but the names and functions they point to
// remain the provider's and must stay valid as long as this object is used.
ScriptModule::ScriptModule(const SCRIPT_MODULE_TABLE* table, const std::wstring& path) {
  initializeScriptModule(table, path);
}

ScriptModule::~ScriptModule() = default;

void ScriptModule::initializeScriptModule(const SCRIPT_MODULE_TABLE* table, const std::wstring& path) {
  std::wstring expanded = path;
  System::FileName::expandVariable(expanded);
  // The name Lua looks a module up by is the file name without folder and extension: a path ending
  // in "abc.mod2" gives "abc".
  name_ = std::filesystem::path(expanded).stem().wstring();
  information_ = fromKchar(table->information_text);
  // The list ends at the first entry without a name; a null list gives a module with no functions.
  for (const SCRIPT_MODULE_FUNCTION* entry = table->function_list; entry && entry->function_name; ++entry) {
    // luaModule hands out the addresses of these entries, so the list is filled here once and must
    // not change afterwards.
    functions_.push_back(*entry);
  }
}

ScriptModuleService::ScriptModuleService() {
  ModuleService* trust = ModuleService::instance();
  // The service still works in this case: it starts empty, and modules can be registered one at a
  // time.
  if (!trust) {
    System::Log::info("Plugin::ScriptModuleService::ScriptModuleService",
                      "no module service: script modules are not scanned");
    return;
  }
  trust->scanPluginFolder(L"%Script%", L"mod2", [this](const std::wstring& path) { registerPlugin(path); });
}

ScriptModuleService::~ScriptModuleService() {
  // Modules unload in reverse registration order; an unload failure is logged, never thrown.
  for (auto name = order_.rbegin(); name != order_.rend(); ++name) modules_.erase(*name);
}

// A module that fails to load is reported and left out; its exception stops here instead of
// reaching the folder scan.
void ScriptModuleService::registerPlugin(const std::wstring& path) {
  try {
    insert(std::make_unique<ScriptModule>(path));
  } catch (const std::exception& error) {
    Dialog::showError(L"Failed to register script module.\n\n%ls", System::toWide(error.what()).c_str());
  }
}

void ScriptModuleService::registerPlugin(const SCRIPT_MODULE_TABLE* table, const std::wstring& path) {
  try {
    insert(std::make_unique<ScriptModule>(table, path));
  } catch (const std::exception& error) {
    Dialog::showError(L"Failed to register script module.\n\n%ls", System::toWide(error.what()).c_str());
  }
}

void ScriptModuleService::insert(std::unique_ptr<ScriptModule> module) {
  const std::wstring name = module->name();
  // The first module of a name stays. The later one is destroyed on return, along with the library
  // it holds.
  if (modules_.count(name)) {
    Dialog::showError(L"Failed to register script module. [%ls]\n\n%ls", name.c_str(),
                      L"Duplicate effects with the same key exist.");
    return;
  }
  // Both containers change together: getScriptModuleList looks up each name in order_ with at(),
  // which throws if the module is missing.
  modules_.emplace(name, std::move(module));
  order_.push_back(name);
  System::Log::info("Plugin::ScriptModuleService::registerPlugin", L"register script module [%ls]", name.c_str());
}

const ScriptModule* ScriptModuleService::findModule(const std::wstring& name) const {
  auto found = modules_.find(name);
  return found == modules_.end() ? nullptr : found->second.get();
}

std::vector<InputService::PluginInfo> ScriptModuleService::getScriptModuleList() const {
  std::vector<InputService::PluginInfo> list;
  const wchar_t* label = L"スクリプトモジュール";
  if (Translate::TranslateService::isActive()) {
    label = Translate::TranslateService::get().translateText(Translate::TranslateService::Table::Message, label);
  }
  for (const std::wstring& name : order_) {
    const ScriptModule& module = *modules_.at(name);
    // A module without information text is left out of the list but can still be found from Lua.
    if (module.information().empty()) continue;
    list.push_back({module.name(), module.information(), label, L"", 5});
  }
  return list;
}

// Builds a new table on each call, with one closure per module function. Both errors below are
// raised while only plain pointers are alive; the wide string for the look-up is a temporary
// already gone, so a long jump skips no destructor.
int ScriptModuleService::luaModule(Lua::State* state) {
  LuaModule& lua = *runningLuaModule();
  const char* requested = lua.luaL_checklstring(state, 1, nullptr);
  ScriptModuleService* service = instance();
  const ScriptModule* module = service ? service->findModule(System::toWide(requested)) : nullptr;
  if (!module) return lua.luaL_error(state, "module not found");
  if (!lua.lua_checkstack(state, 3)) return lua.luaL_error(state, "stack overflow");
  lua.lua_createtable(state, 0, 0);
  for (const SCRIPT_MODULE_FUNCTION& function : module->functions()) {
    const std::string name = System::toNarrow(fromKchar(function.function_name));
    // The entry's address becomes the closure's single upvalue, which dispatch reads back. The
    // const_cast only satisfies the Lua signature; dispatch uses the entry as const.
    lua.lua_pushlightuserdata(state, const_cast<SCRIPT_MODULE_FUNCTION*>(&function));
    lua.lua_pushcclosure(state, dispatch, 1);
    lua.lua_setfield(state, -2, name.c_str());
  }
  return 1;
}

SCRIPT_MODULE_ARGS& ScriptModuleService::moduleArgs() { return moduleArgsTable; }

}  // namespace Plugin
