/*
 * Loads an engine library and fills a table of function pointers from it by name. The macro lists
 * drive the look-up, so the fields and the names searched for cannot drift apart. A failed look-up
 * of a required name goes through freeModule before the error leaves loadModule.
 */
#include "script/LuaModule.h"

#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "platform/system/DynamicLibrary.h"

namespace Plugin {

namespace {
// The system error codes the loader failures carry.
constexpr System::HRESULT kModuleNotFound = static_cast<System::HRESULT>(0x8007007Eu);
constexpr System::HRESULT kProcedureNotFound = static_cast<System::HRESULT>(0x8007007Fu);
constexpr System::HRESULT kInvalidHandle = static_cast<System::HRESULT>(0x80070006u);
}  // namespace

void LuaModule::loadModule(const std::wstring& libraryFile) {
  if (handle_) return;
  System::Log::info("Plugin::LuaModule::loadModule", L"load script module [%ls]", libraryFile.c_str());
  std::string reason;
  handle_ = Platform::DynamicLibrary::open(System::toNarrow(libraryFile), reason);
  if (!handle_) {
    throw System::makeFailedCallException("LoadLibrary", "Plugin::LuaModule::loadModule", kModuleNotFound, reason);
  }
  const char* missing = nullptr;
  auto resolve = [&](auto& field, const char* name, bool required) {
    // After the first missing required name the other look-ups are skipped, so the error names the
    // first one in list order. An optional function that is absent just leaves its field null.
    if (missing) return;
    std::string ignored;
    field = reinterpret_cast<std::remove_reference_t<decltype(field)>>(
        Platform::DynamicLibrary::symbol(handle_, name, ignored));
    if (!field && required) missing = name;
  };
#define KINELO_LUA_REQUIRED(name, result, parameters) resolve(name, #name, true);
#define KINELO_LUA_OPTIONAL(name, result, parameters) resolve(name, #name, false);
  KINELO_LUA_REQUIRED_FUNCTIONS(KINELO_LUA_REQUIRED)
  KINELO_LUA_OPTIONAL_FUNCTIONS(KINELO_LUA_OPTIONAL)
#undef KINELO_LUA_REQUIRED
#undef KINELO_LUA_OPTIONAL
  if (missing) {
    System::Error error =
        System::makeFailedCallException("GetProcAddress", "Plugin::LuaModule::loadModule", kProcedureNotFound,
                                        std::string("missing function ") + missing);
    freeModule();
    throw error;
  }
}

void LuaModule::freeModule() {
  if (!handle_) return;
  System::Log::info("Plugin::LuaModule::freeModule", "free script module");
  std::string reason;
  if (!Platform::DynamicLibrary::close(handle_, reason)) {
    throw System::makeFailedCallException("FreeLibrary", "Plugin::LuaModule::freeModule", kInvalidHandle, reason);
  }
  // Reached only after a successful close, so a refused one leaves isLoaded() true. The function
  // fields keep their old addresses; isLoaded() tells whether they may be called.
  handle_ = nullptr;
}

}  // namespace Plugin
