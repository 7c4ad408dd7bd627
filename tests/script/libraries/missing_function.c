/* Exports the names of the Lua 5.1 interface the host resolves, all but lua_next: a library the host
   must refuse as a whole. The functions are never called. */
// clang-format off
#define EXPORT __attribute__((visibility("default")))
#define NAME(n) EXPORT void n(void) {}
NAME(luaL_checknumber) NAME(luaL_checkinteger) NAME(luaL_checklstring) NAME(lua_pcall) NAME(lua_tolstring)
NAME(luaL_loadstring) NAME(lua_settop) NAME(luaL_register) NAME(luaL_openlibs) NAME(luaL_newstate)
NAME(lua_close) NAME(lua_pushnumber) NAME(lua_setfield) NAME(lua_pushnil) NAME(lua_getfield)
NAME(lua_tonumber) NAME(lua_tointeger) NAME(lua_pushinteger) NAME(lua_gettop) NAME(lua_createtable)
NAME(lua_pushboolean) NAME(lua_isnumber) NAME(lua_isstring) NAME(lua_sethook) NAME(luaL_error)
NAME(lua_settable) NAME(lua_type) NAME(lua_gettable) NAME(lua_pushstring) NAME(lua_pushlightuserdata)
NAME(lua_touserdata) NAME(lua_toboolean) NAME(lua_isuserdata) NAME(lua_newuserdata)
NAME(lua_objlen) NAME(lua_rawget) NAME(lua_rawgeti) NAME(lua_rawseti) NAME(lua_pushvalue) NAME(luaL_checktype)
NAME(luaopen_base) NAME(luaopen_math) NAME(luaopen_string) NAME(luaopen_table) NAME(lua_pushcclosure)
NAME(lua_call) NAME(lua_checkstack) NAME(lua_pushlstring) NAME(luaopen_os) NAME(lua_topointer) NAME(lua_error)
NAME(lua_newstate) NAME(lua_replace) NAME(lua_insert) NAME(lua_rawset) NAME(lua_setfenv)
NAME(lua_setmetatable) NAME(lua_gc) NAME(lua_getallocf)
