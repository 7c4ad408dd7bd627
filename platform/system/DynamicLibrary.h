#pragma once

#include <string>

// Shared objects opened at run time: plug-ins and script modules. Each failure hands back the
// loader's own reason (dlerror's text).
namespace Platform::DynamicLibrary {

// Opens the library with every symbol bound at once and kept local to it; null on failure.
void* open(const std::string& path, std::string& errorText);
// The address of an exported symbol; null when the library does not export it.
void* symbol(void* library, const char* name, std::string& errorText);
// False when the loader refused to close the library.
bool close(void* library, std::string& errorText);

}  // namespace Platform::DynamicLibrary
