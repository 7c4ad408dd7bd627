// Placing effects in chains: media objects, control objects and filter objects.
#include "project/EffectManager.h"

#include <gtest/gtest.h>

#include "effect/MovementCatalog.h"
#include "project/Object.h"
#include "tests/project/ProjectTestSupport.h"

namespace {

using Edit::EffectManager;
using Edit::Object;
using ProjectTest::asTest;
using ProjectTest::chainNames;
using ProjectTest::errorOf;
using Names = std::vector<std::wstring>;

class EffectManagerTest : public ProjectTest::RegistryFixture {
 protected:
  const Effect::EffectBase& def(const wchar_t* name) { return registry.prototype(name); }
  // An object whose chain was built by placing the definitions in order.
  std::shared_ptr<Object> chain(std::initializer_list<const wchar_t*> names) {
    auto o = std::make_shared<Object>();
    for (const wchar_t* n : names) o->setEffectByDefine(def(n));
    return o;
  }
  // The error a placement throws ("" when none) and the chain afterwards.
  std::string placeError(Object& o, const wchar_t* name) {
    const std::string e = errorOf([&] { o.setEffectByDefine(def(name)); });
    return e == "(no error)" ? "" : e.substr(0, e.find("\n\n"));
  }
};

TEST_F(EffectManagerTest, FitAndKeepRules) {
  // For each first-effect value c, the media 0..5 that fit; and for each value x, the media kept.
  const char* fits[] = {"100000", "110100", "101100", "111100", "100010", "100000"};
  const char* keeps[] = {"111111", "110100", "101100", "111100", "100010", "000000"};
  for (uint8_t c = 0; c <= 5; ++c) {
    for (uint8_t m = 0; m <= 5; ++m) {
      EXPECT_EQ(EffectManager::fitsMedia(m, c), fits[c][m] == '1') << "media " << int(m) << " on " << int(c);
      EXPECT_EQ(EffectManager::keepsMedia(m, c), keeps[c][m] == '1') << "media " << int(m) << " under " << int(c);
    }
  }
}

TEST_F(EffectManagerTest, MediaObjectsTakeInputOutputAndFittingFilters) {
  struct Case {
    const wchar_t* input;
    const wchar_t* filter;
    const char* error;  // "" when it fits
  };
  const Case cases[] = {
      {L"図形", L"ぼかし", ""},
      {L"図形", L"映像音声", ""},
      {L"図形", L"汎用", ""},
      {L"図形", L"音量", "different effect type."},
      {L"図形", L"カメラ効果", "different effect type."},
      {L"音声ファイル", L"音量", ""},
      {L"音声ファイル", L"映像音声", ""},
      {L"音声ファイル", L"ぼかし", "different effect type."},
      {L"動画ファイル", L"ぼかし", ""},
      {L"動画ファイル", L"音量", ""},
      {L"動画ファイル", L"映像音声", ""},
      {L"動画ファイル", L"カメラ効果", "different effect type."},
      {L"光源", L"カメラ効果", ""},
      {L"光源", L"ぼかし", "different effect type."},
  };
  for (const Case& c : cases) {
    auto o = chain({c.input});
    ASSERT_EQ(o->effects.size(), 2u) << "the input brings its output";
    EXPECT_EQ(o->effects[1]->kind, Effect::EffectKind::Output);
    const Names before = chainNames(*o);
    EXPECT_EQ(placeError(*o, c.filter), c.error) << std::wstring(c.input) << " + " << c.filter;
    Names expected = before;
    if (!*c.error) expected.push_back(c.filter);
    EXPECT_EQ(chainNames(*o), expected);
  }
}

TEST_F(EffectManagerTest, DefaultOutputsByInput) {
  EXPECT_EQ(chainNames(*chain({L"図形"})), (Names{L"図形", L"標準描画"}));
  EXPECT_EQ(chainNames(*chain({L"フレームバッファ"})), (Names{L"フレームバッファ", L"基本出力"}));
  EXPECT_EQ(chainNames(*chain({L"動画ファイル"})), (Names{L"動画ファイル", L"映像再生"}));
  EXPECT_EQ(chainNames(*chain({L"音声ファイル"})), (Names{L"音声ファイル", L"音声再生"}));
  EXPECT_EQ(chainNames(*chain({L"光源"})), (Names{L"光源", L"光源出力"}));
}

TEST_F(EffectManagerTest, AnInputWithoutAnOutputLeavesTheChainEmpty) {
  registry.add({L"未知の入力", 1, 5, 5});
  auto o = std::make_shared<Object>();
  EXPECT_EQ(placeError(*o, L"未知の入力"), "invalid input effect type.");
  EXPECT_TRUE(o->effects.empty());
  EXPECT_FALSE(o->layerRange);
}

TEST_F(EffectManagerTest, ReplacingTheInput) {
  auto o = chain({L"動画ファイル", L"ぼかし", L"音量"});
  const auto first = o->effects[0];
  asTest(*first).x.values[0] = 42;
  // The same definition again keeps the instance and its values.
  o->setInputEffect(def(L"動画ファイル"));
  EXPECT_EQ(o->effects[0], first);
  // Another input: tested against the input being replaced; output and filters stay.
  o->setInputEffect(def(L"図形"));
  EXPECT_EQ(chainNames(*o), (Names{L"図形", L"映像再生", L"ぼかし", L"音量"}));
  EXPECT_NE(o->effects[0], first);
  // Now the audio filter does not fit the video input.
  EXPECT_EQ(placeError(*o, L"フレームバッファ"), "different filter effect type.");
  EXPECT_EQ(o->effects[0]->name, std::wstring(L"図形"));
  // Replacing an input keeps the layer-range flag the chain was started with.
  auto figure = chain({L"図形"});
  figure->setInputEffect(def(L"画像合成(オブジェクト)"));
  EXPECT_FALSE(figure->layerRange);
  EXPECT_TRUE(chain({L"画像合成(オブジェクト)"})->layerRange);
  // Not on a control or filter object.
  EXPECT_EQ(placeError(*chain({L"グループ制御"}), L"図形"), "different effect type.");
}

TEST_F(EffectManagerTest, PlacingOutputs) {
  auto o = chain({L"図形", L"ぼかし"});
  const auto output = o->effects[1];
  o->setOutputEffect(def(L"標準描画"));  // the same definition: kept
  EXPECT_EQ(o->effects[1], output);
  o->setOutputEffect(def(L"拡張描画"));
  EXPECT_EQ(chainNames(*o), (Names{L"図形", L"拡張描画", L"ぼかし"}));
  EXPECT_EQ(placeError(*o, L"音声再生"), "different effect type.");
  EXPECT_EQ(placeError(*chain({L"グループ制御"}), L"標準描画"), "different effect type.");

  // An output on an empty chain brings the input it needs.
  auto empty = std::make_shared<Object>();
  empty->setOutputEffect(def(L"拡張描画"));
  EXPECT_EQ(chainNames(*empty), (Names{L"図形", L"拡張描画"}));
  auto none = std::make_shared<Object>();
  EXPECT_EQ(placeError(*none, L"標準描画"), "not exist input effect.");  // names no input
  EXPECT_EQ(placeError(*none, L"映像再生"), "not exist input effect.");  // not video
  EXPECT_TRUE(none->effects.empty());
  // The needed input stays when the output does not fit it.
  registry.add({L"音声入力", 1, 2, 2});
  registry.add({L"映像出力", 2, 1, 1});
  registry.requiredInput[L"映像出力"] = L"音声入力";
  auto mismatch = std::make_shared<Object>();
  EXPECT_EQ(placeError(*mismatch, L"映像出力"), "different effect type.");
  EXPECT_EQ(chainNames(*mismatch), (Names{L"音声入力"}));
}

TEST_F(EffectManagerTest, ControlObjects) {
  auto scene = chain({L"シーンチェンジ", L"汎用"});
  EXPECT_FALSE(scene->layerRange);
  // A replaceable control gives way to another control; the chain is emptied first.
  scene->setControlEffect(def(L"グループ制御"));
  EXPECT_EQ(chainNames(*scene), (Names{L"グループ制御"}));
  EXPECT_TRUE(scene->layerRange);
  EXPECT_EQ(placeError(*scene, L"カメラ制御"), "can not change control effect.");
  EXPECT_EQ(chainNames(*scene), (Names{L"グループ制御"}));
  EXPECT_EQ(placeError(*chain({L"図形"}), L"グループ制御"), "can not change control effect.");
  auto timing = chain({L"時間制御(オブジェクト)"});
  timing->setControlEffect(def(L"シーンチェンジ"));
  EXPECT_FALSE(timing->layerRange);
  // A replaceable control's filters fit nothing but media 0.
  EXPECT_EQ(placeError(*timing, L"ぼかし"), "different effect type.");
  EXPECT_EQ(placeError(*timing, L"汎用"), "");
  EXPECT_EQ(placeError(*chain({L"カメラ制御"}), L"カメラ効果"), "");
}

TEST_F(EffectManagerTest, FilterObjects) {
  auto o = chain({L"ぼかし"});
  EXPECT_EQ(chainNames(*o), (Names{L"ぼかし"}));
  EXPECT_EQ(placeError(*o, L"映像音声"), "");
  EXPECT_EQ(placeError(*o, L"音量"), "different effect type.");
  EXPECT_EQ(placeError(*o, L"図形"), "different effect type.");
  EXPECT_EQ(placeError(*o, L"謎"), "invalid effect type.");
  // The first filter goes into an empty chain untested.
  EXPECT_EQ(chainNames(*chain({L"カメラ効果"})), (Names{L"カメラ効果"}));
}

TEST_F(EffectManagerTest, ErrorsNameTheRaisingOperation) {
  struct Case {
    std::initializer_list<const wchar_t*> chain;
    const wchar_t* placed;
    const char* place;
  };
  const Case cases[] = {
      {{L"ぼかし"}, L"謎", "Edit::EffectManager::setEffectByDefine"},
      {{L"ぼかし"}, L"図形", "Edit::EffectManager::setInputEffect"},
      {{L"ぼかし"}, L"標準描画", "Edit::EffectManager::setOutputEffect"},
      {{L"図形"}, L"音量", "Edit::EffectManager::setFilterEffect"},
      {{L"図形"}, L"グループ制御", "Edit::EffectManager::setControlEffect"},
  };
  for (const Case& c : cases) {
    auto o = chain(c.chain);
    const std::string e = errorOf([&] { o->setEffectByDefine(def(c.placed)); });
    EXPECT_NE(e.find(c.place), std::string::npos) << e;
  }
}

TEST_F(EffectManagerTest, NewInstancesShareThePrototypesResources) {
  auto o = chain({L"図形", L"ぼかし"});
  for (const auto& e : o->effects) {
    EXPECT_EQ(asTest(*e).sharedFrom, &def(e->name));
    EXPECT_NE(e.get(), &def(e->name));
  }
}

TEST_F(EffectManagerTest, AddedFiltersArePlacedBeforeTheirTarget) {
  auto o = chain({L"図形", L"ぼかし", L"映像音声", L"汎用"});
  const auto a = o->effects[2], b = o->effects[3], c = o->effects[4];
  auto added = o->setFilterEffect(def(L"ぼかし"));
  o->placeAddedFilterEffect(added.get(), b.get());
  EXPECT_EQ(o->effects, (EffectManager::EffectChain{o->effects[0], o->effects[1], a, added, b, c}));
  auto front = o->setFilterEffect(def(L"汎用"));
  o->placeAddedFilterEffect(front.get(), nullptr);
  EXPECT_EQ(o->effects[2], front);
  EXPECT_EQ(o->effects[1]->kind, Effect::EffectKind::Output);
  // Only the last entry, and only a filter, moves.
  const auto order = o->effects;
  o->placeAddedFilterEffect(a.get(), nullptr);
  EXPECT_EQ(o->effects, order);
}

TEST_F(EffectManagerTest, OnlyFiltersMoveUpAndDown) {
  auto o = chain({L"図形", L"ぼかし", L"映像音声"});
  const auto input = o->effects[0], output = o->effects[1], f1 = o->effects[2], f2 = o->effects[3];
  o->moveEffectUp(f1.get());    // the output stands before it
  o->moveEffectDown(f2.get());  // it is the last
  o->moveEffectUp(output.get());
  o->moveEffectDown(input.get());
  EXPECT_EQ(o->effects, (EffectManager::EffectChain{input, output, f1, f2}));
  o->moveEffectDown(f1.get());
  EXPECT_EQ(o->effects, (EffectManager::EffectChain{input, output, f2, f1}));
  o->moveEffectUp(f1.get());
  EXPECT_EQ(o->effects, (EffectManager::EffectChain{input, output, f1, f2}));
}

TEST_F(EffectManagerTest, DefaultOutputPrunesAndRestoresTheOutput) {
  // An input replaced by a video one leaves an audio filter and an audio output behind.
  auto o = chain({L"動画ファイル", L"ぼかし", L"音量", L"汎用"});
  o->setInputEffect(def(L"図形"));
  o->effects.erase(o->effects.begin() + 1);  // as after removing the output
  o->setDefaultOutputEffect();
  // An effect for any media stays, as the fit rule lets it.
  EXPECT_EQ(chainNames(*o), (Names{L"図形", L"標準描画", L"ぼかし", L"汎用"}));

  // The output's media counts as well: a video output under a movie input drops audio filters.
  auto movie = chain({L"動画ファイル", L"音量", L"ぼかし"});
  movie->setOutputEffect(def(L"標準描画"));
  movie->setDefaultOutputEffect();
  EXPECT_EQ(chainNames(*movie), (Names{L"動画ファイル", L"標準描画", L"ぼかし"}));

  // Under a replaceable control nothing but the control is kept.
  auto scene = chain({L"シーンチェンジ", L"汎用"});
  scene->setDefaultOutputEffect();
  EXPECT_EQ(chainNames(*scene), (Names{L"シーンチェンジ"}));
  auto empty = std::make_shared<Object>();
  empty->setDefaultOutputEffect();
  EXPECT_TRUE(empty->effects.empty());
}

TEST_F(EffectManagerTest, CopyEffectsToMakesIndependentCopies) {
  auto source = chain({L"画像合成(オブジェクト)", L"ぼかし"});
  asTest(*source->effects[2]).x.values[0] = 77;
  source->effects[2]->disabled = true;
  source->effects[0]->hidden = true;
  source->effects[1]->locked = true;
  asTest(*source->effects[2]).x.hidden = true;
  Object target;
  target.setEffectByDefine(def(L"音量"));
  source->copyEffectsTo(target);
  EXPECT_EQ(chainNames(target), chainNames(*source));
  EXPECT_TRUE(target.layerRange);
  for (size_t i = 0; i < source->effects.size(); ++i) {
    EXPECT_NE(target.effects[i], source->effects[i]);
    EXPECT_EQ(target.effects[i]->disabled, source->effects[i]->disabled);
    EXPECT_EQ(target.effects[i]->hidden, source->effects[i]->hidden);
    EXPECT_EQ(target.effects[i]->locked, source->effects[i]->locked);
  }
  EXPECT_EQ(asTest(*target.effects[2]).x.values[0], 77);
  EXPECT_TRUE(asTest(*target.effects[2]).x.hidden);
  asTest(*target.effects[2]).x.values[0] = 5;
  EXPECT_EQ(asTest(*source->effects[2]).x.values[0], 77);

  // A definition that is gone leaves the target as it was.
  registry.prototypes.erase(L"ぼかし");
  Object untouched;
  untouched.setEffectByDefine(def(L"音量"));
  EXPECT_THROW(source->copyEffectsTo(untouched), std::runtime_error);
  EXPECT_EQ(chainNames(untouched), (Names{L"音量"}));
}

TEST_F(EffectManagerTest, FindItemCountsOccurrencesOverEffectsOfTheName) {
  registry.add({L"見出し付き", 3, 1, 1});
  auto o = chain({L"図形", L"ぼかし", L"見出し付き", L"ぼかし"});
  Effect::EffectItemInteger heading(o->effects[3]->items, L"見出し", 0, 0, 1, 203);
  EXPECT_EQ(o->findItem(L"X", L"ぼかし", 0), &asTest(*o->effects[2]).x);
  EXPECT_EQ(o->findItem(L"X", L"ぼかし", 1), &asTest(*o->effects[4]).x);
  EXPECT_EQ(o->findItem(L"X", L"ぼかし", 2), nullptr);
  EXPECT_EQ(o->findItem(L"x", L"ぼかし", 0), nullptr);
  EXPECT_EQ(o->findItem(L"X", L"ぼかし ", 0), nullptr);
  EXPECT_EQ(o->findItem(L"見出し", L"見出し付き", 0), nullptr);
  o->effects[3]->items.pop_back();
}

TEST_F(EffectManagerTest, LayerRangeDefinitions) {
  for (const wchar_t* name :
       {L"画像合成(オブジェクト)", L"グループ制御", L"カメラ制御", L"グループ制御(音声)", L"時間制御(オブジェクト)"}) {
    EXPECT_TRUE(EffectManager::isLayerRangeDefine(def(name))) << name;
  }
  for (const wchar_t* name : {L"図形", L"シーンチェンジ", L"ぼかし", L"標準描画"}) {
    EXPECT_FALSE(EffectManager::isLayerRangeDefine(def(name))) << name;
  }
  // By kind as well as name: a filter of that name is none.
  registry.add({L"グループ制御", 3, 1, 1});
  EXPECT_FALSE(EffectManager::isLayerRangeDefine(def(L"グループ制御")));
}

TEST_F(EffectManagerTest, ReplaceEffectGivesDefaultsAndSections) {
  registry.prototype(L"図形").x.values[0] = 11;
  registry.prototype(L"標準描画").x.values[0] = 22;
  Effect::EffectItemNumber& blurDefault = registry.prototype(L"ぼかし").x;
  blurDefault.setMovement(Effect::MovementCatalog::current().findMovement(L"直線移動"), Effect::TimelineObject{});
  blurDefault.values = {33, 44};
  Object o;
  o.start = 0;
  o.end = 100;
  o.setSectionOffsets({30, 60});
  o.replaceEffect(L"図形", nullptr);
  EXPECT_EQ(asTest(*o.effects[0]).x.values[0], 11);
  EXPECT_EQ(asTest(*o.effects[1]).x.values[0], 22);
  o.replaceEffect(L"ぼかし", nullptr);
  // The defaults, fitted to the object's three sections: one value per point.
  const Effect::EffectItemNumber& x = asTest(*o.effects[2]).x;
  ASSERT_EQ(x.values.size(), 4u);
  EXPECT_EQ(x.values.front(), 33);
  EXPECT_EQ(x.values.back(), 44);

  // The same input again keeps its values; a filter placed before another.
  asTest(*o.effects[0]).x.values[0] = 99;
  o.replaceEffect(L"図形", nullptr);
  EXPECT_EQ(asTest(*o.effects[0]).x.values[0], 99);
  const auto blur = o.effects[2];
  o.replaceEffect(L"汎用", blur.get());
  EXPECT_EQ(chainNames(o), (Names{L"図形", L"標準描画", L"汎用", L"ぼかし"}));
  EXPECT_NE(errorOf([&] { o.replaceEffect(L"存在しない", nullptr); }).find("not found effect."), std::string::npos);
}

TEST_F(EffectManagerTest, ANewInputTakesTheRememberedOutputValues) {
  auto remembered = std::make_shared<ProjectTest::TestEffect>(ProjectTest::EffectSpec{L"標準描画", 2, 1, 1});
  remembered->x.values[0] = 55;
  registry.rememberedOutput[L"図形"] = remembered;
  registry.prototype(L"標準描画").x.values[0] = 22;
  Object o;
  o.replaceEffect(L"図形", nullptr);
  EXPECT_EQ(asTest(*o.effects[1]).x.values[0], 55);
  // Remembered for another output definition: the placed output's own defaults.
  registry.ownOutput[L"図形"] = L"拡張描画";
  registry.prototype(L"拡張描画").x.values[0] = 66;
  Object other;
  other.replaceEffect(L"図形", nullptr);
  EXPECT_EQ(chainNames(other), (Names{L"図形", L"拡張描画"}));
  EXPECT_EQ(asTest(*other.effects[1]).x.values[0], 66);
}

TEST_F(EffectManagerTest, RemoveEffect) {
  auto o = chain({L"図形", L"ぼかし", L"汎用"});
  const auto input = o->effects[0], output = o->effects[1], blur = o->effects[2];
  o->removeEffect(input.get());
  o->removeEffect(output.get());  // not the first: erased
  EXPECT_EQ(chainNames(*o), (Names{L"図形", L"ぼかし", L"汎用"}));
  o->removeEffect(blur.get());
  EXPECT_EQ(chainNames(*o), (Names{L"図形", L"汎用"}));

  // A filter object loses its first filter only when another follows.
  auto filters = chain({L"ぼかし", L"汎用"});
  const auto second = filters->effects[1];
  filters->removeEffect(filters->effects[0].get());
  EXPECT_EQ(filters->effects, (EffectManager::EffectChain{second}));
  filters->removeEffect(second.get());
  EXPECT_EQ(filters->effects.size(), 1u);
}

}  // namespace

namespace {

class ObjectTypeTest : public EffectManagerTest {
 protected:
  // A chain taken as it stands, without the placement rules.
  int32_t typeOf(std::initializer_list<const wchar_t*> names) {
    Object o;
    for (const wchar_t* n : names) o.effects.push_back(EffectManager::newInstance(def(n)));
    return o.getObjectType();
  }
};

TEST_F(ObjectTypeTest, TheFirstEffectAndTheOneAfterItGiveTheType) {
  registry.add({L"フィルタオブジェクト", 3, 3, 3});
  registry.add({L"音声入力", 1, 2, 2});
  struct Case {
    std::initializer_list<const wchar_t*> chain;
    int32_t type;
  };
  const Case cases[] = {
      {{L"図形", L"標準描画", L"ぼかし"}, 1},
      {{L"音声ファイル", L"音声再生"}, 2},
      {{L"動画ファイル", L"映像再生"}, 3},
      {{L"音声入力", L"映像再生"}, 2},  // neither output media: the input's audio decides
      {{L"光源", L"光源出力"}, 3},
      {{L"フィルタオブジェクト", L"ぼかし"}, 4},
      {{L"フィルタオブジェクト", L"音量"}, 5},
      {{L"フィルタオブジェクト", L"映像音声"}, 6},
      {{L"フィルタオブジェクト"}, 6},  // alone: its own media
      {{L"ぼかし", L"音量"}, 7},
      {{L"音量"}, 8},
      {{L"汎用"}, 9},
      {{L"グループ制御", L"ぼかし"}, 10},
      {{L"シーンチェンジ"}, 10},
  };
  for (const Case& c : cases) EXPECT_EQ(typeOf(c.chain), c.type) << std::wstring(*c.chain.begin());
}

TEST_F(ObjectTypeTest, AnEmptyChainAndAnOutputOnTopHaveNoType) {
  Object empty;
  const std::string none = errorOf([&] { empty.getObjectType(); });
  EXPECT_NE(none.find("not exist effect."), std::string::npos) << none;
  EXPECT_NE(none.find("Edit::EffectManager::getObjectType"), std::string::npos) << none;
  const std::string output = errorOf([&] { typeOf({L"標準描画"}); });
  EXPECT_NE(output.find("illegal top effect."), std::string::npos) << output;
}

}  // namespace
