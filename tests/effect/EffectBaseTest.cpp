/*
 * Drives the effect base class through a small filter, then checks the plain output values that
 * effects hand on. The filter overrides creation and resource sharing and leaves the rest to the
 * base, so the tests can see which operations fail with a message and which answer with a neutral
 * value. The later tests feed item values through the helpers for standard output and audio gains
 * and compare the resulting view. Effect ids and the installed translator outlive a single test,
 * so id checks compare relative values and the translator is removed again.
 */
#include "effect/EffectBase.h"

#include <gtest/gtest.h>

#include <functional>

#include "effect/AnchorList.h"
#include "effect/EffectContext.h"
#include "effect/EffectItemNumber.h"
#include "effect/LayerMatrix.h"
#include "effect/TextTranslator.h"
#include "tests/effect/EffectTestSupport.h"

namespace {

// A filter with one number item and a shared resource, as the built-in filters have.
class FanFilter : public Effect::EffectBase {
 public:
  // Stands for data that is created once per definition. The nonzero count lets a test tell that
  // the shared object is still intact after one holder is gone.
  struct CommonResource {
    int shaderCount = 3;
  };

  FanFilter()
      : EffectBase(L"扇クリッピング", Effect::EffectKind::Filter, Effect::EffectMedia::Video,
                   Effect::EffectMenuClass::Video) {
    label = L"クリッピング";
    filterObject = true;
  }

  // The new instance starts with an empty resource; the caller has to follow up with
  // shareResource() before it can use one.
  std::shared_ptr<Effect::EffectBase> create() const override { return std::make_shared<FanFilter>(); }
  void createResource() override { resource = std::make_shared<CommonResource>(); }
  // Copies the pointer, not the resource, so both instances own the same object. The cast to a
  // reference throws std::bad_cast if the prototype is another kind of effect.
  void shareResource(const Effect::EffectBase& prototype) override {
    resource = dynamic_cast<const FanFilter&>(prototype).resource;
  }

  // Each item receives the base's list, which is already constructed when these members are
  // initialised. Swapping the two declarations would swap their places in the list and break the
  // display order checked below.
  Effect::EffectItemNumber angle{items, L"角度", 0, -3600, 3600, 0.1};
  Effect::EffectItemNumber width{items, L"幅", 100, 0, 1000, 1};
  std::shared_ptr<CommonResource> resource;
};

using EffectTest::errorOf;

TEST(EffectBaseTest, HeaderAndItemsInDisplayOrder) {
  FanFilter f;
  EXPECT_STREQ(f.name, L"扇クリッピング");
  EXPECT_EQ(f.kind, Effect::EffectKind::Filter);
  EXPECT_EQ(f.media, Effect::EffectMedia::Video);
  EXPECT_EQ(f.flag, Effect::EffectMenuClass::Video);
  EXPECT_STREQ(f.label, L"クリッピング");
  EXPECT_TRUE(f.filterObject);
  EXPECT_FALSE(f.hidden || f.locked || f.disabled || f.frameControl || f.valuesRestored || f.flushCameraFirst ||
               f.switchByLabel);
  // Stops the test here on a wrong count, because the next lines index the list.
  ASSERT_EQ(f.items.size(), 2u);
  EXPECT_EQ(f.items[0], &f.angle);
  EXPECT_EQ(f.items[1], &f.width);
}

// With a at n, b gets n+1, c n+2, d n+3 and e n+4. Any other effect constructed in between would
// shift these numbers.
TEST(EffectBaseTest, IdsComeFromOneCounterAndAreNeverReused) {
  FanFilter a;
  const std::shared_ptr<Effect::EffectBase> b = a.create();
  // Kept as a copy so the comparison does not depend on b.
  const int64_t bId = b->id;
  FanFilter c;
  EXPECT_EQ(bId, a.id + 1);
  EXPECT_EQ(c.id, bId + 1);
  // Destroying an instance frees no id for reuse.
  FanFilter* raw = nullptr;
  {
    auto d = std::make_unique<FanFilter>();
    raw = d.get();
    EXPECT_EQ(raw->id, c.id + 1);
  }
  // d took c.id + 1 and is gone by now; a counter that handed its number out again would give e
  // that value instead of c.id + 2.
  FanFilter e;
  EXPECT_EQ(e.id, c.id + 2);
}

TEST(EffectBaseDeathTest, FirstEffectOfAFreshProcessHasIdOne) {
  // The threadsafe style runs the test binary anew for the child, so the id counter starts from
  // its initial value. A plain fork would inherit the ids used up by earlier tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child can report back just through its exit code: 0 when the first id is 1, otherwise 1,
  // which fails the expectation.
  EXPECT_EXIT(
      {
        FanFilter first;
        std::exit(first.id == 1 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(EffectBaseTest, UnprovidedOperationsReportNotImplement) {
  FanFilter f;
  Effect::EffectContext c;
  // Pairs each operation with the qualified name its error has to carry, so a message copied from
  // a neighbouring operation is caught.
  const struct {
    const char* place;
    std::function<void()> call;
  } cases[] = {
      {"Effect::EffectBase::inputVideo", [&] { f.inputVideo(c); }},
      {"Effect::EffectBase::outputVideo",
       [&] { f.outputVideo(c, *reinterpret_cast<Media::RenderBuffer*>(&c), nullptr); }},
      {"Effect::EffectBase::getOutputView", [&] { f.getOutputView(c); }},
      {"Effect::EffectBase::filterVideo", [&] { f.filterVideo(c, nullptr); }},
      {"Effect::EffectBase::inputAudio", [&] { f.inputAudio(c); }},
      {"Effect::EffectBase::outputAudio",
       [&] { f.outputAudio(c, *reinterpret_cast<Media::AudioBuffer*>(&c), nullptr); }},
      {"Effect::EffectBase::filterAudio", [&] { f.filterAudio(c, nullptr); }},
      {"Effect::EffectBase::getLayerRange", [&] { f.getLayerRange(); }},
      {"Effect::EffectBase::getWaveformPosition", [&] { f.getWaveformPosition(c); }},
      {"Effect::EffectBase::getReferenceSceneTime",
       [&] {
         double t = 0;
         f.getReferenceSceneTime(*reinterpret_cast<const Edit::Scene*>(&c), 0, t);
       }},
      {"Effect::EffectBase::anchorEvent",
       [&] {
         Anchor::AnchorDrag drag;
         f.anchorEvent(drag);
       }},
  };
  for (const auto& k : cases) {
    const std::string text = errorOf(k.call);
    // The text is searched rather than compared whole, so details around the message may change.
    // The name is looked up with "()" appended, for example "Effect::EffectBase::inputVideo()".
    EXPECT_NE(text.find("not implement."), std::string::npos) << k.place << ": " << text;
    EXPECT_NE(text.find(std::string(k.place) + "()"), std::string::npos) << text;
  }
}

TEST(EffectBaseTest, FiltersReleaseThePictureTheyCannotFilter) {
  FanFilter f;
  Effect::EffectContext c;
  auto picture = std::make_shared<int>(7);
  // Observes the object without owning it. The rvalue pointer cast further down takes over the
  // reference held by picture, so no owner is left in the test.
  std::weak_ptr<int> watch = picture;
  // Passing the only reference: the base must drop it before it reports the error.
  EXPECT_THROW(f.filterVideo(c, std::reinterpret_pointer_cast<Media::ResourceBuffer>(std::move(picture))),
               std::runtime_error);
  EXPECT_TRUE(watch.expired());
  auto sound = std::make_shared<int>(8);
  std::weak_ptr<int> watchSound = sound;
  EXPECT_THROW(f.filterAudio(c, std::reinterpret_pointer_cast<Media::AudioBuffer>(std::move(sound))),
               std::runtime_error);
  EXPECT_TRUE(watchSound.expired());
}

// These operations are optional for an effect: unlike the ones that report an error, they do
// nothing or return a value meaning none, such as nullptr, 0 or false.
TEST(EffectBaseTest, OperationsWithDefaultsAnswerQuietly) {
  FanFilter f;
  Effect::EffectContext c;
  Effect::EffectItemEvent event;
  EXPECT_NO_THROW(f.preInputVideo(c));
  EXPECT_NO_THROW(f.outputAnchor(c, 1920, 1080));
  EXPECT_NO_THROW(f.controlVideo(c));
  EXPECT_NO_THROW(f.preInputAudio(c));
  EXPECT_NO_THROW(f.controlAudio(c));
  EXPECT_EQ(f.getDefaultFigure(), nullptr);
  EXPECT_EQ(f.getTrackInfo(0), 0);
  EXPECT_EQ(f.getTrackInfo(1), 0);
  EXPECT_EQ(f.getSourceSize(), 0u);
  EXPECT_EQ(f.getInputMovieEffect(), nullptr);
  EXPECT_EQ(f.getWaveform(c), nullptr);
  EXPECT_FALSE(f.isReferenceScene(*reinterpret_cast<const Edit::Scene*>(&c)));
  // -1 stands for no scene here, as 0 would be a possible index.
  EXPECT_EQ(f.getReferenceScene(), -1);
  EXPECT_FALSE(f.onItemEvent(event));
  EXPECT_FALSE(f.acceptDropFile(L"/tmp/a.png"));
}

TEST(EffectBaseTest, InstancesOfOneDefinitionShareTheCommonResource) {
  FanFilter prototype;
  // Must come before sharing, since the instances copy whatever pointer the prototype holds at
  // that moment.
  prototype.createResource();
  std::shared_ptr<Effect::EffectBase> a = prototype.create();
  std::shared_ptr<Effect::EffectBase> b = prototype.create();
  a->shareResource(prototype);
  b->shareResource(prototype);
  auto& fa = static_cast<FanFilter&>(*a);
  auto& fb = static_cast<FanFilter&>(*b);
  ASSERT_NE(fa.resource, nullptr);
  EXPECT_EQ(fa.resource, fb.resource);
  EXPECT_EQ(fa.resource, prototype.resource);
  // A weak reference leaves the owner count alone, so it shows whether b and the prototype keep
  // the resource alive once a is destroyed.
  std::weak_ptr<FanFilter::CommonResource> watch = fb.resource;
  // Destroys the object fa refers to; from here on just fb may be used.
  a.reset();
  EXPECT_FALSE(watch.expired());
  EXPECT_EQ(fb.resource->shaderCount, 3);
}

// Knows a single name and passes other text through. It also records the section it was asked for,
// so the test can check the lookup key as well as the result.
class PrefixTranslator : public Effect::TextTranslator {
 public:
  bool active = true;
  bool isActive() const override { return active; }
  std::wstring translate(const std::wstring& text, const wchar_t* section) const override {
    lastSection = section;
    if (text == L"扇クリッピング") return L"Fan clipping";
    return text;
  }
  std::wstring translateText(const std::wstring& text) const override { return text; }
  // Mutable because translate() is const but has to leave a trace of its call.
  mutable std::wstring lastSection;
};

TEST(EffectBaseTest, DisplayNameIsTranslatedOnlyWhileALanguageIsActive) {
  FanFilter f;
  EXPECT_EQ(f.getDisplayName(), L"扇クリッピング");
  PrefixTranslator translator;
  // The translator is a local object that stays registered by address, so it has to be uninstalled
  // before the test returns.
  Effect::TextTranslator::install(&translator);
  EXPECT_EQ(f.getDisplayName(), L"Fan clipping");
  // The effect passes its own name as the section, not its label.
  EXPECT_EQ(translator.lastSection, L"扇クリッピング");
  // Switching the flag off without uninstalling shows that the state is asked on each call and
  // that no translated name is cached.
  translator.active = false;
  EXPECT_EQ(f.getDisplayName(), L"扇クリッピング");
  Effect::TextTranslator::install(nullptr);
}

TEST(OutputViewTest, CopiesShareTheLayerShift) {
  Effect::OutputView view;
  view.x = 5;
  // The shift ends up in the matrix relative to the size and doubled, with y turned round: 2 * 10
  // / 100 = 0.2 and -2 * 20 / 100 = -0.4.
  view.layerMatrix = std::make_shared<Media::LayerMatrix>(Media::LayerMatrix::make(10, 20, 100, 100));
  Effect::OutputView copy = view;
  EXPECT_EQ(copy.x, 5);
  EXPECT_EQ(copy.shine, 0.7f);
  EXPECT_EQ(copy.layerMatrix, view.layerMatrix);
  EXPECT_EQ(view.layerMatrix.use_count(), 2);
  EXPECT_FLOAT_EQ(view.layerMatrix->matrix.m[3][0], 0.2f);
  EXPECT_FLOAT_EQ(view.layerMatrix->matrix.m[3][1], -0.4f);
  // Moving hands over the reference held by copy, so the count stays at two: view and moved.
  Effect::OutputView moved = std::move(copy);
  EXPECT_EQ(view.layerMatrix.use_count(), 2);
  EXPECT_EQ(moved.layerMatrix, view.layerMatrix);
}

TEST(OutputViewTest, StandardOutputAppliesTheItemValues) {
  Effect::OutputView base;
  base.x = 10;
  // A starting zoom other than 1 shows that the item's zoom multiplies the incoming one: 50 % of 2
  // is 1.
  base.zoomX = base.zoomY = base.zoomZ = 2;
  base.alpha = 0.8f;
  base.blendMode = 4;
  struct Case {
    const char* what;
    Effect::StandardOutputValues values;
    bool leavePosition;
    float x, zoomX, zoomY, alpha;
    int32_t blend;
  };
  Effect::StandardOutputValues moved;
  moved.x = 5;
  Effect::StandardOutputValues zoomed;
  zoomed.zoom = 50;
  Effect::StandardOutputValues wide;
  wide.aspect = 100;
  // The sign of the aspect picks the axis that shrinks: positive values reduce x, negative ones y,
  // and 100 either way reaches zero.
  Effect::StandardOutputValues tall;
  tall.aspect = -100;
  Effect::StandardOutputValues half;
  half.aspect = 50;
  // Transparency scales the incoming alpha: 0.8 * (1 - 0.25) = 0.6. In the same case aspect 50
  // halves zoomX from 2 to 1.
  half.transparency = 25;
  Effect::StandardOutputValues blend0;
  Effect::StandardOutputValues blend45;
  blend45.blendMode = 45;
  // Out of range below, this becomes 0 and does not fall back to the incoming mode 4 as an item
  // value of 0 does.
  Effect::StandardOutputValues blendNeg;
  blendNeg.blendMode = -3;
  const Case cases[] = {
      {"position", moved, false, 15, 2, 2, 0.8f, 4},
      {"position left out", moved, true, 10, 2, 2, 0.8f, 4},
      {"zoom 50 %", zoomed, false, 10, 1, 1, 0.8f, 4},
      {"aspect 100 flattens x", wide, false, 10, 0, 2, 0.8f, 4},
      {"aspect -100 flattens y", tall, false, 10, 2, 0, 0.8f, 4},
      {"aspect 50, transparency 25", half, false, 10, 1, 2, 0.6f, 4},
      {"blend 0 keeps the context's", blend0, false, 10, 2, 2, 0.8f, 4},
      {"blend above 30", blend45, false, 10, 2, 2, 0.8f, 30},
      {"blend below 0", blendNeg, false, 10, 2, 2, 0.8f, 0},
  };
  for (const Case& k : cases) {
    const Effect::OutputView v = Effect::applyStandardOutput(base, k.values, k.leavePosition);
    EXPECT_FLOAT_EQ(v.x, k.x) << k.what;
    EXPECT_FLOAT_EQ(v.zoomX, k.zoomX) << k.what;
    EXPECT_FLOAT_EQ(v.zoomY, k.zoomY) << k.what;
    EXPECT_FLOAT_EQ(v.alpha, k.alpha) << k.what;
    EXPECT_EQ(v.blendMode, k.blend) << k.what;
  }
}

TEST(OutputViewTest, AudioGainsFromVolumeAndBalance) {
  struct Case {
    double volume, balance;
    float left, right;
  };
  // Balance lowers one side and leaves the other at full volume: 0.25 gives left 1 - 0.25 = 0.75,
  // -0.5 gives right 0.5. A balance of 3 acts like 1, so left is 0 and not negative.
  const Case cases[] = {
      {100, 0, 1, 1}, {50, 0, 0.5f, 0.5f}, {100, 0.25, 0.75f, 1}, {100, -0.5, 1, 0.5f}, {200, 1, 0, 2}, {100, 3, 0, 1},
  };
  for (const Case& k : cases) {
    Effect::OutputView v;
    // For audio, x carries the left gain and y the right one.
    v.x = 1;
    v.y = 1;
    Effect::applyAudioGains(v, k.volume, k.balance);
    EXPECT_FLOAT_EQ(v.x, k.left) << k.volume << " " << k.balance;
    EXPECT_FLOAT_EQ(v.y, k.right) << k.volume << " " << k.balance;
  }
}

}  // namespace
