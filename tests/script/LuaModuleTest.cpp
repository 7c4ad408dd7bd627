/*
 * Loads real and deliberately broken Lua engine libraries through Plugin::LuaModule and checks
 * what remains after a failure and after repeated calls. Failures come back as exception text
 * through loadError. Lines recorded by LogCapture under the two place names show how often a load
 * or a free really ran.
 */
#include <gtest/gtest.h>

#include <string>

#include "script/LuaModule.h"
#include "tests/support/LogCapture.h"

namespace {

constexpr const char* kLoadPlace = "Plugin::LuaModule::loadModule";
constexpr const char* kFreePlace = "Plugin::LuaModule::freeModule";

std::wstring missingFunctionLibrary() { return std::wstring(L"" KINELO_TEST_LUA_DIR) + L"/lua_missing_function.so"; }

// Returns the text of the exception loadModule throws, or an empty string when the load succeeds,
// so a failure that does not come makes the searches in the text fail.
std::string loadError(Plugin::LuaModule& module, const std::wstring& file) {
  try {
    module.loadModule(file);
  } catch (const std::exception& error) {
    return error.what();
  }
  return {};
}

TEST(LuaModule, LibraryLackingOneNameIsRefusedAndTriedAgainNextTime) {
  TestSupport::LogCapture log;
  Plugin::LuaModule module;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const std::string error = loadError(module, missingFunctionLibrary());
    EXPECT_NE(error.find("GetProcAddress"), std::string::npos) << error;
    EXPECT_NE(error.find("lua_next"), std::string::npos) << error;
    EXPECT_FALSE(module.isLoaded());
  }
  // Two load lines show that the second attempt opens the library again; the two free lines show
  // that a refused library is also released each time.
  EXPECT_EQ(log.texts("INFO", kLoadPlace).size(), 2u);
  EXPECT_EQ(log.texts("INFO", kFreePlace), std::vector<std::string>(2, "free script module"));
}

TEST(LuaModule, MissingLibraryFailsWithTheLoaderReason) {
  Plugin::LuaModule module;
  const std::string error = loadError(module, L"libkinelo-no-such-engine.so.9");
  EXPECT_NE(error.find("LoadLibrary"), std::string::npos) << error;
  EXPECT_NE(error.find("libkinelo-no-such-engine.so.9"), std::string::npos) << error;
  EXPECT_FALSE(module.isLoaded());
}

TEST(LuaModule, LoadingTwiceAndFreeingTwiceDoNothingTheSecondTime) {
  struct Case {
    const wchar_t* file;
    bool jit;
  };
  for (const Case& engine : {Case{L"libluajit-5.1.so.2", true}, Case{L"liblua5.1-c++.so.0", false}}) {
    TestSupport::LogCapture log;
    Plugin::LuaModule module;
    module.loadModule(engine.file);
    module.loadModule(engine.file);
    EXPECT_TRUE(module.isLoaded());
    EXPECT_EQ(log.texts("INFO", kLoadPlace),
              std::vector<std::string>{"load script module [" +
                                       std::string(engine.file, engine.file + wcslen(engine.file)) + "]"});
    EXPECT_NE(module.lua_checkstack, nullptr);
    EXPECT_NE(module.luaopen_os, nullptr);
    // luaJIT_setmode may stay null: the plain Lua 5.1 engine loads without it, while the LuaJIT
    // engine must provide it.
    EXPECT_EQ(module.luaJIT_setmode != nullptr, engine.jit);
    module.freeModule();
    module.freeModule();
    EXPECT_FALSE(module.isLoaded());
    // Two calls leave one line, because the second freeModule finds nothing loaded.
    EXPECT_EQ(log.texts("INFO", kFreePlace).size(), 1u);
  }
}

}  // namespace
