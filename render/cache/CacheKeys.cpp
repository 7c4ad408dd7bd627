#include "render/cache/CacheKeys.h"

#include <limits>

namespace Cache {

std::wstring makeSceneSourceName(int32_t sceneId) { return L"*" + std::to_wstring(sceneId); }

std::wstring makeObjectSourceName(uint64_t objectId) { return L":" + std::to_wstring(objectId); }

bool parseSceneSource(const std::wstring& source, int32_t& sceneId) {
  if (source.size() < 2 || source[0] != L'*') return false;
  int64_t value = 0;
  for (size_t i = 1; i < source.size(); ++i) {
    const wchar_t c = source[i];
    if (c < L'0' || c > L'9') return false;
    value = value * 10 + (c - L'0');
    if (value > std::numeric_limits<int32_t>::max()) return false;
  }
  sceneId = static_cast<int32_t>(value);
  return true;
}

}  // namespace Cache
