#pragma once

#include "foundation/Config.h"
#include "foundation/SettingService.h"
#include "foundation/Singleton.h"
#include "project/EditHooks.h"

namespace Render {

// The video render worker's settings group "Render.video" of the user settings file: the preview's
// display options. Read when built and written back when it goes; while it lives the display
// toggles of the editing commands write into it.
// Threads: built and destroyed on the UI thread; the values change inside update scopes.
class RenderVideoSettings {
 public:
  RenderVideoSettings();
  ~RenderVideoSettings();
  RenderVideoSettings(const RenderVideoSettings&) = delete;
  RenderVideoSettings& operator=(const RenderVideoSettings&) = delete;

  Edit::RenderVideoDisplay values;

 private:
  System::Singleton<Setting::UserSettingFile> userSettingFile_;
  System::Config config_{"Render.video"};
  System::Config::Int gridXY_{config_, "GridXY", &values.GridXY, 0};
  System::Config::Int cameraGrid_{config_, "CameraGrid", &values.CameraGrid, 1};
  System::Config::Int visibleClippingObject_{config_, "VisibleClippingObject", &values.VisibleClippingObject, 1};
  System::Config::Int cameraFreeView_{config_, "CameraFreeView", &values.CameraFreeView, 0};
  System::Config::Binding binding_;
};

}  // namespace Render
