#include "platform/system/DynamicLibrary.h"

#include <dlfcn.h>

namespace Platform::DynamicLibrary {

namespace {
std::string lastError() {
  const char* text = dlerror();
  return text ? text : "unknown error";
}
}  // namespace

void* open(const std::string& path, std::string& errorText, bool resident) {
  dlerror();
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | (resident ? RTLD_NODELETE : 0));
  if (!library) errorText = lastError();
  return library;
}

void* symbol(void* library, const char* name, std::string& errorText) {
  dlerror();
  void* address = dlsym(library, name);
  if (!address) errorText = lastError();
  return address;
}

std::string moduleFileName(const void* address) {
  Dl_info info{};
  if (!address || dladdr(address, &info) == 0 || !info.dli_fname) return {};
  std::string name = info.dli_fname;
  const size_t slash = name.find_last_of('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool close(void* library, std::string& errorText) {
  dlerror();
  if (dlclose(library) == 0) return true;
  errorText = lastError();
  return false;
}

}  // namespace Platform::DynamicLibrary
