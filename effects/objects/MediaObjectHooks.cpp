#include "effects/objects/MediaObjectHooks.h"

namespace Effect {

MediaObjectHooks& MediaObjectHooks::instance() {
  static MediaObjectHooks hooks;
  return hooks;
}

void showMediaToolTip(const std::wstring& text) {
  if (const auto& show = MediaObjectHooks::instance().showToolTip) show(text);
}

}  // namespace Effect
