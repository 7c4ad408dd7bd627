#include "foundation/Singleton.h"

namespace System::SingletonDetail {

std::string placeOf(std::string_view pretty, std::string_view function) {
  // GCC: "static void System::Singleton<T>::recreateInstance() [with T = NS::Type]"
  std::string type = "T";
  const size_t with = pretty.find("[with T = ");
  if (with != std::string_view::npos) {
    const size_t start = with + 10;
    const size_t end = pretty.find_first_of(";]", start);
    type = std::string(pretty.substr(start, end - start));
  }
  return "System::Singleton<class " + type + ">::" + std::string(function);
}

}  // namespace System::SingletonDetail
