#include <gtest/gtest.h>

#include "effect/EffectBase.h"
#include "project/Object.h"
#include "project/Scene.h"

namespace {

class MediaEffect : public Effect::EffectBase {
 public:
  MediaEffect(Effect::EffectKind kind, Effect::EffectMedia media)
      : EffectBase(L"media", kind, media, static_cast<Effect::EffectMenuClass>(media)) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return nullptr; }
};

TEST(SceneActiveObjectTest, MediaFitsTheModeAsTheWalksAskIt) {
  // Rows: media 1 video, 2 audio, 3 both, 4 camera light; columns: modes 0..5.
  const bool fits[4][6] = {
      {true, true, false, true, false, false},
      {true, false, true, true, false, false},
      {true, true, true, true, false, false},
      {true, false, false, false, true, false},
  };
  for (uint8_t media = 1; media <= 4; ++media) {
    for (int32_t mode = 0; mode <= 5; ++mode) {
      EXPECT_EQ(Edit::Scene::mediaFitsMode(static_cast<Effect::EffectMedia>(media), mode), fits[media - 1][mode])
          << int(media) << " " << mode;
    }
  }
}

TEST(SceneActiveObjectTest, OnlyAnActiveObjectOfAVisibleLayerAtTheFrameIsFound) {
  Edit::Scene scene(0, 0);
  const auto add = [&](int32_t layer, std::vector<std::shared_ptr<Effect::EffectBase>> effects) {
    auto object = std::make_shared<Edit::Object>(nullptr);
    object->start = 10;
    object->end = 20;
    object->layer = layer;
    object->effects = std::move(effects);
    scene.ensureLayer(layer);
    scene.layers[layer]->objects.push_back(object);
    return object;
  };
  auto video = add(0, {std::make_shared<MediaEffect>(Effect::EffectKind::Input, Effect::EffectMedia::Video)});
  auto off = add(1, {std::make_shared<MediaEffect>(Effect::EffectKind::Input, Effect::EffectMedia::Video)});
  off->effects[0]->disabled = true;
  auto filterObject = add(2, {std::make_shared<MediaEffect>(Effect::EffectKind::Filter, Effect::EffectMedia::Video), std::make_shared<MediaEffect>(Effect::EffectKind::Filter, Effect::EffectMedia::Video)});
  filterObject->effects[0]->disabled = true;
  auto hidden = add(3, {std::make_shared<MediaEffect>(Effect::EffectKind::Input, Effect::EffectMedia::Video)});
  scene.layerEntry(3).layer->hide = true;
  scene.relayoutObjects();

  EXPECT_EQ(scene.findActiveObject(0, 15, 1), video);
  EXPECT_EQ(scene.findActiveObject(0, 15, 2), nullptr);
  EXPECT_EQ(scene.findActiveObject(0, 21, 1), nullptr);
  EXPECT_EQ(scene.findActiveObject(1, 15, 1), nullptr);
  EXPECT_EQ(scene.findActiveObject(2, 15, 1), filterObject);
  filterObject->effects[1]->disabled = true;
  EXPECT_EQ(scene.findActiveObject(2, 15, 1), nullptr);
  EXPECT_EQ(scene.findActiveObject(3, 15, 1), nullptr);
  EXPECT_EQ(scene.findActiveObject(9, 15, 1), nullptr);
  EXPECT_EQ(scene.findActiveObject(-1, 15, 1), nullptr);
  (void)hidden;
}

}  // namespace
