/*
 * Checks what the output effects promise to the rest of the program: blend mode numbers and names,
 * item labels in saved order, the built-in effect table, and the view each effect derives from its
 * items. The view tests put one effect into a Context, set the incoming view on its render object
 * and compare what getOutputView returns. The remaining tests pin the particle random sequence to
 * known values and check when the single-texel shader may be picked. Tests that read the built-in
 * table call provideObjectEffects first, since the table's make functions are needed there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "effect/BuiltinEffectTable.h"
#include "effect/EffectNames.h"
#include "effects/filters/BlendModes.h"
#include "effects/objects/BasicOutput.h"
#include "effects/objects/ObjectEffects.h"
#include "effects/objects/OutputShaderEffect.h"
#include "effects/objects/ParticleOutput.h"
#include "effects/objects/SimpleOutput.h"
#include "foundation/Text.h"
#include "project/Object.h"
#include "render/RenderObject.h"

namespace {

// Keeps the order of effect.items, which is what the saved-order checks compare.
std::vector<std::wstring> labelsOf(const Effect::EffectBase& effect) {
  std::vector<std::wstring> labels;
  for (const Effect::EffectItem* item : effect.items) labels.push_back(item->label);
  return labels;
}

// A context at frame 0 of an object whose chain ends in the effect.
struct Context {
  // The effect is the only one in the chain, and the object is filled in completely before it is
  // made current. The tests change c.view afterwards to play the part of what came before the
  // output.
  explicit Context(std::shared_ptr<Effect::EffectBase> output) {
    object = std::make_shared<Edit::Object>(nullptr);
    object->start = 0;
    object->end = 99;
    object->layer = 0;
    object->effects = {std::move(output)};
    c.setCurrentObject(object);
  }
  std::shared_ptr<Edit::Object> object;
  Render::RenderObject c;
};

TEST(BlendModeTableTest, OfferedNamesAndScriptIdentifiers) {
  const auto& names = Effect::BlendMode::displayNames();
  // Thirteen distinct keys from 0 to 12 leave no gap among the offered modes.
  ASSERT_EQ(names.size(), 13u);
  EXPECT_EQ(names.begin()->first, 0);
  EXPECT_EQ(names.rbegin()->first, 12);
  EXPECT_STREQ(names.at(5), L"オーバーレイ");
  EXPECT_STREQ(names.at(12), L"差分");
  const auto list = Effect::BlendMode::choiceList();
  EXPECT_EQ(list->entries().size(), 13u);
  EXPECT_EQ(list->findValue(L"比較(暗)"), 7);
  struct Case {
    int32_t value;
    const char* identifier;
  };
  // Values such as 20 or 30 have a script identifier but no display name, so the two tables must
  // not be treated as one range. Naming Case in the first element fixes the list's type and lets
  // the others be plain braces.
  for (const Case& k : {Case{0, "none"},
                        {11, "light_dark"},
                        {20, "alpha_add"},
                        {21, "alpha_add2"},
                        {23, "alpha_sub"},
                        {30, "rgba_add"}}) {
    EXPECT_STREQ(Effect::BlendMode::identifierOf(k.value), k.identifier);
    EXPECT_EQ(Effect::BlendMode::valueOf(k.identifier), k.value);
  }
  // These lie just outside the defined values: below 0, at both ends of the gaps 13 to 19 and 24
  // to 29, and above 30. They give a null identifier, so a caller has to check before using it as
  // text.
  for (const int32_t undefined : {-1, 13, 19, 24, 29, 31})
    EXPECT_EQ(Effect::BlendMode::identifierOf(undefined), nullptr);
  // An unknown identifier gives -1, which is itself no mode.
  EXPECT_EQ(Effect::BlendMode::valueOf("nothing"), -1);
}

TEST(OutputEffectsTest, HeadersAndItemsInTheirSavedOrder) {
  // Whole lists are compared, so an item that is inserted, moved or renamed fails the test.
  // MovieOutput must begin with these same labels and add its three sound items at the end.
  const std::vector<std::wstring> drawing = {L"描画",    L"X",      L"Y",      L"Z",       L"Group",
                                             L"中心X",   L"中心Y",  L"中心Z",  L"X軸回転", L"Y軸回転",
                                             L"Z軸回転", L"拡大率", L"縦横比", L"透明度",  L"合成モード"};
  Effect::VideoOutput video;
  EXPECT_STREQ(video.name, L"標準描画");
  EXPECT_EQ(video.kind, Effect::EffectKind::Output);
  EXPECT_EQ(video.media, Effect::EffectMedia::Video);
  EXPECT_EQ(labelsOf(video), drawing);
  Effect::MovieOutput movie;
  EXPECT_STREQ(movie.name, L"映像再生");
  EXPECT_EQ(movie.media, Effect::EffectMedia::VideoAudio);
  EXPECT_EQ(movie.flag, Effect::EffectMenuClass::VideoAudio);
  std::vector<std::wstring> withSound = drawing;
  withSound.insert(withSound.end(), {L"音声", L"音量", L"左右"});
  EXPECT_EQ(labelsOf(movie), withSound);

  Effect::SimpleOutput simple;
  // EXPECT_EQ on two wide-character pointers compares addresses, unlike EXPECT_STREQ on the other
  // names. An equal string stored elsewhere would fail here.
  EXPECT_EQ(simple.name, Effect::EffectName::SimpleOutput);  // the walk compares the pointer
  EXPECT_EQ(labelsOf(simple),
            (std::vector<std::wstring>{L"描画", L"X", L"Y", L"Group", L"拡大率", L"透明度", L"合成モード"}));
  Effect::TempBufferOutput temp;
  EXPECT_STREQ(temp.name, L"仮想バッファ出力");
  EXPECT_TRUE(labelsOf(temp).empty());

  Effect::ParticleOutput particles;
  EXPECT_STREQ(particles.name, L"パーティクル出力");
  const std::vector<std::wstring> labels = labelsOf(particles);
  // An ASSERT, because the fixed indexes below would read out of bounds in a shorter list.
  ASSERT_EQ(labels.size(), 24u);
  EXPECT_EQ(labels[5], L"出力頻度");
  EXPECT_EQ(labels[18], L"出力終了調整");
  EXPECT_EQ(labels[19], L"合成モード");
  EXPECT_EQ(labels[23], L"3Dランダム回転");
  EXPECT_EQ(particles.getDefaultFigure(), nullptr);  // no registry holds "図形" here
}

TEST(OutputEffectsTest, PrototypesAreProvidedAndOnlyTheStandardDrawingsAreBasicOutputs) {
  Effect::provideObjectEffects();
  const Effect::BuiltinEffectTable& table = Effect::BuiltinEffectTable::instance();
  for (const wchar_t* key : {L"標準描画", L"映像再生", L"基本出力", L"パーティクル出力", L"仮想バッファ出力"}) {
    bool provided = false;
    for (const auto& entry : table.entries()) {
      // An entry counts only if it can make an effect and that effect's own name equals the key.
      // Both sides go through std::wstring so that text is compared and not pointers.
      if (std::wstring(entry.key) == key && entry.make) provided = std::wstring(entry.make()->name) == key;
    }
    EXPECT_TRUE(provided) << std::wstring(key).size();
  }
  EXPECT_EQ(table.keyOf(typeid(Effect::SimpleOutput)), Effect::EffectName::SimpleOutput);
  EXPECT_TRUE(Effect::isBasicOutput(Effect::VideoOutput()));
  EXPECT_TRUE(Effect::isBasicOutput(Effect::MovieOutput()));
  // SimpleOutput draws too and shares several labels with VideoOutput, yet it is not a basic
  // output.
  EXPECT_FALSE(Effect::isBasicOutput(Effect::SimpleOutput()));
  EXPECT_FALSE(Effect::isBasicOutput(Effect::ParticleOutput()));
}

// The header bytes of the frame controls, over every built-in object.
TEST(OutputEffectsTest, TheFrameControlsHeaderBytes) {
  Effect::provideObjectEffects();
  // Counts the three special objects. Without it the loop would also pass if one of them were
  // absent from the table.
  int32_t seen = 0;
  for (const auto& entry : Effect::BuiltinEffectTable::instance().entries()) {
    if (!entry.make) continue;
    const std::shared_ptr<Effect::EffectBase> effect = entry.make();
    const std::wstring name = effect->name;
    SCOPED_TRACE(System::toNarrow(name));
    // The two flags are independent: the scene change has both, the filter object only
    // switchByLabel, the partial filter only flushCameraFirst. Every other built-in must have
    // neither, so a new object that sets one has to be added here.
    EXPECT_EQ(effect->switchByLabel, name == L"フィルタオブジェクト" || name == L"シーンチェンジ");
    EXPECT_EQ(effect->flushCameraFirst, name == L"シーンチェンジ" || name == L"部分フィルタ");
    seen += name == L"フィルタオブジェクト" || name == L"シーンチェンジ" || name == L"部分フィルタ";
  }
  EXPECT_EQ(seen, 3);
}

TEST(OutputEffectsTest, StandardDrawingViews) {
  // The first numbers go into the effect's items and base is the view that reaches it; the last
  // four are the expected result.
  struct Case {
    const char* what;
    double zoom, aspect, transparency;
    int32_t blend;
    Effect::OutputView base;
    float zoomX, zoomY, alpha;
    int32_t blendOut;
  };
  Effect::OutputView scaled;
  scaled.zoomX = scaled.zoomY = 0.5f;
  Effect::OutputView faded;
  faded.alpha = 0.8f;
  Effect::OutputView additive;
  additive.blendMode = 1;
  // Zoom multiplies the incoming scale, then aspect shrinks one axis: a positive value X, a
  // negative one Y. For zoom 200 and aspect 50, X is 1 * 2 * (1 - 0.5) = 1 and Y stays 2.
  // Transparency multiplies the incoming alpha: 0.8 * (1 - 0.5) = 0.4. Blend mode 0 means "keep
  // what came in", so 1 survives it, while 3 replaces it and 45 is clamped to 30.
  const Case cases[] = {
      {"zoom 100 keeps a filter's scale", 100, 0, 0, 0, scaled, 0.5f, 0.5f, 1, 0},
      {"aspect 50 halves the width", 100, 50, 0, 0, {}, 0.5f, 1, 1, 0},
      {"aspect -50 halves the height", 100, -50, 0, 0, {}, 1, 0.5f, 1, 0},
      {"aspect 100: no width", 100, 100, 0, 0, {}, 0, 1, 1, 0},
      {"aspect -100: no height", 100, -100, 0, 0, {}, 1, 0, 1, 0},
      {"zoom then aspect", 200, 50, 0, 0, {}, 1, 2, 1, 0},
      {"transparency 50 of 0.8", 100, 0, 50, 0, faded, 1, 1, 0.4f, 0},
      {"normal keeps the context's mode", 100, 0, 0, 0, additive, 1, 1, 1, 1},
      {"a chosen mode replaces it", 100, 0, 0, 3, additive, 1, 1, 1, 3},
      {"an edited mode is clamped", 100, 0, 0, 45, {}, 1, 1, 1, 30},
  };
  for (const Case& k : cases) {
    auto output = std::make_shared<Effect::VideoOutput>();
    output->zoom.setValue(k.zoom, 0);
    output->aspect.setValue(k.aspect, 0);
    output->transparency.setValue(k.transparency, 0);
    output->blendMode.value = k.blend;
    Context context(output);
    context.c.view = k.base;
    const Effect::OutputView v = output->getOutputView(context.c);
    EXPECT_FLOAT_EQ(v.zoomX, k.zoomX) << k.what;
    EXPECT_FLOAT_EQ(v.zoomY, k.zoomY) << k.what;
    EXPECT_FLOAT_EQ(v.alpha, k.alpha) << k.what;
    EXPECT_EQ(v.blendMode, k.blendOut) << k.what;
  }
}

TEST(OutputEffectsTest, SimpleAndTemporaryBufferViews) {
  auto simple = std::make_shared<Effect::SimpleOutput>();
  simple->x.setValue(7, 0);
  simple->y.setValue(-3, 0);
  simple->zoom.setValue(50, 0);
  simple->transparency.setValue(25, 0);
  Context context(simple);
  context.c.view.x = 1;
  context.c.view.rotationZ = 30;
  context.c.view.blendMode = 2;
  Effect::OutputView v = simple->getOutputView(context.c);
  // The item is added to the incoming position: 1 + 7 = 8, and 0 - 3 = -3 for y. The rotation, for
  // which this effect has no item, passes through unchanged.
  EXPECT_EQ(v.x, 8);
  EXPECT_EQ(v.y, -3);
  EXPECT_EQ(v.rotationZ, 30);
  EXPECT_FLOAT_EQ(v.zoomX, 0.5f);
  // Zoom 50 scales the depth as well as the width.
  EXPECT_FLOAT_EQ(v.zoomZ, 0.5f);
  EXPECT_FLOAT_EQ(v.alpha, 0.75f);
  // The effect's own mode was left alone, so the incoming 2 stays.
  EXPECT_EQ(v.blendMode, 2);
  // With this set the effect's own X and Y are left out and only the incoming position remains.
  context.c.skipOutputPosition = true;
  v = simple->getOutputView(context.c);
  EXPECT_EQ(v.x, 1);
  EXPECT_EQ(v.y, 0);

  auto temp = std::make_shared<Effect::TempBufferOutput>();
  Context tempContext(temp);
  // A reference, so the assignments below go into the context's view. Each field gets a value
  // other than its neutral one; otherwise a reset could not be told from a value carried over.
  Effect::OutputView& base = tempContext.c.view;
  base.x = 1;
  base.y = 2;
  base.z = 3;
  base.rotationX = 4;
  base.rotationY = 5;
  base.rotationZ = 6;
  base.zoomX = 7;
  base.zoomY = 8;
  base.zoomZ = 9;
  base.centerX = 10;
  base.centerY = 11;
  base.centerZ = 12;
  base.alpha = 0.5f;
  base.shine = 0.25f;
  base.blendMode = 4;
  base.culling = true;
  base.billboard = 2;
  // Placement is reset (position, rotation and center to 0, scale and alpha to 1), while shine,
  // blend mode, culling and billboard are carried through.
  const Effect::OutputView neutral = temp->getOutputView(tempContext.c);
  for (const float f : {neutral.x, neutral.y, neutral.z, neutral.rotationX, neutral.rotationY, neutral.rotationZ,
                        neutral.centerX, neutral.centerY, neutral.centerZ}) {
    EXPECT_EQ(f, 0);
  }
  for (const float f : {neutral.zoomX, neutral.zoomY, neutral.zoomZ, neutral.alpha}) EXPECT_EQ(f, 1);
  EXPECT_EQ(neutral.shine, 0.25f);
  EXPECT_EQ(neutral.blendMode, 4);
  EXPECT_TRUE(neutral.culling);
  EXPECT_EQ(neutral.billboard, 2);
}

TEST(OutputEffectsTest, ParticleView) {
  auto particles = std::make_shared<Effect::ParticleOutput>();
  particles->x.setValue(10, 0);
  particles->y.setValue(20, 0);
  particles->z.setValue(30, 0);
  Context context(particles);
  Effect::OutputView v = particles->getOutputView(context.c);
  EXPECT_EQ(v.x, 10);
  EXPECT_EQ(v.z, 30);
  EXPECT_EQ(v.alpha, 1);  // "透過率" 0 leaves the alpha alone
  particles->transparency.setValue(10, 0);
  particles->blendMode.value = 6;
  // From here on the particle position no longer enters the view, so x is 0 although the item
  // still holds 10.
  context.c.toTempBuffer = true;
  v = particles->getOutputView(context.c);
  EXPECT_EQ(v.x, 0);
  // Not 0.9: a transparency of 10 only brings the view's alpha to a hair below 1, and the exact
  // comparison pins that value.
  EXPECT_EQ(v.alpha, 0.999999f);
  EXPECT_EQ(v.blendMode, 6);
}

// Unit values computed outside the implementation from the rounds' definition.
TEST(ParticleRandomTest, SeedsAndStatesGiveKnownUnitValues) {
  struct Case {
    int32_t layer, start;
    int64_t n;
    uint64_t seed;
    float first, second;
  };
  // The seed depends on layer, start frame and n only, so the same particle gets the same numbers
  // on every run. The first two rows differ in n alone and already have unrelated seeds; a
  // negative start is valid input.
  const Case cases[] = {
      {0, 0, 0, 0xe6664c4f32c445c6ull, 0.14401069283485413f, 0.5676467418670654f},
      {0, 0, 1, 0xa022e04dc8e7eb1aull, 0.2917950749397278f, 0.40744173526763916f},
      {3, 120, 7, 0x04b511ccc6b7f015ull, 0.6254942417144775f, 0.4310378432273865f},
      {99, -5, 12345, 0xd69a157244c3c737ull, 0.6132652759552002f, 0.3756006956100464f},
      {1, 0, 0, 0x8466cd67a4f48395ull, 0.4042844772338867f, 0.8914110660552979f},
  };
  for (const Case& k : cases) {
    const uint64_t s0 = Effect::ParticleRandom::seed(k.layer, k.start, k.n);
    EXPECT_EQ(s0, k.seed) << k.layer << " " << k.start << " " << k.n;
    // The seed itself is not turned into a value: the state is advanced once before the first and
    // once more before the second. unit only reads a state, so s1 can be used again.
    const uint64_t s1 = Effect::ParticleRandom::next(s0);
    EXPECT_EQ(Effect::ParticleRandom::unit(s1), k.first) << k.n;
    EXPECT_EQ(Effect::ParticleRandom::unit(Effect::ParticleRandom::next(s1)), k.second) << k.n;
  }
  // 4294967296 is the largest remainder: the unit value reaches 1.
  EXPECT_EQ(Effect::ParticleRandom::unit(4294967296ull), 1.0f);
  // The divisor is 4294967297, so this state leaves remainder 0. The range thus includes both 0
  // and 1, and code that scales a unit value to an index has to allow for the upper end being
  // reached.
  EXPECT_EQ(Effect::ParticleRandom::unit(4294967297ull), 0.0f);
}

}  // namespace

// The single-fetch shader is chosen only where the supersampled fetch would take one sample at
// every pixel: pictures at their own size or larger, not turned off the axes, without perspective.
TEST(OutputShaderEffectTest, SingleFetchOnlyWhereNoPixelSupersamples) {
  struct Case {
    const char* name;
    Effect::OutputView view;
    bool single;
  };
  // One zoom serves both axes; fields not set here keep their defaults.
  auto view = [](float zoom, float rotationX, float rotationZ, float x) {
    Effect::OutputView v;
    v.zoomX = v.zoomY = zoom;
    v.rotationX = rotationX;
    v.rotationZ = rotationZ;
    v.x = x;
    return v;
  };
  // The limit on reduction lies between 1.03 and 1.05 times. Enlarging does not make up for a
  // tilt: zoom 2 with a 30 degree turn about X is still refused. A quarter turn about Z passes
  // because the picture's edges stay on the axes, while 45 degrees fails even at natural size.
  const Case cases[] = {
      {"natural size", view(1, 0, 0, 0), true},
      {"half-pixel offset", view(1, 0, 0, 0.5f), true},
      {"enlarged", view(2, 0, 0, 0), true},
      {"quarter turn", view(1, 0, 90, 0), true},
      {"just under the threshold", view(1 / 1.03f, 0, 0, 0), true},
      {"reduced past the threshold", view(1 / 1.05f, 0, 0, 0), false},
      {"halved", view(0.5f, 0, 0, 0), false},
      {"turned 45 degrees", view(1, 0, 45, 0), false},
      {"tilted (perspective)", view(2, 30, 0, 0), false},
      {"edge-on", view(1, 90, 0, 0), false},
  };
  const System::Matrix4 projection = Render::RenderObject::getViewMatrix(0, 0, 1920, 1080);
  for (const Case& c : cases) {
    // The object's own matrix comes first and the view matrix second; matrix products do not
    // commute, so the order must stay.
    const System::Matrix4 placement = Render::RenderObject::getLocalMatrix(c.view) * projection;
    EXPECT_EQ(Effect::fetchesSingleTexel(placement, 640, 360, 1920, 1080), c.single) << c.name;
  }
  // With the view matrix alone as placement, the zero width is what has to lead to the refusal.
  EXPECT_FALSE(Effect::fetchesSingleTexel(projection, 0, 360, 1920, 1080)) << "empty picture";
}
