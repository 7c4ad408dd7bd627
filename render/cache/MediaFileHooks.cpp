/*
 * Keeps the one table of hooks, built at first use.
 */
#include "render/cache/MediaFileHooks.h"

namespace Cache {

MediaFileHooks& MediaFileHooks::instance() {
  static MediaFileHooks hooks;
  return hooks;
}

}  // namespace Cache
