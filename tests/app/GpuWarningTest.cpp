// The GPU's start-up warning as the program installs it.
#include <gtest/gtest.h>

#include "app/Application.h"
#include "graphics/Direct3DService.h"
#include "platform/window/MainLoop.h"
#include "platform/window/MessageBox.h"
#include "tests/support/MessageBoxRecorder.h"

namespace {

TEST(GpuWarningTest, ADeviceThatOrdersNoFragmentsShowsTheWarningBoxAtStartUp) {
  ASSERT_TRUE(Platform::MainLoop::initializeToolkit(nullptr, nullptr));
  Media::Direct3DService::setDeviceOptionsHook([](Platform::Gpu::DeviceOptions& o) { o.fragmentOrdering = false; });
  TestSupport::MessageBoxRecorder boxes;
  bool ordered = true;
  {
    App::Application app;
    App::HolderStack holders;
    // Start-up up to the GPU: the box comes while the device is made, before any window exists.
    for (const App::StartupStep& s : app.startupSteps) {
      if (s.step > 12) break;
      if (s.run) s.run(holders);
    }
    ordered = Media::Direct3DService::Get().device->rasterizerOrderedViews();
    holders.releaseAll();
  }
  Media::Direct3DService::setDeviceOptionsHook(nullptr);
  EXPECT_FALSE(ordered);
  ASSERT_EQ(boxes.requests.size(), 1u);
  const Dialog::MessageBoxRequest& box = boxes.requests[0];
  EXPECT_EQ(box.text, "D3D ROVs not supported.\n\n一部の機能が正しく動作しない可能性があります");
  EXPECT_EQ(box.caption, "Kinelo Cutlay2");
  EXPECT_EQ(box.flags, static_cast<uint32_t>(Platform::MessageBox::IconWarning | Platform::MessageBox::TaskModal));
  EXPECT_EQ(box.owner, nullptr);
}

}  // namespace
