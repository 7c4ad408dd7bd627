/*
 * Builds the single shared hook set on the first call.
 */
#include "effects/objects/MediaObjectHooks.h"

namespace Effect {

MediaObjectHooks& MediaObjectHooks::instance() {
  static MediaObjectHooks hooks;
  return hooks;
}

}  // namespace Effect
