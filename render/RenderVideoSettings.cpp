/*
 * Hands the edit hooks a pointer to this object's values for its lifetime, and withdraws it only
 * if still installed.
 */
#include "render/RenderVideoSettings.h"

namespace Render {

RenderVideoSettings::RenderVideoSettings() : binding_(config_, *userSettingFile_) {
  Edit::EditHooks::instance().renderVideoDisplay = &values;
}

RenderVideoSettings::~RenderVideoSettings() {
  Edit::RenderVideoDisplay*& installed = Edit::EditHooks::instance().renderVideoDisplay;
  if (installed == &values) installed = nullptr;
}

}  // namespace Render
