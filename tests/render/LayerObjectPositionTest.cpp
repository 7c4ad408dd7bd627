// Where the layer-object item finds another layer's object: its output's view at the context's
// frame, in a scene built in memory.
#include "render/LayerObjectPosition.h"

#include <gtest/gtest.h>

#include "effect/EffectBase.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderObject.h"

namespace {

// An effect of the given kind and media; as an output its view is the context's moved by its shift
// plus the frame it sees, so the copy of the context it is handed can be told apart.
class ViewEffect final : public Effect::EffectBase {
 public:
  ViewEffect(Effect::EffectKind kind, Effect::EffectMedia media, float shift = 0)
      : EffectBase(L"view", kind, media, static_cast<Effect::EffectMenuClass>(media)), shift(shift) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return nullptr; }
  Effect::OutputView getOutputView(Effect::EffectContext& context) override {
    Effect::OutputView v = context.view;
    v.x += shift;
    v.y += static_cast<float>(context.frame - context.object->start);
    return v;
  }
  float shift;
};

using Kind = Effect::EffectKind;
using Media = Effect::EffectMedia;

class LayerObjectPositionTest : public testing::Test {
 protected:
  LayerObjectPositionTest() : scene(0, 0) {
    context.scene = &scene;
    context.frame = 10;
    context.time = 10;
    context.view.x = 7;
  }
  void add(int32_t layer, std::vector<std::shared_ptr<Effect::EffectBase>> effects, int32_t start = 0) {
    auto object = std::make_shared<Edit::Object>(nullptr);
    object->start = start;
    object->end = 50;
    object->layer = layer;
    object->effects = std::move(effects);
    scene.ensureLayer(layer);
    scene.layers[static_cast<size_t>(layer)]->objects.push_back(object);
    scene.layers[static_cast<size_t>(layer)]->orderDirty = true;
    scene.relayoutObjects();
  }
  static std::shared_ptr<Effect::EffectBase> effect(Kind kind, Media media, float shift = 0) {
    return std::make_shared<ViewEffect>(kind, media, shift);
  }

  Edit::Scene scene;
  Render::RenderObject context;
};

TEST_F(LayerObjectPositionTest, TheOutputOfAVideoInputObjectGivesTheView) {
  add(0, {effect(Kind::Input, Media::Video), effect(Kind::Output, Media::Video, 100)}, 4);
  add(1, {effect(Kind::Input, Media::Audio), effect(Kind::Output, Media::Audio, 200)});
  add(2, {effect(Kind::Input, Media::VideoAudio), effect(Kind::Output, Media::VideoAudio, 300)});
  add(3, {effect(Kind::Filter, Media::Video), effect(Kind::Filter, Media::Video)});          // a filter object
  add(4, {effect(Kind::Input, Media::Video)});                                               // no output
  add(5, {effect(Kind::Input, Media::Video), effect(Kind::Output, Media::Video, 500)}, 20);  // not yet
  add(6, {effect(Kind::Input, Media::Video), effect(Kind::Output, Media::Video, 600)});
  scene.layers[6]->layer->hide = true;
  struct Case {
    int32_t layer;
    bool found;
    float x;
  };
  for (const Case& k : {Case{0, true, 107}, Case{1, false, 0}, Case{2, true, 307}, Case{3, false, 0}, Case{4, false, 0},
                        Case{5, false, 0}, Case{6, false, 0}, Case{7, false, 0}, Case{-1, false, 0}}) {
    const std::optional<Effect::OutputView> view = Render::layerObjectView(context, k.layer);
    ASSERT_EQ(view.has_value(), k.found) << k.layer;
    if (!view) continue;
    EXPECT_FLOAT_EQ(view->x, k.x) << k.layer;
  }
  // The output sees its own object at the context's frame (6 frames after layer 0's start); the
  // caller's context is left as it was.
  EXPECT_FLOAT_EQ(Render::layerObjectView(context, 0)->y, 6);
  EXPECT_EQ(context.object, nullptr);
  EXPECT_FLOAT_EQ(context.view.x, 7);
}

TEST_F(LayerObjectPositionTest, OnlyVideoContextsAsk) {
  add(0, {effect(Kind::Input, Media::Video), effect(Kind::Output, Media::Video, 100)});
  Effect::EffectContext audio;
  audio.scene = &scene;
  audio.renderKind = Effect::EffectContext::RenderKind::Audio;
  EXPECT_FALSE(Render::layerObjectView(audio, 0).has_value());
  Render::RenderObject sceneless;
  EXPECT_FALSE(Render::layerObjectView(sceneless, 0).has_value());
}

}  // namespace
