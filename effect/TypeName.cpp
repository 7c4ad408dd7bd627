/*
 * Demangles a type's name through the C++ ABI, or falls back to the raw name.
 */
#include "effect/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace Effect {

std::string typeName(const std::type_info& type) {
  int status = 0;
  // The demangler returns a malloc buffer, hence std::free as the deleter.
  std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                  std::free);
  return status == 0 && readable ? std::string(readable.get()) : std::string(type.name());
}

}  // namespace Effect
