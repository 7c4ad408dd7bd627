// Camera effects from script files, run by the camera object that opens the scope.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "effects/objects/BasicOutput.h"
#include "effects/objects/CameraControl.h"
#include "foundation/Singleton.h"
#include "script/ScriptEffect.h"
#include "script/ScriptService.h"
#include "tests/render/gpu/RenderTestSupport.h"
#include "tests/script/gpu/ScriptFileEffect.h"

namespace {

using RenderTest::Pixel;

class CameraScriptTest : public RenderTest::DrawingRenderFixture {
 protected:
  void TearDown() override {
    // The camera's line shader goes before the device.
    camera.reset();
    DrawingRenderFixture::TearDown();
  }

  // An instance of a camera script file holding the text, as the registry makes one.
  std::shared_ptr<Effect::CameraScript> cameraScript(const std::string& text) {
    return ScriptGpuTest::scriptFileEffect<Effect::CameraScript>(L"Test", text, prototypes);
  }
  // The messages of the failed camera script runs, in their order.
  std::vector<std::string> failedRuns() {
    std::vector<std::string> out;
    for (const std::string& text : linesOf("Effect::CameraScript::preInputVideo")) {
      for (const char* name : {"above", "own", "below"}) {
        if (text.find(std::string("fails ") + name) != std::string::npos) out.emplace_back(name);
      }
    }
    return out;
  }

  System::Singleton<Plugin::ScriptService> scripts;
  std::vector<std::shared_ptr<Effect::EffectBase>> prototypes;
  std::shared_ptr<Effect::CameraControl> camera;
};

// The scope begin runs the camera's own camera script and that of a camera filter object on a
// later layer (past an ordinary object), each once a frame; a camera filter object above the
// camera belongs to no scope and never runs, since the walk itself passes over such objects. Each
// failure names its frame: the same failure again would not be reported again.
TEST_F(CameraScriptTest, TheScopeBeginRunsTheCamerasScriptsOnceAFrame) {
  Edit::Scene& scene = scene160();
  addObject(scene, 0, {cameraScript("error('fails above on ' .. obj.frame)")});
  camera = std::make_shared<Effect::CameraControl>();
  camera->createResource();
  addObject(scene, 1, {camera, cameraScript("error('fails own on ' .. obj.frame)")});
  addObject(
      scene, 2,
      {std::make_shared<RenderTest::SolidInput>(Pixel{1, 0, 0, 1}, 20, 20), std::make_shared<Effect::VideoOutput>()});
  addObject(scene, 3, {cameraScript("error('fails below on ' .. obj.frame)")});

  std::vector<std::string> expected;
  for (int32_t f = 0; f < 3; ++f) {
    const RenderTest::FrameResult r = render(Render::RenderTaskType::OneOff, 1, f);
    ASSERT_TRUE(r.completed) << f;
    // A failed camera script leaves the frame to go on: the square is drawn through the camera.
    EXPECT_NEAR(r.at(80, 45)[0], 1, kTolerance) << f;
    EXPECT_NEAR(r.at(80, 45)[3], 1, kTolerance) << f;
    expected.insert(expected.end(), {"own", "below"});
    EXPECT_EQ(failedRuns(), expected) << "after frame " << f;
  }
}

}  // namespace
