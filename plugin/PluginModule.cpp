/*
 * Keeps one plug-in library loaded for the lifetime of an object. The constructor obtains the
 * handle and has the module service initialise the plug-in; lookups then work on that handle, and
 * the destructor undoes both steps in reverse. The two place strings chosen by the caller travel
 * into the errors, so a failure names the plug-in kind rather than this class.
 */
#include "plugin/PluginModule.h"

#include <exception>

#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "platform/system/DynamicLibrary.h"
#include "plugin/ModuleService.h"
#include "plugin/PluginGuard.h"

namespace Plugin {

namespace {
// The desktop system's codes for a module or an export that cannot be found.
constexpr System::HRESULT kModuleNotFound = static_cast<System::HRESULT>(0x8007007Eu);
constexpr System::HRESULT kProcedureNotFound = static_cast<System::HRESULT>(0x8007007Fu);

void closeLogged(void* handle, const char* place) {
  std::string reason;
  if (!Platform::DynamicLibrary::close(handle, reason)) {
    // Built (and thereby logged) but not thrown: this runs in destructors.
    (void)System::makeFailedCallException("FreeLibrary", place, kModuleNotFound, reason);
  }
}
}  // namespace

// The place pointers are stored, not copied, so callers must pass strings that outlive the object,
// such as literals.
PluginModule::PluginModule(const std::wstring& path, const char* place, const char* unloadPlace, bool resident)
    : path_(path), place_(place), unloadPlace_(unloadPlace) {
  System::Log::info(place, L"LoadLibrary: %ls", path.c_str());
  std::string reason;
  ModuleService* modules = ModuleService::instance();
  // With no service, or no checked file for this path, the LibraryFile stays unopened and the path
  // is opened instead.
  Platform::DynamicLibrary::LibraryFile checked =
      modules ? modules->takeCheckedFile(path) : Platform::DynamicLibrary::LibraryFile{};
  handle_ = checked.isOpen() ? Platform::DynamicLibrary::open(std::move(checked), reason, resident)
                             : Platform::DynamicLibrary::open(System::toNarrow(path), reason, resident);
  if (!handle_) throw System::makeFailedCallException("LoadLibrary", place, kModuleNotFound, reason);
  try {
    ModuleService::get().InitializePlugin(handle_, path);
  } catch (...) {
    // A constructor that throws gets no destructor call, so the library has to be closed here
    // before the error goes on.
    closeLogged(handle_, unloadPlace_);
    handle_ = nullptr;
    throw;
  }
}

PluginModule::~PluginModule() {
  if (!handle_) return;
  try {
    // Runs before the close because the plug-in's code must still be mapped. The service may
    // already be gone during shutdown, hence instance() with a null test.
    if (ModuleService* service = ModuleService::instance()) service->UninitializePlugin(handle_);
  } catch (const std::exception&) {
    // The guard's error is already logged; the module is closed all the same.
  }
  closeLogged(handle_, unloadPlace_);
}

void* PluginModule::getProcAddress(const char* name) const {
  std::string reason;
  void* address = Platform::DynamicLibrary::symbol(handle_, name, reason);
  if (!address) throw System::makeFailedCallException("GetProcAddress", place_, kProcedureNotFound, reason);
  return address;
}

// The lookup happens outside the guard, so a missing export keeps its own error. Nothing checks
// the signature: the named export must really take no arguments and return a pointer.
void* PluginModule::callTableExport(const char* name, const char* callText) const {
  const auto proc = reinterpret_cast<void* (*)()>(getProcAddress(name));
  return callPluginGuarded([proc] { return proc(); }, callText, place_, path_);
}

// The reason is dropped, which suits optional exports; callers must test for null.
void* PluginModule::findProcAddress(const char* name) const {
  std::string reason;
  return Platform::DynamicLibrary::symbol(handle_, name, reason);
}

}  // namespace Plugin
