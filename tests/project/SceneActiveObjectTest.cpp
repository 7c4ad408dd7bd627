/*
 * Checks which object a scene reports for a layer and a frame, through findActiveObject,
 * getLayerObject and the static rule mediaFitsMode. MediaEffect supplies effects of a chosen kind
 * and media, and addObject pushes objects straight into a layer's list instead of going through
 * the scene's own createObject. Both lookup tests therefore call relayoutObjects after filling the
 * layers and before the first query. Effects are switched off through their disabled flag, in one
 * case between two queries.
 */
#include <gtest/gtest.h>

#include "effect/EffectBase.h"
#include "project/Object.h"
#include "project/Scene.h"

namespace {

class MediaEffect : public Effect::EffectBase {
 public:
  MediaEffect(Effect::EffectKind kind, Effect::EffectMedia media)
      : EffectBase(L"media", kind, media, static_cast<Effect::EffectMenuClass>(media)) {}
  // Gives no copy, so a MediaEffect serves only where it is used as the very instance that was
  // made.
  std::shared_ptr<Effect::EffectBase> create() const override { return nullptr; }
};

// Places an object of the effects on the layer over the frames.
std::shared_ptr<Edit::Object> addObject(Edit::Scene& scene, int32_t layer, int32_t start, int32_t end,
                                        std::vector<std::shared_ptr<Effect::EffectBase>> effects) {
  auto object = std::make_shared<Edit::Object>(nullptr);
  object->start = start;
  object->end = end;
  // This number must name the list the object is pushed into below; a scene takes an object whose
  // layer differs from its list as moved away.
  object->layer = layer;
  object->effects = std::move(effects);
  // Indexing scene.layers is unchecked, so the entry has to exist before the push.
  scene.ensureLayer(layer);
  scene.layers[layer]->objects.push_back(object);
  return object;
}

TEST(SceneActiveObjectTest, MediaFitsTheModeAsTheWalksAskIt) {
  // Rows: media 1 video, 2 audio, 3 both, 4 camera light; columns: modes 0..5.
  const bool fits[4][6] = {
      {true, true, false, true, false, false},
      {true, false, true, true, false, false},
      {true, true, true, true, false, false},
      {true, false, false, false, true, false},
  };
  // Media values start at 1 and rows at 0: media 2 with mode 2 reads fits[1][2], which is true.
  // Mode 0 accepts all four media and mode 5 none.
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
    return addObject(scene, layer, 10, 20, std::move(effects));
  };
  auto video = add(0, {std::make_shared<MediaEffect>(Effect::EffectKind::Input, Effect::EffectMedia::Video)});
  auto off = add(1, {std::make_shared<MediaEffect>(Effect::EffectKind::Input, Effect::EffectMedia::Video)});
  off->effects[0]->disabled = true;
  // The first of the two filters is off, so the object is found only because one enabled effect is
  // enough.
  auto filterObject = add(2, {std::make_shared<MediaEffect>(Effect::EffectKind::Filter, Effect::EffectMedia::Video),
                              std::make_shared<MediaEffect>(Effect::EffectKind::Filter, Effect::EffectMedia::Video)});
  filterObject->effects[0]->disabled = true;
  auto hidden = add(3, {std::make_shared<MediaEffect>(Effect::EffectKind::Input, Effect::EffectMedia::Video)});
  scene.layerEntry(3).layer->hide = true;
  scene.relayoutObjects();

  EXPECT_EQ(scene.findActiveObject(0, 15, 1), video);
  // Same object and frame as above, but mode 2 does not take video.
  EXPECT_EQ(scene.findActiveObject(0, 15, 2), nullptr);
  // The end frame belongs to the object: 10 to 20 covers 20, and 21 is the first frame past it.
  EXPECT_EQ(scene.findActiveObject(0, 21, 1), nullptr);
  EXPECT_EQ(scene.findActiveObject(1, 15, 1), nullptr);
  EXPECT_EQ(scene.findActiveObject(2, 15, 1), filterObject);
  // Switched off after the relayout, and the very next lookup must already see it; the flag is not
  // part of what a relayout prepares.
  filterObject->effects[1]->disabled = true;
  EXPECT_EQ(scene.findActiveObject(2, 15, 1), nullptr);
  EXPECT_EQ(scene.findActiveObject(3, 15, 1), nullptr);
  // Layer numbers past the list and below zero give null instead of an out-of-range access.
  EXPECT_EQ(scene.findActiveObject(9, 15, 1), nullptr);
  EXPECT_EQ(scene.findActiveObject(-1, 15, 1), nullptr);
  (void)hidden;
}

TEST(SceneActiveObjectTest, TheLayerObjectIsMatchedByItsDecidingEffect) {
  using Effect::EffectKind;
  using Effect::EffectMedia;
  Edit::Scene scene(0, 0);
  const auto add = [&](int32_t layer, std::vector<std::shared_ptr<Effect::EffectBase>> effects) {
    return addObject(scene, layer, 0, 9, std::move(effects));
  };
  const auto effect = [](EffectKind kind, EffectMedia media) { return std::make_shared<MediaEffect>(kind, media); };
  auto video = add(0, {effect(EffectKind::Input, EffectMedia::Video), effect(EffectKind::Output, EffectMedia::Video)});
  auto both = add(1, {effect(EffectKind::Input, EffectMedia::VideoAudio)});
  // A filter object whose first filter is off: its next enabled effect, an audio one, decides.
  auto filters =
      add(2, {effect(EffectKind::Filter, EffectMedia::Video), effect(EffectKind::Filter, EffectMedia::Audio)});
  filters->effects[0]->disabled = true;
  auto off = add(3, {effect(EffectKind::Input, EffectMedia::Video)});
  off->effects[0]->disabled = true;
  auto hidden = add(4, {effect(EffectKind::Input, EffectMedia::Video)});
  scene.layerEntry(4).layer->hide = true;
  scene.relayoutObjects();

  struct Case {
    int32_t layer;
    int32_t frame;
    int32_t filter;
    std::shared_ptr<Edit::Object> expected;
  };
  // Objects span frames 0 to 9, so frame 10 misses. Layer 2 answers mode 2 and not mode 1, since
  // its enabled effect is audio; the disabled video filter would have given the reverse. Mode 0
  // takes every media, so the null rows with it fail for another reason: effect off, layer hidden
  // or no such layer.
  const Case cases[] = {
      {0, 5, 0, video},    {0, 5, 1, video},   {0, 5, 3, video},   {0, 5, 2, nullptr}, {0, 5, 5, nullptr},
      {0, 10, 1, nullptr}, {1, 5, 2, both},    {1, 5, 4, nullptr}, {1, 5, 3, both},    {2, 5, 2, filters},
      {2, 5, 1, nullptr},  {3, 5, 0, nullptr}, {4, 5, 0, nullptr}, {7, 5, 0, nullptr}, {-1, 5, 0, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scene.getLayerObject(c.layer, c.frame, c.filter), c.expected)
        << c.layer << " " << c.frame << " " << c.filter;
  }
  filters->effects[1]->disabled = true;
  EXPECT_EQ(scene.getLayerObject(2, 5, 0), nullptr) << "every effect off";
  (void)hidden;
}

}  // namespace
