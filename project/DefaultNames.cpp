/*
 * Builds default names from a translated word and a number, keeping the untranslated word when no
 * translation service is active.
 */
#include "project/DefaultNames.h"

#include "foundation/TranslateService.h"

namespace Edit {

namespace {
std::wstring translatedName(const wchar_t* text) {
  using Translate::TranslateService;
  const TranslateService* service = TranslateService::instance();
  if (!service || !TranslateService::isActive()) return text;
  return service->translateText(TranslateService::Table::Name, text);
}
}  // namespace

std::wstring defaultSceneName(int32_t id) {
  if (id == 0) return translatedName(L"Root");
  return translatedName(L"Scene") + std::to_wstring(id);
}

std::wstring defaultLayerName(int32_t index) {
  // Widened before adding 1, so index 2147483647 gives 2147483648 instead of overflowing.
  return translatedName(L"Layer") + std::to_wstring(static_cast<int64_t>(index) + 1);
}

}  // namespace Edit
