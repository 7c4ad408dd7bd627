/*
 * Checks the filter effects against expected values written out by hand: names, categories, saved
 * item labels, starting colours, blur sizes and the text of a saved section. The plain tests
 * create effects directly or through the shared BuiltinEffectTable and compare their public
 * fields. The FilterRegistryTest cases use a fixture that supplies a scratch folder and collects
 * error messages, and they keep a table of their own, so what they provide does not end up in the
 * shared one. Many expectations are literal labels because a saved section uses those labels as
 * its keys, so renaming or reordering an item changes the stored text and shows up here.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "effect/BuiltinEffectTable.h"
#include "effect/EffectService.h"
#include "effects/filters/BasicTransform.h"
#include "effects/filters/BlendModes.h"
#include "effects/filters/BlurFilter.h"
#include "effects/filters/BokashiFilter.h"
#include "effects/filters/ColorFilters.h"
#include "effects/filters/CompositeFilter.h"
#include "effects/filters/DisplacementFilter.h"
#include "effects/filters/DistortFilter.h"
#include "effects/filters/FilterEffects.h"
#include "effects/filters/KeyFilters.h"
#include "effects/filters/LoopFilter.h"
#include "effects/filters/MosaicFilters.h"
#include "effects/filters/NoiseFilters.h"
#include "effects/filters/RasterFilter.h"
#include "effects/filters/ResizeFilter.h"
#include "foundation/File.h"
#include "foundation/IniFile.h"
#include "foundation/Text.h"
#include "tests/effect/EffectTestSupport.h"
#include "tests/effect/RegistryTestSupport.h"

namespace {

// Copies the labels in the order of effect.items, so a single vector comparison catches a renamed,
// added, dropped or reordered item. Labels may repeat across filters (several have a "範囲" item),
// which is why they are compared per effect and not pooled.
std::vector<std::wstring> labelsOf(const Effect::EffectBase& effect) {
  std::vector<std::wstring> labels;
  for (const Effect::EffectItem* item : effect.items) labels.push_back(item->label);
  return labels;
}

// One expected row beside a live instance of the filter it describes. The instance is held by its
// base type so that filters of different classes fit in one array, and it stays alive for the
// whole loop, which the id comparison at the loop's end relies on.
struct FilterHeader {
  std::shared_ptr<Effect::EffectBase> effect;
  const wchar_t* name;
  const wchar_t* category;
  bool filterObject;
  std::vector<std::wstring> labels;
};

// Names, categories, the filter-object flag and the items in their saved order (the keys of an
// effect section).
TEST(FilterEffectsTest, HeadersAndItemsInTheirSavedOrder) {
  // The labels are a statement of the saved layout: a new item in a filter needs its label added
  // here at the same position. The "Group" entries count as items too, so they take a place in the
  // order just as the visible values do.
  const FilterHeader filters[] = {
      {std::make_shared<Effect::BokashiFilter>(),
       L"ぼかし",
       L"ぼかし",
       true,
       {L"範囲", L"縦横比", L"光の強さ", L"サイズ固定"}},
      {std::make_shared<Effect::BokehFilter>(),
       L"レンズブラー",
       L"ぼかし",
       true,
       {L"範囲", L"光の強さ", L"形状", L"サイズ固定"}},
      {std::make_shared<Effect::BlurFilter>(), L"放射ブラー", L"ぼかし", true, {L"範囲", L"X", L"Y", L"サイズ固定"}},
      {std::make_shared<Effect::BlurDirectionFilter>(),
       L"方向ブラー",
       L"ぼかし",
       true,
       {L"範囲", L"角度", L"サイズ固定"}},
      {std::make_shared<Effect::BorderBlurFilter>(),
       L"境界ぼかし",
       L"ぼかし",
       false,
       {L"範囲", L"縦横比", L"透明度の境界をぼかす"}},
      {std::make_shared<Effect::BasicMove>(), L"座標", L"基本効果", false, {L"X", L"Y", L"Z", L"Group"}},
      {std::make_shared<Effect::BasicScale>(), L"拡大率", L"基本効果", false, {L"拡大率", L"X", L"Y", L"Z"}},
      {std::make_shared<Effect::BasicAlpha>(), L"透明度", L"基本効果", false, {L"透明度"}},
      {std::make_shared<Effect::BasicAngle>(), L"回転", L"基本効果", false, {L"X", L"Y", L"Z"}},
      {std::make_shared<Effect::BasicExpand>(),
       L"領域拡張",
       L"基本効果",
       false,
       {L"上", L"下", L"左", L"右", L"塗りつぶし"}},
      {std::make_shared<Effect::BasicRotate>(), L"ローテーション", L"基本効果", true, {L"90度回転"}},
      {std::make_shared<Effect::BasicInvert>(),
       L"反転",
       L"基本効果",
       true,
       {L"上下反転", L"左右反転", L"輝度反転", L"色相反転", L"透明度反転"}},
      {std::make_shared<Effect::ColorFilter>(),
       L"色調補正",
       L"色調整",
       true,
       {L"明るさ", L"コントラスト", L"色相", L"輝度", L"彩度", L"飽和する"}},
      {std::make_shared<Effect::GradationFilter>(),
       L"グラデーション",
       L"色調整",
       true,
       {L"強さ", L"中心X", L"中心Y", L"Group", L"角度", L"幅", L"合成モード", L"形状", L"開始色", L"終了色"}},
      {std::make_shared<Effect::MonochromeFilter>(), L"単色化", L"色調整", true, {L"強さ", L"色", L"輝度を保持する"}},
      {std::make_shared<Effect::ExpandedColorFilter>(), L"拡張色設定", L"色調整", true, {L"R", L"G", L"B", L"Group"}},
      {std::make_shared<Effect::ColorChangeFilter>(),
       L"特定色域変換",
       L"色調整",
       true,
       {L"色相範囲", L"彩度範囲", L"境界補正", L"変換前の色", L"変換後の色", L"色彩補正"}},
      {std::make_shared<Effect::ChromaKeyFilter>(),
       L"クロマキー",
       L"抽出",
       false,
       {L"色相範囲", L"彩度範囲", L"境界補正", L"基準色", L"色彩補正", L"透過補正"}},
      {std::make_shared<Effect::LuminanceKeyFilter>(),
       L"ルミナンスキー",
       L"抽出",
       false,
       {L"基準輝度", L"輝度範囲", L"モード"}},
      {std::make_shared<Effect::ColorKeyFilter>(),
       L"カラーキー",
       L"抽出",
       false,
       {L"輝度範囲", L"色差範囲", L"境界補正", L"基準色"}},
      {std::make_shared<Effect::ColorShiftFilter>(),
       L"色ずれ",
       L"光効果",
       true,
       {L"ずれ幅", L"角度", L"強さ", L"色ずれの種類"}},
      {std::make_shared<Effect::NoiseFilter>(),
       L"ノイズ",
       L"加工",
       true,
       {L"強さ", L"速度X", L"速度Y", L"変化速度", L"周期X", L"周期Y", L"しきい値", L"シード", L"合成モード",
        L"ノイズの種類"}},
      {std::make_shared<Effect::MosaicFilter>(), L"モザイク", L"加工", true, {L"サイズ", L"タイル風"}},
      {std::make_shared<Effect::NoiseReductionFilter>(), L"ノイズ除去", L"加工", true, {L"強さ", L"範囲", L"しきい値"}},
      {std::make_shared<Effect::DeinterlaceFilter>(), L"インターレース解除", L"加工", true, {L"解除方法"}},
      {std::make_shared<Effect::RippleFilter>(),
       L"波紋",
       L"変形",
       true,
       {L"中心X", L"中心Y", L"Group", L"幅", L"高さ", L"速度", L"波紋数", L"波紋間隔", L"増幅減衰回数"}},
      {std::make_shared<Effect::PolarFilter>(),
       L"極座標変換",
       L"変形",
       false,
       {L"中心幅", L"拡大率", L"回転", L"渦巻"}},
      {std::make_shared<Effect::DisplacementFilter>(),
       L"ディスプレイスメントマップ",
       L"変形",
       true,
       {L"X", L"Y", L"Group", L"回転", L"サイズ", L"縦横比", L"ぼかし", L"変形X", L"変形Y", L"拡大変形", L"拡大縦横",
        L"回転変形", L"変形方法", L"マップの種類", L"シーンの長さを合わせる", L"元のサイズに合わせる"}},
      {std::make_shared<Effect::ResizeFilter>(),
       L"リサイズ",
       L"変形",
       false,
       {L"拡大率", L"X", L"Y", L"補間なし", L"ピクセル数でサイズ指定"}},
      {std::make_shared<Effect::ImageLoop>(),
       L"画像ループ",
       L"配置",
       false,
       {L"横回数", L"縦回数", L"オフセットX", L"オフセットY", L"個別オブジェクト"}},
      {std::make_shared<Effect::ObjectDivide>(), L"オブジェクト分割", L"配置", false, {L"横分割数", L"縦分割数"}},
      {std::make_shared<Effect::FrameLineFilter>(),
       L"枠線",
       L"装飾",
       false,
       {L"X", L"Y", L"サイズ", L"丸み", L"枠色", L"パターン画像"}},
      {std::make_shared<Effect::ImageComposite>(),
       L"画像合成",
       L"加工",
       true,
       {L"X", L"Y", L"Group", L"拡大率", L"合成モード", L"画像", L"ループ画像", L"ループ再生"}},
      {std::make_shared<Effect::RasterFilter>(),
       L"ラスター",
       L"変形",
       true,
       {L"横幅", L"高さ", L"周期", L"縦ラスター", L"ランダム振幅"}},
      {std::make_shared<Effect::QuakeFilter>(),
       L"振動",
       L"アニメーション効果",
       false,
       {L"X", L"Y", L"Z", L"周期", L"ランダムに強さを変える", L"複雑に振動"}},
  };
  for (const FilterHeader& f : filters) {
    // All rows run through the same assertions, so the filter's name is attached to each failure;
    // without it a failing line would not tell which row was wrong.
    const std::string what = System::toNarrow(f.name);
    // Wrapping the name in std::wstring compares characters. Two raw wide-character pointers would
    // compare addresses, and equal texts from different literals could then differ.
    EXPECT_EQ(std::wstring(f.effect->name), f.name) << what;
    EXPECT_EQ(f.effect->kind, Effect::EffectKind::Filter) << what;
    EXPECT_EQ(f.effect->media, Effect::EffectMedia::Video) << what;
    EXPECT_EQ(f.effect->flag, Effect::EffectMenuClass::Video) << what;
    EXPECT_EQ(std::wstring(f.effect->label), f.category) << what;
    EXPECT_EQ(f.effect->filterObject, f.filterObject) << what;
    EXPECT_EQ(labelsOf(*f.effect), f.labels) << what;
    // A new instance is of the same class with its own id.
    const std::shared_ptr<Effect::EffectBase> copy = f.effect->create();
    // typeid gives the dynamic class only when applied to the object itself; applied to the
    // shared_ptr it would yield the pointer's type and match for every filter. The references also
    // keep the dereferencing out of the typeid operands.
    const Effect::EffectBase &made = *copy, &original = *f.effect;
    EXPECT_EQ(typeid(made), typeid(original)) << what;
    EXPECT_NE(copy->id, f.effect->id) << what;
  }
}

// provideFilterEffects fills the process-wide table, and the test reads it back in two directions:
// from a class to its key for a few chosen filters, then from each usable entry to the name of the
// effect its factory makes. The key and the name have to agree, since one is written where the
// filter is provided and the other in the filter's constructor.
TEST(FilterEffectsTest, EveryFilterIsProvidedUnderItsName) {
  Effect::provideFilterEffects();
  const Effect::BuiltinEffectTable& table = Effect::BuiltinEffectTable::instance();
  EXPECT_STREQ(table.keyOf(typeid(Effect::BokashiFilter)), L"ぼかし");
  EXPECT_STREQ(table.keyOf(typeid(Effect::BorderBlurFilter)), L"境界ぼかし");
  EXPECT_STREQ(table.keyOf(typeid(Effect::BlurFilter)), L"放射ブラー");
  EXPECT_STREQ(table.keyOf(typeid(Effect::BasicInvert)), L"反転");
  EXPECT_STREQ(table.keyOf(typeid(Effect::ExpandedColorFilter)), L"拡張色設定");
  EXPECT_STREQ(table.keyOf(typeid(Effect::DeinterlaceFilter)), L"インターレース解除");
  for (const auto& entry : table.entries()) {
    // Entries lacking a factory or a type are passed over before make is called, so the name check
    // covers just those the table can really build.
    if (!entry.make || !entry.type) continue;
    const std::shared_ptr<Effect::EffectBase> made = entry.make();
    EXPECT_EQ(std::wstring(made->name), entry.key);
  }
}

// The gradient's blend modes are the output effects' 13 names; its end colour starts as none.
TEST(FilterEffectsTest, GradationSharesTheBlendModeNames) {
  // Comparing blend.list with choiceList() tests that both refer to the same list object, not
  // merely to equal texts. Item names are looked up by zero-based index, so index 12 is the last
  // of the 13 modes.
  Effect::GradationFilter gradation;
  EXPECT_EQ(gradation.blend.list, Effect::BlendMode::choiceList());
  EXPECT_EQ(gradation.blend.list->entries().size(), 13u);
  EXPECT_EQ(gradation.blend.getItemName(12), L"差分");
  EXPECT_EQ(gradation.shape.getItemName(3), L"凸形");
  EXPECT_FALSE(gradation.startColor.none);
  EXPECT_TRUE(gradation.endColor.none);
  EXPECT_EQ(gradation.endColor.toString(), "");
}

// The colour-selecting filters start without a colour; the conversion's target starts white.
TEST(FilterEffectsTest, KeyColoursStartAsNone) {
  // The none flag is separate from the colour text: change.after is a real colour and prints as
  // "ffffff", while the gradient's unset end colour prints as an empty string.
  EXPECT_TRUE(Effect::ChromaKeyFilter().keyColor.none);
  EXPECT_TRUE(Effect::ColorKeyFilter().keyColor.none);
  Effect::ColorChangeFilter change;
  EXPECT_TRUE(change.before.none);
  EXPECT_FALSE(change.after.none);
  EXPECT_EQ(change.after.toString(), "ffffff");
  EXPECT_EQ(Effect::LuminanceKeyFilter().mode.getItemName(5), L"基準部分を透過(補間無し)");
  Effect::NoiseFilter noise;
  // The seed's limits are part of the expectation because they bound what a user can enter. In the
  // type list the index starts at 0 while the names start at 1, hence "Type4" at index 3.
  EXPECT_EQ(noise.seed.minValue, 0);
  EXPECT_EQ(noise.seed.maxValue, 100);
  EXPECT_EQ(noise.type.getItemName(3), L"Type4");
}

// The aspect shrinks one direction and leaves the other at the full size: a positive aspect
// reduces v, a negative one reduces h, and 0 keeps both. The reduced side is size times (1 -
// |aspect|) with the fraction cut off.
TEST(FilterEffectsTest, BlurSizesFollowTheAspect) {
  struct Case {
    int32_t size;
    float aspect;
    int32_t h, v;
  };
  // For size 7 and aspect 0.3 the reduced side is 7 * 0.7 = 4.9, which becomes 4 and would be 5 if
  // rounded; the same aspect with a minus sign swaps the two results. Size 1 at 0.5 gives 0.5 and
  // so drops to 0, which means a blur in one direction only.
  const Case cases[] = {
      {10, 0, 10, 10},
      {10, 1, 10, 0},
      {10, -1, 0, 10},
      {10, 0.5f, 10, 5},
      {7, 0.3f, 7, 4},
      {7, -0.3f, 4, 7},
      {1, 0.5f, 1, 0},
      {1000, 0.75f, 1000, 250},
      // In single precision 1 - 0.999 times 1000 stays just below 1.
      {1000, -0.999f, 0, 1000},
  };
  for (const Case& k : cases) {
    const Effect::BlurSizes s = Effect::blurSizes(k.size, k.aspect);
    EXPECT_EQ(s.h, k.h) << k.size << " " << k.aspect;
    EXPECT_EQ(s.v, k.v) << k.size << " " << k.aspect;
  }
}

// Without a GPU device the filters' resources cannot be made: registering them fails with the
// dialog, the rest of the registry is built, and callers of the shared blur find no prototype.
class FilterRegistryTest : public RegistryTest::FolderFixture {
 protected:
  // A table belonging to the fixture, so the service built in a test registers exactly the entries
  // that test provides.
  Effect::BuiltinEffectTable table;
  System::Singleton<Setting::UserSettingFile> userSettings;
};

TEST_F(FilterRegistryTest, AFilterWhoseResourcesFailIsLeftOutAndStartUpGoesOn) {
  // One entry needs GPU resources to register and the other does not, so the test can tell a
  // failure limited to one effect from one that stops the whole start-up.
  table.provide<Effect::BokashiFilter>(L"ぼかし");
  table.provide(
      L"透明度",
      [] {
        // This effect takes constructor arguments, so it is provided with its own factory and an
        // explicit type instead of the template form used for the filter above.
        return std::make_shared<RegistryTest::TestEffect>(
            L"透明度", RegistryTest::TestEffect::Header{3, 1, 1, L"基本効果", false});
      },
      typeid(RegistryTest::TestEffect));
  // Registration happens inside the constructor, so the error is already recorded when the next
  // line looks for it. The count is asserted, not merely expected, because the following checks
  // index errors[0].
  Effect::EffectService service(table);
  ASSERT_EQ(messages.errors.size(), 1u);
  EXPECT_TRUE(messages.errors[0].starts_with(L"Failed to register effect. [Effect::BokashiFilter]\n\n"))
      << System::toNarrow(messages.errors[0]);
  // The reason follows: here the missing GPU device.
  EXPECT_GT(messages.errors[0].size(), std::wstring(L"Failed to register effect. [Effect::BokashiFilter]\n\n").size());
  EXPECT_TRUE(service.isInitialised());
  EXPECT_NO_THROW(service.findEffect(L"透明度"));
  // errorOf turns the exception into its text, so the test can check the reason: looking up the
  // default of the effect that failed to register has to throw instead of handing back something
  // unusable.
  const std::string error = EffectTest::errorOf([&] { service.getDefaultEffect<Effect::BokashiFilter>(); });
  EXPECT_NE(error.find("default effect not found"), std::string::npos) << error;
}

// An effect section names every item by its label, in item order, and reads back into a new
// instance.
TEST_F(FilterRegistryTest, SectionsCarryTheLabelsInOrderAndReadBack) {
  Effect::BokashiFilter blur;
  // Range and aspect get different values, one of them negative, so items written under each
  // other's label or a lost sign would show after reading back.
  blur.range.setValue(12, 0);
  blur.aspect.setValue(-40, 0);
  blur.fixedSize.value = true;
  const std::wstring path = (install / "section.txt").wstring();
  System::File file;
  file.open(path, 1);
  blur.writeEffectSection(file);
  // The file is closed before its text is read, so that the comparison sees the complete section
  // and not a partly written one.
  file.close();
  const std::string text = RegistryTest::readFile(install / "section.txt");
  size_t at = 0;
  for (const char* key : {"範囲=", "縦横比=", "光の強さ=", "サイズ固定="}) {
    // The leading newline ties the key to the start of a line, so a label that merely ends in the
    // same characters does not match. Starting the search at the previous hit is what enforces the
    // order: a key that stands too early in the text is not found.
    const size_t found = text.find(std::string("\n") + key, at);
    ASSERT_NE(found, std::string::npos) << key << " after " << at << " in\n" << text;
    at = found + 1;
  }
  System::IniFile ini;
  // The section writer is given no header here, so the test puts one in front; the name has to be
  // the one passed to getSection below.
  ini.loadMemory(("[Effect.0]\n" + text).c_str());
  Effect::BokashiFilter copy;
  copy.loadIniSectionParameter(ini.getSection("Effect.0"));
  EXPECT_EQ(copy.range.values, blur.range.values);
  EXPECT_EQ(copy.aspect.values, blur.aspect.values);
  EXPECT_TRUE(copy.fixedSize.value);
}

}  // namespace
