#include "foundation/Singleton.h"

namespace System::SingletonDetail {

std::string placeOf(std::string_view pretty, std::string_view function) {
  // GCC: "static void System::Singleton<T>::recreateInstance() [with T = NS::Type]"
  // clang: "static void System::Singleton<NS::Type>::recreateInstance() [T = NS::Type]"
  std::string type = "T";
  for (const std::string_view mark : {std::string_view("[with T = "), std::string_view("[T = ")}) {
    const size_t at = pretty.find(mark);
    if (at == std::string_view::npos) continue;
    const size_t start = at + mark.size();
    const size_t end = pretty.find_first_of(";]", start);
    type = std::string(pretty.substr(start, end - start));
    break;
  }
  return "System::Singleton<class " + type + ">::" + std::string(function);
}

}  // namespace System::SingletonDetail
