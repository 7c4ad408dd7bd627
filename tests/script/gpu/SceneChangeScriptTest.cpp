// Scene changes from script files: the script runs with the transition's progress.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "effects/objects/BasicOutput.h"
#include "foundation/Singleton.h"
#include "script/ScriptEffect.h"
#include "script/ScriptService.h"
#include "tests/render/gpu/RenderTestSupport.h"
#include "tests/script/gpu/ScriptFileEffect.h"

namespace {

using RenderTest::Pixel;

class SceneChangeScriptTest : public RenderTest::DrawingRenderFixture {
 protected:
  // An instance of a scene-change script file holding the text, as the registry makes one.
  std::shared_ptr<Effect::SceneChangeScript> sceneChangeScript(const std::string& text) {
    return ScriptGpuTest::scriptFileEffect<Effect::SceneChangeScript>(L"Fade", text, prototypes);
  }
  std::shared_ptr<Edit::Object> addSquare(Edit::Scene& scene, Pixel color, int32_t start, int32_t end) {
    return addObject(scene, 0,
                     {std::make_shared<RenderTest::SolidInput>(color, 20, 20), std::make_shared<Effect::VideoOutput>()},
                     start, end);
  }
  // What the script printed, in order.
  std::vector<std::string> printed() {
    std::vector<std::string> out;
    for (const GpuTest::LogLine& line : logLines()) {
      if (line.type == "SCRIPT" && line.place == "Fade") out.push_back(line.text);
    }
    return out;
  }

  System::Singleton<Plugin::ScriptService> scripts;
  std::vector<std::shared_ptr<Effect::EffectBase>> prototypes;
};

// A red square until frame 4, a blue one from frame 5, the script scene change over frames 5 to 9:
// each frame's run reads the progress from 0 at the first frame to 1 at the last, and gets the
// picture the layer showed before the change began as its object's image.
TEST_F(SceneChangeScriptTest, TheScriptReadsTheProgressOfEachFrame) {
  Edit::Scene& scene = scene160();
  addSquare(scene, {1, 0, 0, 1}, 0, 4);
  addSquare(scene, {0, 0, 1, 1}, 5, 20);
  auto change = std::make_shared<Edit::Object>(nullptr);
  change->layer = 1;
  change->start = 5;
  change->end = 9;
  change->effects = {
      sceneChangeScript("debug_print(string.format(\"t=%.4f %dx%d\", obj.getvalue(\"scenechange\"), obj.w, obj.h))")};
  placeObject(scene, change);
  for (int32_t f = 5; f <= 9; ++f) {
    const RenderTest::FrameResult r = render(Render::RenderTaskType::OneOff, 1, f);
    ASSERT_TRUE(r.completed) << f;
  }
  const std::vector<std::string> expected = {"t=0.0000 160x90", "t=0.2500 160x90", "t=0.5000 160x90", "t=0.7500 160x90",
                                             "t=1.0000 160x90"};
  EXPECT_EQ(printed(), expected);
  EXPECT_TRUE(linesOf("Effect::SceneChangeScript::controlVideo").empty());
}

}  // namespace
