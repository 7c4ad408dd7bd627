/*
 * Builds the names that scenes and objects go by as image sources, and reads a scene's id back out
 * of its name.
 */
#include "render/cache/CacheKeys.h"

#include <limits>

namespace Cache {

std::wstring makeSceneSourceName(int32_t sceneId) { return L"*" + std::to_wstring(sceneId); }

std::wstring makeObjectSourceName(uint64_t objectId) { return L":" + std::to_wstring(objectId); }

bool parseSceneSource(const std::wstring& source, int32_t& sceneId) {
  if (source.empty() || source[0] != L'*') return false;
  size_t i = 1;
  bool negative = false;
  if (i < source.size() && (source[i] == L'+' || source[i] == L'-')) negative = source[i++] == L'-';
  int64_t value = 0;
  for (; i < source.size() && source[i] >= L'0' && source[i] <= L'9'; ++i) {
    value = value * 10 + (source[i] - L'0');
    // Checked after each digit, so value cannot overflow; the sign is applied later, so
    // -2147483648 is refused too. "*-12ab" gives -12.
    if (value > std::numeric_limits<int32_t>::max()) return false;
  }
  if (value == 0) return false;
  sceneId = static_cast<int32_t>(negative ? -value : value);
  return true;
}

}  // namespace Cache
