#pragma once

#include <string>

// Shared objects opened at run time: plug-ins and script modules. Each failure hands back the
// loader's own reason (dlerror's text).
namespace Platform::DynamicLibrary {

// Opens the library with every symbol bound at once and kept local to it; null on failure. A
// resident library stays mapped after its last close (code it handed to other libraries, such as
// toolkit callbacks, stays callable), though its finalisers have run.
void* open(const std::string& path, std::string& errorText, bool resident = false);
// The address of an exported symbol; null when the library does not export it.
void* symbol(void* library, const char* name, std::string& errorText);
// The file name (without folders) of the loaded library or executable that holds the address;
// empty when none does.
std::string moduleFileName(const void* address);
// False when the loader refused to close the library.
bool close(void* library, std::string& errorText);

}  // namespace Platform::DynamicLibrary
