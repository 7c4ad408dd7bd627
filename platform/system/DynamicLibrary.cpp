#include "platform/system/DynamicLibrary.h"

#include <dlfcn.h>

namespace Platform::DynamicLibrary {

namespace {
std::string lastError() {
  const char* text = dlerror();
  return text ? text : "unknown error";
}
}  // namespace

void* open(const std::string& path, std::string& errorText) {
  dlerror();
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) errorText = lastError();
  return library;
}

void* symbol(void* library, const char* name, std::string& errorText) {
  dlerror();
  void* address = dlsym(library, name);
  if (!address) errorText = lastError();
  return address;
}

bool close(void* library, std::string& errorText) {
  dlerror();
  if (dlclose(library) == 0) return true;
  errorText = lastError();
  return false;
}

}  // namespace Platform::DynamicLibrary
