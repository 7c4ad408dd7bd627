#pragma once

#include "render/CacheService.h"

namespace Cache {

// The base of the media objects and of the filters that read files: the cache service of the
// process as it was when the effect was built (null when there was none; it outlives the effects).
class CacheInstance {
 protected:
  CacheInstance() : cacheService(CacheService::instance()) {}
  ~CacheInstance() = default;

  CacheService* cacheService;
};

}  // namespace Cache
