/*
 * Exercises the effect registry end to end: built-in prototypes are registered from a table, then
 * looked up by name, listed by kind and media, extended at run time and driven through edit
 * commands. Movements and effects draw their order from one running index, so the full built-in
 * set takes 0 to 95 and later registrations continue at 96; many expected numbers follow from
 * that. The fixture's build() makes the service, and failed registrations land in the fixture's
 * messages instead of being thrown. Aliases come from files, which must exist before the service
 * is built or before registerAliases is called again.
 */
#include "effect/EffectService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "effect/MediaFileProbe.h"
#include "effect/MovementBase.h"
#include "effect/MovementCatalog.h"
#include "effect/Movements.h"
#include "tests/effect/EffectTestSupport.h"
#include "tests/effect/RegistryTestSupport.h"

namespace {

using namespace RegistryTest;

// Reduces definitions to their registered names and keeps the list order, so that an expectation
// can compare a whole menu at once.
std::vector<std::wstring> namesOf(const std::vector<Effect::EffectMenuDefine*>& list) {
  std::vector<std::wstring> names;
  for (const auto* d : list) names.push_back(d->getName());
  return names;
}

// Whole names are compared, so a name that merely contains the wanted text does not count.
bool contains(const std::vector<std::wstring>& names, const std::wstring& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

using EffectTest::errorOf;

using EffectServiceTest = RegistryFixture;

TEST_F(EffectServiceTest, BuiltinsTakeRegistrationIndexesInTableOrder) {
  // The capture has to exist before build(), because the registration messages checked below are
  // logged while the service is being constructed.
  TestSupport::LogCapture log;
  Effect::EffectService& s = build();
  EXPECT_TRUE(s.isInitialised());
  EXPECT_EQ(s.movements().size(), 9u);
  EXPECT_EQ(s.effects().size(), 87u);
  // The nine movements are registered first and take 0 to 8. The 87 effects follow in table order
  // and take 9 to 95, so an effect's order is its table position plus 9: position 32 gives 41.
  EXPECT_EQ(s.findMovement(L"移動無し").order, 0);
  EXPECT_EQ(s.findMovement(L"移動量指定").order, 8);
  EXPECT_EQ(s.findEffect(L"動画ファイル").order, 9);
  EXPECT_EQ(s.findEffect(L"ぼかし").order, 41);
  EXPECT_EQ(s.findEffect(L"フィルタオブジェクト").order, 95);
  // Menus list definitions in registration order until the user reorders them.
  const std::vector<Effect::EffectDefine*> all = s.getAllEffects();
  ASSERT_EQ(all.size(), 87u);
  // Both keys and names are compared as text; a failure prints the two strings where the menu
  // first departs from the table.
  for (size_t i = 0; i < all.size(); ++i) EXPECT_STREQ(all[i]->getName().c_str(), table.entries()[i].key);
  // The published movements are the shared instances every number item starts with.
  EXPECT_EQ(s.findMovement(L"移動無し").movement().get(), &Effect::noMoveMovement());
  EXPECT_EQ(s.findMovement(L"再生範囲").movement().get(), &Effect::movieRangeMovement());
  EXPECT_EQ(s.findMovement(L"直線移動(時間制御)").movement().get(), &Effect::linearSpeedMovement());
  // One message per registration: a count of 2 would mean the effect went through registration
  // twice.
  EXPECT_EQ(log.count("INFO", "Effect::EffectService::registerEffect", "register effect [ぼかし]"), 1u);
  EXPECT_TRUE(messages.errors.empty());
}

TEST_F(EffectServiceTest, AnUnprovidedSlotIsLeftOutAndTakesNoIndex) {
  // Only two slots get a factory here. The movements do not come from this table and still take 0
  // to 8, so the two effects get 9 and 10 with no gap for the empty slots between them.
  Effect::BuiltinEffectTable partial;
  partial.provide(
      L"テキスト",
      [] {
        return std::make_shared<TestEffect>(L"テキスト", TestEffect::Header{1, 1, 1, L"", false});
      },
      typeid(TestEffect));
  partial.provide<BlurEffect>(L"ぼかし");
  Effect::EffectService s(partial);
  EXPECT_EQ(s.effects().size(), 2u);
  EXPECT_EQ(s.findEffect(L"テキスト").order, 9);
  EXPECT_EQ(s.findEffect(L"ぼかし").order, 10);
  // The table has a fixed set of names: providing a factory for a name outside it throws instead
  // of adding a slot.
  EXPECT_NE(errorOf([&] { partial.provide<BlurEffect>(L"存在しない"); }).find("unknown builtin effect."),
            std::string::npos);
}

TEST_F(EffectServiceTest, ADuplicateNameIsReportedAndTheFirstDefinitionStays) {
  Effect::EffectService& s = build();
  // The address is kept, not just the name, so the check after the failed registration can tell
  // the original definition from an equal-looking replacement.
  Effect::EffectDefine& first = s.findEffect(L"ぼかし");
  // A rejected registration returns null and reports through the messages; it does not throw, so
  // callers that need the instance have to test the result.
  const std::shared_ptr<Effect::EffectBase> result = s.registerEffect<BlurEffect>();
  EXPECT_EQ(result, nullptr);
  ASSERT_EQ(messages.errors.size(), 1u);
  EXPECT_EQ(messages.errors[0], L"Failed to register effect. [ぼかし]\n\nDuplicate effects with the same key exist.");
  EXPECT_EQ(&s.findEffect(L"ぼかし"), &first);
  // The index was spent: the next registration takes the one after it.
  const auto next = s.registerEffect(
      [] {
        return std::make_shared<TestEffect>(L"新規", TestEffect::Header{3, 1, 1, L"", false});
      },
      typeid(TestEffect));
  ASSERT_NE(next, nullptr);
  // The built-ins end at 95, the rejected duplicate used 96, and this one therefore gets 97.
  EXPECT_EQ(s.findEffect(L"新規").order, 97);

  // Movements follow the same rule within their own set of names; LinearMove carries a name that
  // the built-in movements already hold.
  EXPECT_EQ(s.registerMovement([] { return std::make_shared<Effect::LinearMove>(); }, typeid(Effect::LinearMove)),
            nullptr);
  EXPECT_EQ(messages.errors.back(),
            L"Failed to register movement. [直線移動]\n\nDuplicate movements with the same key exist.");
}

TEST_F(EffectServiceTest, AFailingConstructorIsReportedWithTheClassAndTakesNoIndex) {
  Effect::EffectService& s = build();
  const auto failed = s.registerEffect(
      []() -> std::shared_ptr<Effect::EffectBase> { throw System::makeException("Test", "no shader."); },
      typeid(BlurEffect));
  EXPECT_EQ(failed, nullptr);
  ASSERT_EQ(messages.errors.size(), 1u);
  // Only the beginning is fixed, so the reported error may go on with further detail after its own
  // text.
  EXPECT_TRUE(messages.errors[0].starts_with(L"Failed to register effect. [RegistryTest::BlurEffect]\n\nno shader."))
      << System::toNarrow(messages.errors[0]);
  s.registerEffect(
      [] {
        return std::make_shared<TestEffect>(L"次", TestEffect::Header{3, 1, 1, L"", false});
      },
      typeid(TestEffect));
  // Unlike a duplicate, a failed construction spends nothing: 96 is still the next free index.
  EXPECT_EQ(s.findEffect(L"次").order, 96);
}

TEST_F(EffectServiceTest, LookupsOfUnknownNames) {
  Effect::EffectService& s = build();
  // findEffect and findMovement throw on an unknown name, while getEffect returns null. The error
  // has to carry the requested name, non-ASCII letters included.
  const std::string effectError = errorOf([&] { s.findEffect(L"謎の効果 x"); });
  EXPECT_NE(effectError.find("not found effect."), std::string::npos);
  EXPECT_NE(effectError.find("謎の効果 x"), std::string::npos) << effectError;
  EXPECT_NE(errorOf([&] { s.findMovement(L"謎"); }).find("not found movement."), std::string::npos);
  EXPECT_EQ(s.getEffect(L"謎"), nullptr);
  // Exact match: no letter-case folding, no trimming.
  EXPECT_EQ(s.getEffect(L"ぼかし "), nullptr);
}

TEST_F(EffectServiceTest, GetEffectMakesAFreshInstanceSharingThePrototypesResource) {
  Effect::EffectService& s = build();
  Effect::EffectDefine& define = s.findEffect(L"グロー");
  // The prototype is changed on purpose: with 55 here and 10 as the class default, the last check
  // can tell a newly made instance from a copy of the prototype.
  asTest(*define.prototype()).strength.setValue(55, 0);
  const std::shared_ptr<Effect::EffectBase> effect = s.getEffect(L"グロー");
  ASSERT_NE(effect, nullptr);
  EXPECT_NE(effect.get(), define.prototype().get());
  EXPECT_EQ(effect->name, define.prototype()->name);
  // A definition recognises instances other than its own prototype, and it rejects those that
  // belong to another definition.
  EXPECT_TRUE(define.isDefineOf(*effect));
  EXPECT_FALSE(s.findEffect(L"ぼかし").isDefineOf(*effect));
  // The resource is the same object in both, so making an instance does not build it again. The
  // null check below keeps two missing resources from passing as shared ones.
  EXPECT_EQ(asTest(*effect).resource, asTest(*define.prototype()).resource);
  ASSERT_NE(asTest(*effect).resource, nullptr);
  // The class's own defaults, not the prototype's current values.
  EXPECT_EQ(asTest(*effect).strength.valueAt(0), 10);
}

TEST_F(EffectServiceTest, EffectListsByKindGroupAndMedia) {
  Effect::EffectService& s = build();
  asTest(*s.findEffect(L"パーティクル出力").prototype()).figure = &s.findEffect(L"図形");

  // The first argument chooses the kind or group, the second the media, and 0 leaves either open.
  // The filter object is held back even then, which makes 86 of the 87 effects.
  const auto all = namesOf(s.getEffectList(0, 0));
  EXPECT_EQ(all.size(), 86u);
  EXPECT_FALSE(contains(all, L"フィルタオブジェクト"));

  const auto objects = namesOf(s.getEffectList(200, 0));
  // The object group is mostly two runs of the table, positions 0 to 9 and 16 to 19, plus four
  // effects from elsewhere: 10 + 4 + 4 = 18 names.
  std::set<std::wstring> expected;
  for (size_t i = 0; i < 10; ++i) expected.insert(table.entries()[i].key);
  for (size_t i = 16; i < 20; ++i) expected.insert(table.entries()[i].key);
  for (const wchar_t* name : {L"画像合成(オブジェクト)", L"部分フィルタ", L"音声波形表示", L"パーティクル出力"}) {
    expected.insert(name);
  }
  // Comparing sets checks which objects are offered and leaves their order open.
  EXPECT_EQ(std::set<std::wstring>(objects.begin(), objects.end()), expected);

  const auto sceneChanges = namesOf(s.getEffectList(4, 0));
  EXPECT_EQ(sceneChanges, std::vector<std::wstring>{L"シーンチェンジ"});

  // Media 5 selects nothing in these groups, even in group 0, which gives 86 names when the media
  // is left open.
  for (uint8_t group : {0, 1, 2, 3, 4, 200, 201, 202, 203}) {
    EXPECT_TRUE(s.getEffectList(group, 5).empty()) << int(group);
  }

  // Media filters over the filters (kind 3): video, audio, both and camera light.
  const auto audioFilters = namesOf(s.getEffectList(3, 2));
  EXPECT_EQ(audioFilters, (std::vector<std::wstring>{L"音量フェード", L"モノラル化", L"音量調整"}));
  const auto cameraLights = namesOf(s.getEffectList(3, 4));
  EXPECT_EQ(cameraLights,
            (std::vector<std::wstring>{L"並行光源(カメラ制御)", L"環境光(カメラ制御)", L"ライトブルーム(カメラ制御)"}));
  // Asking for one media also brings in definitions that serve both: the movie file and the scene
  // appear here beside the audio-only inputs, and they alone remain in the next list.
  const auto audioInputs = namesOf(s.getEffectList(1, 2));
  EXPECT_EQ(audioInputs,
            (std::vector<std::wstring>{L"動画ファイル", L"音声ファイル", L"シーン", L"オーディオバッファ"}));
  // 6 and above: "both" and the equal value.
  EXPECT_EQ(namesOf(s.getEffectList(1, 7)), (std::vector<std::wstring>{L"動画ファイル", L"シーン"}));

  // Filter objects: only filters that carry the filter-object flag.
  const auto filterObjects = namesOf(s.getEffectList(202, 0));
  // The flag decides, not the kind: the scene change has a kind of its own (4 above) and is still
  // offered, while the volume filter is a filter without the flag and is not.
  EXPECT_TRUE(contains(filterObjects, L"ぼかし"));
  EXPECT_TRUE(contains(filterObjects, L"シーンチェンジ"));
  EXPECT_FALSE(contains(filterObjects, L"音量調整"));
  EXPECT_FALSE(contains(filterObjects, L"グループ制御"));
}

TEST_F(EffectServiceTest, ListsFollowTheMenuOrderAndLabels) {
  Effect::EffectService& s = build();
  // Every built-in index is 0 or more, so -5 sorts ahead of them all. The change is made after the
  // build, which shows that lists are ordered by the current value when they are asked for.
  s.findEffect(L"ぼかし").order = -5;
  const auto filters = s.getEffectList(201, 1);
  ASSERT_FALSE(filters.empty());
  EXPECT_EQ(filters.front()->getName(), L"ぼかし");
  const std::vector<std::wstring> labels = s.getEffectMenuList();
  EXPECT_EQ(labels.front(), L"ぼかし");
  // Labels are a list of distinct headings: many definitions may share one, yet it appears once,
  // at the place the menu order gives it.
  EXPECT_EQ(std::count(labels.begin(), labels.end(), L"オブジェクト制御"), 1);
  EXPECT_FALSE(contains(labels, L""));
  EXPECT_TRUE(contains(labels, L"音声効果"));
}

TEST_F(EffectServiceTest, MovementListLeavesThePlayRangeToItsItems) {
  Effect::EffectService& s = build();
  std::vector<std::wstring> names;
  for (const auto* d : s.getMovementList()) names.push_back(d->getName());
  // Nine movements are registered and the play range is held back, so eight remain.
  EXPECT_EQ(names.size(), 8u);
  EXPECT_FALSE(contains(names, L"再生範囲"));
  EXPECT_EQ(names.front(), L"移動無し");

  // The callback can add to the list before it is sorted. The play range is appended last, but its
  // order of 1 moves it to second place, right after the movement with order 0.
  const auto withRange = s.getMovementList(
      [&](std::vector<Effect::MovementDefine*>& list) { list.push_back(&s.findMovement(L"再生範囲")); });
  ASSERT_EQ(withRange.size(), 9u);
  EXPECT_EQ(withRange[1]->getName(), L"再生範囲");
}

TEST_F(EffectServiceTest, NumberItemsFindRegisteredMovementsThroughTheRegistry) {
  class Hover : public Effect::NoMove {
   public:
    Hover() : NoMove(L"浮遊", 2) {}
  };
  {
    Effect::EffectService& s = build();
    const auto hover = s.registerMovement([] { return std::make_shared<Hover>(); }, typeid(Hover));
    ASSERT_NE(hover, nullptr);
    // While a service exists it answers for the current catalog, so code that only knows the
    // catalog also finds movements registered later.
    EXPECT_EQ(&Effect::MovementCatalog::current().findMovement(L"浮遊"), hover.get());
    std::vector<Effect::EffectItem*> items;
    Effect::EffectItemNumber number(items, L"X", 0, -100, 100, 1);
    // The third field is a movement name, resolved through the current catalog while parsing. Text
    // naming this movement therefore needs the registry to be alive.
    number.fromString("1,2,浮遊,0");
    EXPECT_EQ(number.movement, hover.get());
    // From here on s refers to a destroyed service, so the block ends without using it again.
    service.reset();
  }
  // Without the registry only the built-in movements are known again.
  EXPECT_NE(errorOf([] { Effect::MovementCatalog::current().findMovement(L"浮遊"); }).find("not found movement."),
            std::string::npos);
}

TEST_F(EffectServiceTest, PrototypeByClass) {
  Effect::EffectService& s = build();
  // The class selects the prototype, and the result is the registered object itself, not a new
  // instance as getEffect gives. Changes made through it reach the registry.
  BlurEffect& blur = s.getDefaultEffect<BlurEffect>();
  EXPECT_EQ(&blur, s.findEffect(L"ぼかし").prototype().get());
  struct Unregistered : TestEffect {
    Unregistered() : TestEffect(L"未登録", {3, 1, 1, L"", false}) {}
  };
  const std::string error = errorOf([&] { s.getDefaultEffect<Unregistered>(); });
  EXPECT_NE(error.find("default effect not found"), std::string::npos);
}

TEST_F(EffectServiceTest, LegacyNamesGoThroughTheOldScriptSection) {
  // Both files have to be on disk before the settings scope starts, since it reads them.
  writeFile(install / "system.conf", "");
  writeFile(install / "effect.conf", "[OldScript]\nぼかし旧=ぼかし\n消えた=存在しない\n");
  SettingsScope settings(install);
  Effect::EffectService& s = build();
  // A current name is found directly. Otherwise the section maps the old name to a current one, as
  // the second lookup shows.
  EXPECT_EQ(&s.findLegacyEffect(L"ぼかし"), &s.findEffect(L"ぼかし"));
  EXPECT_EQ(&s.findLegacyEffect(L"ぼかし旧"), &s.findEffect(L"ぼかし"));
  // When the mapped effect does not exist either, the error names the mapping's target, not the
  // old name that was asked for.
  EXPECT_NE(errorOf([&] { s.findLegacyEffect(L"消えた"); }).find("存在しない"), std::string::npos);
  EXPECT_NE(errorOf([&] { s.findLegacyEffect(L"無名"); }).find("not found effect."), std::string::npos);
  // The local settings scope ends with this body, before the fixture is torn down. Definitions
  // store their settings when they go, so the service has to be destroyed first.
  service.reset();
}

// Stands in for the media readers with answers fixed by path or extension, so no real files are
// needed. It is installed for exactly as long as the object lives; removing it in the destructor
// keeps a dangling pointer from reaching later tests.
class FakeProbe : public Effect::MediaFileProbe {
 public:
  FakeProbe() { install(this); }
  ~FakeProbe() override { install(nullptr); }
  bool opensAsSvg(const std::wstring& path) override { return path.find(L"good") != std::wstring::npos; }
  bool loadsAsModel(const std::wstring& path) override { return path.find(L"good") != std::wstring::npos; }
  bool hasVideoReader(const std::wstring& extension) override { return extension == L"mp4" || extension == L"svg"; }
  bool hasAudioReader(const std::wstring& extension) override { return extension == L"mp4" || extension == L"wav"; }
  // An absent entry means the file cannot be opened, which is different from an entry that opens
  // and reports neither picture nor sound.
  std::optional<MediaInfo> openVideo(const std::wstring& path) override { return lookup(video, path); }
  std::optional<MediaInfo> openAudio(const std::wstring& path) override { return lookup(audio, path); }

  std::map<std::wstring, MediaInfo> video, audio;

 private:
  static std::optional<MediaInfo> lookup(const std::map<std::wstring, MediaInfo>& table, const std::wstring& path) {
    const auto found = table.find(path);
    return found == table.end() ? std::nullopt : std::optional<MediaInfo>(found->second);
  }
};

TEST_F(EffectServiceTest, FilesBecomeTheMediaObjectTheirContentSuits) {
  Effect::EffectService& s = build();
  // The extension is compared without regard to letter case, and text files need no probe.
  EXPECT_EQ(s.getEffectNameForFile(L"/x/Note.TXT"), L"テキスト");
  EXPECT_EQ(s.getEffectNameForFile(L"/x/clip.mp4"), std::nullopt);  // no readers without a probe
  EXPECT_TRUE(s.isMediaFile(L"a.svg"));
  EXPECT_FALSE(s.isMediaFile(L"a.mp4"));

  // Declared after the checks above, which depend on no probe being installed yet.
  FakeProbe probe;
  // Content decides, not the extension. All of these end in mp4: 120 frames make a movie, a single
  // frame without sound an image, and a single frame with sound, like cover art, an audio file. A
  // file with neither yields nothing.
  probe.video[L"movie.mp4"] = {true, 120, true};
  probe.video[L"still.mp4"] = {true, 1, false};
  probe.video[L"jacket.mp4"] = {true, 1, true};
  probe.video[L"silent.mp4"] = {false, 0, false};
  // This file has no video entry, so the audio reader alone settles it.
  probe.audio[L"song.mp4"] = {false, 0, true};
  probe.audio[L"song.wav"] = {false, 0, true};
  struct Case {
    const wchar_t* path;
    std::optional<std::wstring> expected;
  };
  const Case cases[] = {
      {L"movie.mp4", L"動画ファイル"}, {L"still.mp4", L"画像ファイル"}, {L"jacket.mp4", L"音声ファイル"},
      {L"silent.mp4", std::nullopt},   {L"song.mp4", L"音声ファイル"},  {L"song.wav", L"音声ファイル"},
      {L"good.svg", L"図形"},          {L"bad.svg", std::nullopt},      {L"good.obj", L"モデルファイル"},
      {L"bad.obj", std::nullopt},      {L"noextension", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(s.getEffectNameForFile(c.path), c.expected) << System::toNarrow(c.path);
  // isMediaFile looks only at what the extension could be read as: none of these names has an
  // entry in the probe's tables.
  EXPECT_TRUE(s.isMediaFile(L"a.wav"));
  EXPECT_TRUE(s.isMediaFile(L"a.MP4"));
  EXPECT_FALSE(s.isMediaFile(L"a.doc"));
}

TEST_F(EffectServiceTest, AliasesTakeTheirMediaFromTheirFirstEffect) {
  const fs::path alias = folder(L"%Alias%");
  writeFile(alias / "soft.effect", "[Effect.0]\neffect.name=ぼかし\n");
  // An object alias nests its effects under the object, so its first effect sits in section 0.0;
  // an effect alias starts at Effect.0.
  writeFile(alias / "soft.object", "[Object]\nlength=1\n[0]\nlayer=1\n[0.0]\neffect.name=音声ファイル\n");
  writeFile(alias / "lost.effect", "[Effect.0]\neffect.name=消えた効果\n");
  Effect::EffectService& s = build();
  ASSERT_EQ(s.aliases().size(), 3u);
  // Object aliases first, then effect aliases, each in listing order, after every effect.
  const Effect::AliasDefine& object = *s.aliases()[0];
  const Effect::AliasDefine& lost = *s.aliases()[1];
  const Effect::AliasDefine& effect = *s.aliases()[2];
  EXPECT_EQ(object.getName(), L"soft");
  EXPECT_EQ(object.getKind(), Effect::EffectKind::ObjectAlias);
  // The three aliases take 96, 97 and 98, continuing after the last built-in effect.
  EXPECT_EQ(object.order, 96);
  EXPECT_EQ(lost.getName(), L"lost");
  EXPECT_EQ(effect.order, 98);
  // Two aliases share the name soft, so the file type is part of the settings section. Without it
  // they would overwrite each other's label and order.
  EXPECT_EQ(object.section(), "Effect.object.soft");
  EXPECT_EQ(effect.section(), "Effect.effect.soft");

  EXPECT_EQ(effect.getKind(), Effect::EffectKind::EffectAlias);
  // The media and the filter-object flag both come from the blur effect named in the file.
  EXPECT_EQ(effect.getMedia(), Effect::EffectMedia::Video);
  EXPECT_TRUE(effect.isFilterObject());
  EXPECT_EQ(object.getMedia(), Effect::EffectMedia::Audio);
  // The named effect is not registered, so the media stays unknown, but the alias keeps its place
  // and its name.
  EXPECT_EQ(lost.getMedia(), Effect::EffectMedia::None);
  EXPECT_EQ(lost.getDisplayName(), L"lost");

  // An alias of unknown media shows only in lists asked for every media.
  EXPECT_TRUE(contains(namesOf(s.getEffectList(201, 0)), L"lost"));
  EXPECT_FALSE(contains(namesOf(s.getEffectList(201, 1)), L"lost"));
  // The two aliases named soft are told apart by media here: the video list can only hold the
  // effect alias, and the audio list only the object alias.
  EXPECT_TRUE(contains(namesOf(s.getEffectList(203, 1)), L"soft"));
  EXPECT_TRUE(contains(namesOf(s.getEffectList(200, 2)), L"soft"));

  // Fixed later, the file is read again on the next question.
  writeFile(alias / "lost.effect", "[Effect.0]\neffect.name=音量調整\n");
  EXPECT_EQ(lost.getMedia(), Effect::EffectMedia::Audio);

  // Only the name is given, and the label goes to the object alias, which stands first; the effect
  // alias of the same name stays as it was.
  s.updateAliasLabel(L"soft", L"お気に入り");
  EXPECT_EQ(s.aliases()[0]->label, L"お気に入り");
  EXPECT_EQ(s.aliases()[2]->label, L"");
  // Registered again, the aliases read back the settings their predecessors wrote (the fresh index
  // is only the default).
  s.registerAliases();
  ASSERT_EQ(s.aliases().size(), 3u);
  EXPECT_EQ(s.aliases()[0]->order, 96);
  EXPECT_EQ(s.aliases()[0]->label, L"お気に入り");
}

TEST_F(EffectServiceTest, DefinitionsRunTheEditCommands) {
  Effect::EffectService& s = build();
  // The host records each edit command as one line of text, so the expected list below checks the
  // order of the commands as well as their arguments.
  TestEditHost host;
  TestChain object;
  // With true, an effect that carries the flag is placed inside a new filter object; with false it
  // becomes an object by itself. The same call thus yields two different commands.
  s.findEffect(L"ぼかし").createObject(2, 30, true);
  s.findEffect(L"ぼかし").createObject(2, 30, false);
  s.findEffect(L"音量調整").createObject(1, 5, true);  // no filter-object flag: an object of its own
  s.findEffect(L"ぼかし").applyToObject(object, nullptr, 3);
  writeFile(folder(L"%Alias%") / "a.object", "");
  // The file was written after the build, so the folder has to be read again before the alias
  // exists.
  s.registerAliases();
  s.aliases()[0]->createObject(4, 8, false);
  // The action chooses the command, not the alias type: applying even an object alias to an
  // existing object loads it as an effect alias.
  s.aliases()[0]->applyToObject(object, nullptr, 1);
  // The path depends on the test's folder, so it is taken from the definition and not spelled out.
  const std::wstring aliasPath = s.aliases()[0]->getAliasPath();
  EXPECT_EQ(host.commands, (std::vector<std::wstring>{
                               L"createObject フィルタオブジェクト 2 30 ぼかし",
                               L"createObject ぼかし 2 30 -",
                               L"createObject 音量調整 1 5 -",
                               L"setEffect ぼかし 3",
                               L"loadObjectAlias " + aliasPath + L" 4 8",
                               L"loadEffectAlias " + aliasPath + L" 1",
                           }));
}

}  // namespace
