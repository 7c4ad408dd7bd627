// How the scene preview follows the timeline through the scene objects of the scene it shows: which
// objects it follows, and the frame at which they show the edited scene's cursor frame.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "project/LayerEntry.h"
#include "project/Scene.h"
#include "tests/project/ProjectTestSupport.h"
#include "ui/preview/ScenePreviewComponent.h"

namespace {

using Component::ScenePreviewComponent;

constexpr int32_t kEdited = 3;

// A scene clip: it shows scene `shows`, and answers the time within the object at which it shows the
// asked frame (none: it does not show it). It records the object length it was handed.
class SceneClipEffect final : public ProjectTest::TestEffect {
 public:
  SceneClipEffect(int32_t shows, std::optional<double> answer, uint8_t kind = 1)
      : TestEffect({L"シーン", kind, 1, 1}), shows(shows), answer(answer) {}
  bool isReferenceScene(const Edit::Scene& scene) override { return scene.id == shows; }
  bool getReferenceSceneTime(const Edit::Scene&, int32_t, double& time) override {
    lengths.push_back(time);
    if (!answer) return false;
    time = *answer;
    return true;
  }
  int32_t shows;
  std::optional<double> answer;
  std::vector<double> lengths;
};

class ScenePreviewLinkTest : public ProjectTest::RegistryFixture {
 protected:
  ScenePreviewLinkTest() : shown(1, 1), edited(kEdited, 2) {}

  // An object whose chain is exactly the given effects.
  std::shared_ptr<Edit::Object> place(int32_t layer, int32_t start, int32_t end,
                                      std::vector<std::shared_ptr<Effect::EffectBase>> effects) {
    std::shared_ptr<Edit::Object> object = shown.createObject(L"図形", layer, start, end);
    object->effects = std::move(effects);
    shown.relayoutObjects();
    return object;
  }
  std::shared_ptr<Edit::Object> clip(int32_t layer, int32_t start, int32_t end, std::optional<double> answer) {
    return place(layer, start, end, {std::make_shared<SceneClipEffect>(kEdited, answer)});
  }
  std::optional<int32_t> linkedFrame(int32_t editedFrame, int32_t current) {
    return ScenePreviewComponent::findLinkedFrame(
        shown, edited, ScenePreviewComponent::collectLinkedObjects(shown, edited), editedFrame, current);
  }

  Edit::Scene shown;
  Edit::Scene edited;
};

TEST_F(ScenePreviewLinkTest, TheLinkedObjectsAreThoseWhoseEffectsShowTheEditedScene) {
  const auto first = clip(2, 0, 99, 0.0);
  place(0, 0, 99, {std::make_shared<SceneClipEffect>(7, 0.0)});  // another scene
  const auto twice = place(4, 0, 99,
                           {std::make_shared<SceneClipEffect>(kEdited, 0.0), std::make_shared<SceneClipEffect>(7, 0.0),
                            std::make_shared<SceneClipEffect>(kEdited, 0.0, 3)});
  const auto earlier = clip(0, 200, 299, 0.0);
  const ScenePreviewComponent::ObjectList linked = ScenePreviewComponent::collectLinkedObjects(shown, edited);
  // In layer order, once per effect that shows the edited scene.
  EXPECT_EQ(linked, (ScenePreviewComponent::ObjectList{earlier, first, twice, twice}));
  EXPECT_TRUE(ScenePreviewComponent::collectLinkedObjects(shown, shown).empty());
}

TEST_F(ScenePreviewLinkTest, TheFrameIsWhereAnObjectShowsTheCursorAndTheNearestWins) {
  struct Case {
    const char* what;
    int32_t current;
    std::optional<int32_t> frame;
  };
  // 30 fps: [100, 399] shows the cursor at 2.0 s into it, [500, 799] at 1.0 s.
  clip(0, 100, 399, 2.0);
  clip(1, 500, 799, 1.0);
  const Case cases[] = {{"nearer to the first", 0, 160},
                        {"nearer to the second", 600, 530},
                        {"equally far: the one found first", 345, 160},
                        {"just past the middle", 346, 530}};
  for (const Case& c : cases) EXPECT_EQ(linkedFrame(60, c.current), c.frame) << c.what;
}

TEST_F(ScenePreviewLinkTest, ObjectsThatCannotShowTheCursorGiveNoFrame) {
  struct Case {
    const char* what;
    int32_t layer;
    int32_t start, end;
    std::optional<double> answer;
    bool hideLayer;
    std::optional<int32_t> frame;
  };
  const Case cases[] = {
      {"the reference", 0, 100, 399, 2.0, false, 160},
      {"on a hidden layer", 0, 100, 399, 2.0, true, std::nullopt},
      {"the cursor is not shown", 0, 100, 399, std::nullopt, false, std::nullopt},
      {"a time past the object's end", 0, 100, 399, 10.0, false, std::nullopt},
      {"the object's last frame", 0, 100, 399, 299.0 / 30, false, 399},
      {"a time before its start", 0, 100, 399, -0.5, false, std::nullopt},
  };
  for (const Case& c : cases) {
    shown.clear();
    clip(c.layer, c.start, c.end, c.answer);
    shown.layers[0]->layer->hide = c.hideLayer;
    EXPECT_EQ(linkedFrame(60, 0), c.frame) << c.what;
  }
  // Not on a layer any more.
  shown.clear();
  const auto object = clip(0, 100, 399, 2.0);
  const ScenePreviewComponent::ObjectList linked = ScenePreviewComponent::collectLinkedObjects(shown, edited);
  object->layer = -1;
  EXPECT_EQ(ScenePreviewComponent::findLinkedFrame(shown, edited, linked, 60, 0), std::nullopt);
}

TEST_F(ScenePreviewLinkTest, AnEffectSwitchedOffEndsTheWalkUnlessItIsAFilter) {
  auto input = std::make_shared<SceneClipEffect>(0, std::nullopt);
  auto filter = std::make_shared<SceneClipEffect>(0, std::nullopt, 3);
  auto shows = std::make_shared<SceneClipEffect>(kEdited, 2.0, 3);
  place(0, 100, 399, {input, filter, shows});
  filter->disabled = true;
  EXPECT_EQ(linkedFrame(60, 0), 160) << "a filter switched off is passed over";
  input->disabled = true;
  EXPECT_EQ(linkedFrame(60, 0), std::nullopt) << "the input switched off stops the walk";
  shows->lengths.clear();
  input->disabled = false;
  shows->disabled = true;
  EXPECT_EQ(linkedFrame(60, 0), std::nullopt) << "the clip itself switched off";
  EXPECT_TRUE(shows->lengths.empty());
}

TEST_F(ScenePreviewLinkTest, TimesBecomeFramesOfTheShownScene) {
  // The object's length in seconds goes in; the time that comes back is counted in the shown
  // scene's frames, an offset that is whole in decimal not cut one short.
  struct Case {
    int32_t rate, scale;
    double answer;
    double length;
    int32_t frame;
  };
  const Case cases[] = {{30, 1, 2.0, 10.0, 160},
                        {100, 1, 0.29, 3.0, 129},
                        {30000, 1001, 1.001, 300 * 1001 / 30000.0, 130},
                        {24, 1, 0.99, 12.5, 123}};
  for (const Case& c : cases) {
    shown.clear();
    shown.videoRate = c.rate;
    shown.videoScale = c.scale;
    auto effect = std::make_shared<SceneClipEffect>(kEdited, c.answer);
    place(0, 100, 399, {effect});
    EXPECT_EQ(linkedFrame(60, 0), c.frame) << c.rate << "/" << c.scale << " at " << c.answer;
    ASSERT_EQ(effect->lengths.size(), 1u);
    EXPECT_DOUBLE_EQ(effect->lengths[0], c.length);
  }
}

}  // namespace
