#include "render/RenderVideoSettings.h"

#include <gtest/gtest.h>

namespace {

// The group reads what the user settings file holds, is what the display toggles write while it
// lives, and writes its values back when it goes.
TEST(RenderVideoSettingsTest, ReadsInstallsAndWritesBack) {
  System::Singleton<Setting::UserSettingFile> file;
  file->getOrAddValue("Render.video", "GridXY").text = "1";
  {
    System::Singleton<Render::RenderVideoSettings> settings;
    Edit::RenderVideoDisplay* display = Edit::EditHooks::instance().renderVideoDisplay;
    ASSERT_EQ(display, &settings->values);
    EXPECT_EQ(display->GridXY, 1);
    EXPECT_EQ(display->CameraGrid, 1);
    EXPECT_EQ(display->VisibleClippingObject, 1);
    EXPECT_EQ(display->CameraFreeView, 0);
    display->CameraFreeView = 1;
  }
  EXPECT_EQ(Edit::EditHooks::instance().renderVideoDisplay, nullptr);
  EXPECT_EQ(file->getSection("Render.video").findValue("CameraFreeView").text, "1");
  EXPECT_EQ(file->getSection("Render.video").findValue("CameraGrid").text, "1");
}

}  // namespace
