// The handles of the standard drawing output as the video worker's scene walk collects them for
// the frames of the edit preview.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "effect/AnchorList.h"
#include "effects/anchor/AnchorEffects.h"
#include "effects/objects/BasicOutput.h"
#include "tests/render/gpu/RenderTestSupport.h"

namespace {

using RenderTest::Pixel;

// The kind and id of every handle a request's completion received.
struct Handle {
  int32_t kind;
  uint32_t id;
  bool operator==(const Handle&) const = default;
};

class AnchorWalkTest : public RenderTest::RenderFixture {
 protected:
  std::vector<Handle> handlesOf(Render::RenderTaskType type, int32_t frame) {
    std::vector<Handle> handles;
    worker->requestRenderingFrame(type, 0, frame, [&](int32_t, Media::RenderBuffer&, Anchor::AnchorList& anchors) {
      std::lock_guard guard(resultMutex);
      for (const Anchor::AnchorItem& item : anchors.items) {
        handles.push_back({item.kind, item.id});
        if (item.kind == 9) outline = item.points;
      }
    });
    waitIdle();
    std::lock_guard guard(resultMutex);
    return handles;
  }
  std::vector<Anchor::AnchorItem::Point> outline;
};

TEST_F(AnchorWalkTest, EditPreviewFramesCarryTheDrawnObjectsOutlineAndCentre) {
  Edit::Scene& scene = makeScene(0);  // 16 x 8
  auto output = std::make_shared<Effect::VideoOutput>();
  output->x.values = {400};  // 4 px right
  std::shared_ptr<Edit::Object> object =
      addObject(scene, 0, {std::make_shared<RenderTest::SolidInput>(Pixel{1, 0, 0, 1}, 8, 4), output});
  scene.setFocusObject(object);
  const std::vector<Handle> expected = {{9, Effect::AnchorId::kCurrentValue}, {2, 0}};
  EXPECT_EQ(handlesOf(Render::RenderTaskType::EditPreview, 0), expected);
  // The 8 x 4 picture centred 4 px right of the frame's centre: x from 0 to 8 of 16, y -2 .. 2 of 8.
  ASSERT_EQ(outline.size(), 4u);
  EXPECT_NEAR(outline[0].x, 0.0f, 1e-5);
  EXPECT_NEAR(outline[0].y, 0.5f, 1e-5);
  EXPECT_NEAR(outline[2].x, 1.0f, 1e-5);
  EXPECT_NEAR(outline[2].y, -0.5f, 1e-5);
  EXPECT_TRUE(handlesOf(Render::RenderTaskType::ScenePreview, 0).empty());
  EXPECT_TRUE(handlesOf(Render::RenderTaskType::EditPreview, 100).empty());  // past the object
}

}  // namespace
