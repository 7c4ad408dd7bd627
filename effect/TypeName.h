#pragma once

#include <string>
#include <typeinfo>

namespace Effect {

// The readable name of a class ("Effect::BokashiFilter"), for messages.
std::string typeName(const std::type_info& type);

}  // namespace Effect
