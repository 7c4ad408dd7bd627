// Objects getting their effects from the real registry.
#include "project/EffectServiceLookup.h"

#include <gtest/gtest.h>

#include "effect/EffectDefine.h"
#include "effect/EffectService.h"
#include "project/Object.h"
#include "tests/effect/RegistryTestSupport.h"
#include "tests/project/ProjectTestSupport.h"

namespace {

using RegistryTest::TestEffect;

// Puts Edit::Object on top of the registry that the base fixture builds, so effect names, defaults
// and copies come from service rather than from a fake.
class EffectServiceLookupTest : public RegistryTest::RegistryFixture {
 protected:
  void SetUp() override {
    RegistryFixture::SetUp();
    // Built after the base SetUp, then installed as a raw pointer: the fixture keeps ownership,
    // and the lookup has to outlive the calls that objects make through it.
    lookup = std::make_unique<Edit::EffectServiceLookup>(build());
    Edit::EffectLookup::install(lookup.get());
  }
  void TearDown() override {
    // Withdrawn before it is destroyed, so the installed pointer never dangles; the base is torn
    // down last because the lookup was made from what build() returned.
    Edit::EffectLookup::install(nullptr);
    lookup.reset();
    RegistryFixture::TearDown();
  }
  RegistryTest::fs::path defaultFile(const char* name) const {
    return folder(L"%Default%") / (std::string(name) + ".effect");
  }
  // Takes the value at point 0, cut to an integer. The cast is to a reference, so an effect of
  // another type throws std::bad_cast.
  static int32_t strength(const Effect::EffectBase& e) {
    return static_cast<int32_t>(dynamic_cast<const TestEffect&>(e).strength.valueAt(0));
  }

  std::unique_ptr<Edit::EffectServiceLookup> lookup;
};

TEST_F(EffectServiceLookupTest, ObjectsTakeTheDefaultEffectFiles) {
  // Written after SetUp has called build(), so 42 and 3 must come from the file as it stands when
  // the effects are made.
  RegistryTest::writeFile(defaultFile("テキスト"),
                          "[Effect.0]\neffect.name=テキスト\n強さ=42\n[Effect.1]\neffect.name=基本出力\n強さ=3\n");
  Edit::Object text;
  text.replaceEffect(L"テキスト", nullptr);
  EXPECT_EQ(ProjectTest::chainNames(text), (std::vector<std::wstring>{L"テキスト", L"基本出力"}));
  EXPECT_EQ(strength(*text.effects[0]), 42);
  EXPECT_EQ(strength(*text.effects[1]), 3);  // the output the input's file remembers

  Edit::Object figure;
  figure.replaceEffect(L"図形", nullptr);
  EXPECT_EQ(ProjectTest::chainNames(figure), (std::vector<std::wstring>{L"図形", L"標準描画"}));
  EXPECT_EQ(strength(*figure.effects[1]), 10);
  // Instances of the registry's prototypes, sharing their resources.
  EXPECT_EQ(dynamic_cast<const TestEffect&>(*figure.effects[0]).resource,
            dynamic_cast<const TestEffect&>(*service->findEffect(L"図形").prototype()).resource);
}

TEST_F(EffectServiceLookupTest, CopiesAndRequiredInputsGoThroughTheRegistry) {
  // Changes the shared prototype in place: one name passed to replaceEffect must now give two
  // effects, the required input first.
  dynamic_cast<TestEffect&>(*service->findEffect(L"パーティクル出力").prototype()).figure =
      &service->findEffect(L"図形");
  Edit::Object particles;
  particles.replaceEffect(L"パーティクル出力", nullptr);
  EXPECT_EQ(ProjectTest::chainNames(particles), (std::vector<std::wstring>{L"図形", L"パーティクル出力"}));

  // 77 is set on the instance alone, so a copy made afresh from the prototype would not show it.
  dynamic_cast<TestEffect&>(*particles.effects[1]).strength.setValue(77, 0);
  Edit::Object copy;
  particles.copyEffectsTo(copy);
  EXPECT_EQ(strength(*copy.effects[1]), 77);
  EXPECT_NE(copy.effects[1], particles.effects[1]);

  // The text must still name the function that threw after passing through replaceEffect.
  const std::string error = ProjectTest::errorOf([] { Edit::Object().replaceEffect(L"存在しない", nullptr); });
  EXPECT_NE(error.find("not found effect."), std::string::npos) << error;
  EXPECT_NE(error.find("Effect::EffectService::findEffect"), std::string::npos) << error;
}

TEST_F(EffectServiceLookupTest, DroppedFilesAreNamedByTheRegistry) {
  // Without media readers the registry knows text files only.
  EXPECT_EQ(lookup->getEffectNameForFile(L"/m/読んで.TXT"), L"テキスト");
  EXPECT_EQ(lookup->getEffectNameForFile(L"/m/clip.mp4"), std::nullopt);
}

}  // namespace
