/*
 * Drives the preset manager through a scripted dialog and the fixture's preset folder, then checks
 * what it writes, changes and reports. Saving tests queue dialog answers, call createPreset and
 * read the resulting file or message list. Loading tests write a preset by hand, apply it to a
 * chain built from effect names, and compare names, strengths and the chain's log, whose order
 * shows what was recorded for undo before what was changed. In these chains index 0 is the input,
 * index 1 the output, and later indices are further effects.
 */
#include "effect/EffectPresetManager.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "effect/PresetName.h"
#include "tests/effect/RegistryTestSupport.h"

namespace {

using namespace RegistryTest;

// The settings panel's popup and creation dialog, answering from a script.
class ScriptedPresetUi : public Effect::EffectPresetUi {
 public:
  // One answer to showPresetDialog. The name, group and target are written to the caller's
  // arguments even when ok is false, so a cancelled step can still hand back edits. Tests fill it
  // by position: {ok, name, group, target, edit}.
  struct Step {
    bool ok;
    std::wstring name;
    std::wstring group;
    int32_t target = 0;
    // Stands for the user ticking items in the dialog. It works on the caller's list, after
    // offeredTargets has been copied from it. Pass nullptr to leave the list as offered.
    std::function<void(Effect::EffectPresetTargetList&)> edit;
  };

  Choice showPresetMenu(const Effect::EffectPresetMenu& menu) override {
    shownMenus.push_back(menu);
    return choice;
  }
  bool showPresetDialog(const std::wstring& title, std::wstring& name, std::wstring& group, int32_t& targetChoice,
                        Effect::EffectPresetTargetList& targets, const std::vector<std::wstring>& groups) override {
    titles.push_back(title);
    offeredGroups = groups;
    offeredTargets = targets;
    // An exhausted script counts as cancel. The manager asks again after a refused name, so this
    // is what ends the loop when a test expects fewer rounds than actually happen; front() on an
    // empty deque would be undefined.
    if (steps.empty()) return false;
    // Copied, not referenced: pop_front destroys the element while its fields and edit are still
    // needed below.
    Step step = steps.front();
    steps.pop_front();
    name = step.name;
    group = step.group;
    targetChoice = step.target;
    if (step.edit) step.edit(targets);
    return step.ok;
  }

  Choice choice;
  std::deque<Step> steps;
  std::vector<Effect::EffectPresetMenu> shownMenus;
  std::vector<std::wstring> titles;
  std::vector<std::wstring> offeredGroups;
  Effect::EffectPresetTargetList offeredTargets;
};

class EffectPresetTest : public RegistryFixture {
 protected:
  void SetUp() override {
    RegistryFixture::SetUp();
    build();
    // Comes last because *service must exist by now. Tests fill ui after this point and the
    // manager sees it, so both must outlive the manager.
    presets = std::make_unique<Effect::EffectPresetManager>(*service, ui);
  }
  void TearDown() override {
    // The manager goes first, while the service it was built on is still there.
    presets.reset();
    RegistryFixture::TearDown();
  }
  fs::path presetFile(const std::string& name) const { return folder(L"%Preset%") / name; }
  std::wstring presetPath(const std::string& name) const { return System::toWide(presetFile(name).string()); }
  // The index is the position in the chain. A position past the end or an effect that is not a
  // TestEffect throws, which fails the test instead of reading a wrong object.
  double strengthOf(const TestChain& chain, size_t i) const {
    return dynamic_cast<const TestEffect&>(*chain.chain.at(i)).strength.valueAt(0);
  }

  TestEditHost host;
  ScriptedPresetUi ui;
  std::unique_ptr<Effect::EffectPresetManager> presets;
};

// A preset file is named effect.group.name.preset, or effect.name.preset without a group. Of the
// files written here three fit ぼかし: ぼかし.preset has no name part, and ぼかし.a.b.c.preset has one part
// too many.
TEST_F(EffectPresetTest, FileNamesGroupsAndTheListing) {
  EXPECT_EQ(Effect::EffectPresetManager::getPresetPath(L"ぼかし", L"mine", L"soft"),
            presetPath("ぼかし.mine.soft.preset"));
  EXPECT_EQ(Effect::EffectPresetManager::getPresetPath(L"ぼかし", L"", L"soft"), presetPath("ぼかし.soft.preset"));
  service->registerEffect(
      [] {
        return std::make_shared<TestEffect>(L"Blur", TestEffect::Header{3, 1, 1, L"", true});
      },
      typeid(TestEffect));
  for (const char* name : {"ぼかし.soft.preset", "ぼかし.mine.hard.preset", "ぼかし.mine.mid.preset", "ぼかし.preset",
                           "ぼかし.a.b.c.preset", "グロー.x.preset", "blur.lower.preset", "Blur.upper.preset"}) {
    writeFile(presetFile(name), "[Preset]\ntarget=self\n");
  }
  const auto entries = Effect::EffectPresetManager::listPresets(L"ぼかし");
  // Must be an ASSERT, since the lines after it index the vector. The result comes as hard, mid,
  // soft although soft was written first, so the order does not follow creation.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, L"hard");
  EXPECT_EQ(entries[0].group, L"mine");
  EXPECT_EQ(entries[0].path, presetPath("ぼかし.mine.hard.preset"));
  EXPECT_EQ(entries[1].name, L"mid");
  EXPECT_EQ(entries[2].name, L"soft");
  EXPECT_EQ(entries[2].group, L"");
  EXPECT_EQ(Effect::EffectPresetManager::listPresetGroups(L"ぼかし"), std::vector<std::wstring>{L"mine"});
  // The listing ignores letter case; another effect's presets are still not offered.
  const auto upper = Effect::EffectPresetManager::listPresets(L"Blur");
  ASSERT_EQ(upper.size(), 1u);
  EXPECT_EQ(upper[0].name, L"upper");

  auto chain = makeChain({L"画像ファイル", L"標準描画", L"ぼかし"});
  presets->showPresetMenu(*chain, *chain->chain[2], 0);
  ASSERT_EQ(ui.shownMenus.size(), 1u);
  EXPECT_EQ(ui.shownMenus[0].groups, std::vector<std::wstring>{L"mine"});
  EXPECT_EQ(ui.shownMenus[0].entries.size(), 3u);
  EXPECT_EQ(ui.shownMenus[0].createLabel, L"現在の設定でプリセットを作成");
  // ui.choice was left at its default, so showing the menu by itself must not record an undo step
  // or touch the chain.
  EXPECT_TRUE(chain->log.empty());
}

// For an input, "self" spans two effects: the input and the output after it, but not the ぼかし
// behind them. The dialog still lists all three as targets, and inSelf tells which of them belong
// to "self".
TEST_F(EffectPresetTest, ASelfPresetOfAnInputStoresTheInputAndItsOutput) {
  auto chain = makeChain({L"テキスト", L"標準描画", L"ぼかし"});
  asTest(*chain->chain[0]).strength.setValue(44, 0);
  // Set so that a stray サイズ.hide=1 line would show up. The item is excluded through presetExclude
  // below, and the expected text has neither its value nor its flag.
  asTest(*chain->chain[0]).size.hidden = true;
  service->findEffect(L"テキスト").presetExclude = L"サイズ";
  ui.steps.push_back({true, L"big", L"", 0, nullptr});
  presets->createPreset(*chain, *chain->chain[0], 0);
  ASSERT_EQ(ui.titles.size(), 1u);
  EXPECT_EQ(ui.titles[0], L"プリセットを作成 - テキスト");
  ASSERT_EQ(ui.offeredTargets.targets.size(), 3u);
  EXPECT_TRUE(ui.offeredTargets.targets[1].inSelf);
  EXPECT_FALSE(ui.offeredTargets.targets[2].inSelf);
  // Buttons are never offered.
  ASSERT_EQ(ui.offeredTargets.targets[0].items.size(), 3u);
  // The exclusion stored on the effect entry arrives as an item that is offered but not ticked. It
  // applies to テキスト alone: the output's サイズ=5 is still written.
  EXPECT_FALSE(ui.offeredTargets.targets[0].items[1].chosen);
  EXPECT_EQ(readFile(presetFile("テキスト.big.preset")),
            "[Preset]\r\ntarget=self\r\n"
            "[Effect.0]\r\neffect.name=テキスト\r\n強さ=44\r\n固定=0\r\n"
            "[Effect.1]\r\neffect.name=標準描画\r\n強さ=10\r\nサイズ=5\r\n固定=0\r\n");
  EXPECT_TRUE(messages.errors.empty());
}

// The choice of items is remembered per effect, separately from saving. Targets start at the
// edited effect, so targets[0] is ぼかし (chain index 2) and targets[1] is グロー (index 3). Unticking
// items 0 and 1 of the latter gives 強さ|サイズ, the labels joined with a bar.
TEST_F(EffectPresetTest, CancellingStillStoresTheItemsLeftOut) {
  auto chain = makeChain({L"画像ファイル", L"標準描画", L"ぼかし", L"グロー"});
  ui.steps.push_back({false, L"x", L"", 1, [](Effect::EffectPresetTargetList& targets) {
                        targets.targets[0].items[2].chosen = false;
                        targets.targets[1].items[0].chosen = false;
                        targets.targets[1].items[1].chosen = false;
                      }});
  presets->createPreset(*chain, *chain->chain[2], 1);
  EXPECT_EQ(service->findEffect(L"ぼかし").presetExclude, L"固定");
  EXPECT_EQ(service->findEffect(L"グロー").presetExclude, L"強さ|サイズ");
  EXPECT_TRUE(fs::is_empty(folder(L"%Preset%")));
}

// A dot would shift the parts of the file name: the name a.b would read back as group a, name b.
// Separators and .. would lead to another folder, and an empty name is refused too. The rules hold
// for the group as well as the name.
TEST_F(EffectPresetTest, NamesThatWouldLeaveTheirPlaceAreRefusedWhereTheyAreEntered) {
  auto chain = makeChain({L"画像ファイル", L"標準描画", L"ぼかし"});
  ui.steps = {{true, L"a.b", L"", 0, nullptr},          {true, L"..", L"", 0, nullptr},
              {true, L"../../escape", L"", 0, nullptr}, {true, L"ok", L"sub/dir", 0, nullptr},
              {true, L"ok", L"g.h", 0, nullptr},        {true, L"", L"", 0, nullptr},
              {true, L"ok", L"mine", 0, nullptr}};
  presets->createPreset(*chain, *chain->chain[2], 0);
  // Six refusals plus the accepted answer: the dialog opens again after each refused entry, in one
  // createPreset call.
  EXPECT_EQ(ui.titles.size(), 7u);
  EXPECT_EQ(messages.errors, std::vector<std::wstring>(6, Effect::kInvalidNameMessage));
  std::vector<std::string> written;
  // Walks the whole data folder, not just the preset folder, so a file that landed elsewhere below
  // it would also be found.
  for (const auto& entry : fs::recursive_directory_iterator(data)) {
    if (entry.path().extension() == ".preset") written.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(written, std::vector<std::string>{"ぼかし.mine.ok.preset"});
}

TEST_F(EffectPresetTest, AnExistingPresetIsReplacedOnlyWhenTheUserAgrees) {
  auto chain = makeChain({L"画像ファイル", L"標準描画", L"ぼかし"});
  writeFile(presetFile("ぼかし.soft.preset"), "old");
  asTest(*chain->chain[2]).strength.setValue(80, 0);
  // The first answer declines the overwrite, which brings the dialog back; the second accepts.
  // That is why two steps are queued and two titles are expected.
  messages.answers = {false, true};
  ui.steps = {{true, L"soft", L"", 0, nullptr}, {true, L"soft", L"", 0, nullptr}};
  presets->createPreset(*chain, *chain->chain[2], 0);
  ASSERT_EQ(messages.confirms.size(), 2u);
  EXPECT_EQ(messages.confirms[0], L"同名のプリセットが存在しています\n変更しますか？");
  EXPECT_EQ(ui.titles.size(), 2u);
  EXPECT_NE(readFile(presetFile("ぼかし.soft.preset")).find("強さ=80"), std::string::npos);
}

// The new content must be complete before it takes the old file's place. An exception during
// saving has to leave the old bytes as they were.
TEST_F(EffectPresetTest, ASaveThatFailsLeavesThePreviousFileWhole) {
  auto chain = makeChain({L"画像ファイル", L"標準描画", L"ぼかし", L"グロー"});
  writeFile(presetFile("ぼかし.soft.preset"), "previous");
  // Built from index 2, the list holds one target each for ぼかし and グロー. After the pop the first
  // effect still has its target, so the failure comes once saving has begun.
  Effect::EffectPresetTargetList targets = Effect::EffectPresetTargetList::build(*service, chain->chain, 2);
  targets.targets.pop_back();  // no target for the glow: the save fails half way
  EXPECT_THROW(presets->saveEffectPresetFile(presetPath("ぼかし.soft.preset"), *chain, *chain->chain[2], true, targets),
               std::runtime_error);
  EXPECT_EQ(readFile(presetFile("ぼかし.soft.preset")), "previous");
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder(L"%Preset%"))) ++files;
  // One file means that no partly written file stays behind next to the old preset.
  EXPECT_EQ(files, 1u);
}

// The preset goes to the selected objects that have the same effect at the same position. Object b
// has ぼかし at index 2 like a and is changed; c has it at index 3, with グロー at 2, and is skipped
// without even an undo record.
TEST_F(EffectPresetTest, ApplyingASelfPresetToTheObjectAndTheMatchingSelection) {
  writeFile(presetFile("ぼかし.soft.preset"),
            "[Preset]\ntarget=self\n[Effect.0]\neffect.name=ぼかし\n強さ=66\ndisplay.hide=1\n[Effect.1]\neffect.name="
            "グロー\n強さ=1\n");
  auto a = makeChain({L"画像ファイル", L"標準描画", L"ぼかし", L"グロー"});
  auto b = makeChain({L"図形", L"標準描画", L"ぼかし"});
  auto c = makeChain({L"図形", L"標準描画", L"グロー", L"ぼかし"});
  host.selection = {a, b, c};
  // Index 0 picks the first menu entry, here the single preset file written above.
  ui.choice = {Effect::EffectPresetUi::Choice::Kind::preset, 0};
  presets->showPresetMenu(*a, *a->chain[2], 0);

  EXPECT_EQ(strengthOf(*a, 2), 66);
  EXPECT_TRUE(a->chain[2]->hidden);
  EXPECT_EQ(strengthOf(*a, 3), 10);  // "self" stops at the effect itself
  EXPECT_EQ(strengthOf(*b, 2), 66);
  EXPECT_EQ(strengthOf(*c, 3), 10);
  EXPECT_EQ(a->log, (std::vector<std::wstring>{L"undo chain", L"undo ぼかし", L"default output"}));
  EXPECT_EQ(b->log, a->log);
  EXPECT_TRUE(c->log.empty());
  // Two objects changed, yet the refresh is expected once for the whole operation, not once per
  // object.
  ASSERT_EQ(host.refreshes.size(), 1u);
  EXPECT_TRUE(host.refreshes[0].everything);
  EXPECT_EQ(host.openScopes, 0);
  EXPECT_TRUE(messages.errors.empty());
}

// The preset's second section names a different output, so the effect at index 1 is swapped for a
// new 基本出力, while テキスト keeps its place and is read in place. ぼかし at index 2 lies outside "self"
// and stays.
TEST_F(EffectPresetTest, ASelfPresetOfAnInputReplacesTheOutput) {
  writeFile(
      presetFile("テキスト.p.preset"),
      "[Preset]\ntarget=self\n[Effect.0]\neffect.name=テキスト\n強さ=5\n[Effect.1]\neffect.name=基本出力\n強さ=9\n");
  auto chain = makeChain({L"テキスト", L"標準描画", L"ぼかし"});
  chain->sections = 3;
  presets->loadMultiEffectPresetFile(presetPath("テキスト.p.preset"), *chain, *chain->chain[0]);
  EXPECT_EQ(chain->names(), (std::vector<std::wstring>{L"テキスト", L"基本出力", L"ぼかし"}));
  EXPECT_EQ(strengthOf(*chain, 0), 5);
  EXPECT_EQ(strengthOf(*chain, 1), 9);
  EXPECT_EQ(chain->log,
            (std::vector<std::wstring>{L"undo chain", L"undo テキスト", L"set 基本出力", L"default output"}));
}

// An "all" preset describes everything from the edited effect on. With two sections applied at
// index 2 the chain ends up 2 + 2 = 4 long, whether it started with five effects or three; what
// stands before index 2 is kept.
TEST_F(EffectPresetTest, AnAllPresetTrimsOrExtendsTheChain) {
  writeFile(presetFile("ぼかし.all.preset"),
            "[Preset]\ntarget=all\n[Effect.0]\neffect.name=ぼかし\n強さ=1\n[Effect.1]\neffect.name=色調補正\n強さ=2\n");
  auto longer = makeChain({L"画像ファイル", L"標準描画", L"ぼかし", L"グロー", L"発光"});
  presets->loadMultiEffectPresetFile(presetPath("ぼかし.all.preset"), *longer, *longer->chain[2]);
  EXPECT_EQ(longer->names(), (std::vector<std::wstring>{L"画像ファイル", L"標準描画", L"ぼかし", L"色調補正"}));
  // Removal runs from the back, 発光 at index 4 before グロー at 3, so the remaining indices stay
  // valid. The undo record of the chain has to precede the first removal.
  EXPECT_EQ(longer->log, (std::vector<std::wstring>{L"undo chain", L"remove 発光", L"remove グロー", L"undo ぼかし",
                                                    L"set 色調補正"}));
  EXPECT_EQ(strengthOf(*longer, 3), 2);

  auto shorter = makeChain({L"画像ファイル", L"標準描画", L"ぼかし"});
  presets->loadMultiEffectPresetFile(presetPath("ぼかし.all.preset"), *shorter, *shorter->chain[2]);
  EXPECT_EQ(shorter->names(), (std::vector<std::wstring>{L"画像ファイル", L"標準描画", L"ぼかし", L"色調補正"}));
  EXPECT_TRUE(messages.errors.empty());
}

// The entire preset is checked before the chain is touched: even when the fault sits in the second
// section, the first section's 強さ=1 must not arrive and no undo step may be logged.
TEST_F(EffectPresetTest, ARejectedPresetChangesNothing) {
  struct Case {
    const char* file;
  };
  const Case cases[] = {
      {"[Preset]\ntarget=all\n[Effect.0]\neffect.name=グロー\n強さ=1\n"},
      {"[Preset]\ntarget=all\n[Effect.0]\neffect.name=ぼかし\n強さ=1\n[Effect.1]\neffect.name=未登録\n"},
      {"[Preset]\ntarget=all\n[Effect.0]\neffect.name=ぼかし\n強さ=1\n[Effect.1]\n強さ=2\n"},
      // A flag that is no number, on an effect the preset reads in place, on one it adds, on an item.
      {"[Preset]\ntarget=all\n[Effect.0]\neffect.name=ぼかし\n強さ=1\n[Effect.1]\neffect.name=グロー\ndisplay.hide=)"
       "\n"},
      {"[Preset]\ntarget=all\n[Effect.0]\neffect.name=ぼかし\n強さ=1\n[Effect.1]\neffect.name=発光\neffect.disable="
       "x\n"},
      {"[Preset]\ntarget=self\n[Effect.0]\neffect.name=ぼかし\n強さ=1\n強さ.hide=on\n"},
      {"[Preset]\ntarget=both\n[Effect.0]\neffect.name=ぼかし\n"},
      {"[Effect.0]\neffect.name=ぼかし\n"},
      {"[Preset]\ntarget=all\n"},
  };
  for (const Case& c : cases) {
    writeFile(presetFile("ぼかし.bad.preset"), c.file);
    // Each case starts with an empty error list and a new chain, so neither a message nor a change
    // carries over to the next.
    messages.errors.clear();
    auto chain = makeChain({L"画像ファイル", L"標準描画", L"ぼかし", L"グロー", L"発光"});
    presets->loadMultiEffectPresetFile(presetPath("ぼかし.bad.preset"), *chain, *chain->chain[2]);
    EXPECT_EQ(chain->names(), (std::vector<std::wstring>{L"画像ファイル", L"標準描画", L"ぼかし", L"グロー", L"発光"}))
        << c.file;
    EXPECT_TRUE(chain->log.empty()) << c.file;
    EXPECT_EQ(strengthOf(*chain, 2), 10) << c.file;
    const bool reported = messages.errors == std::vector<std::wstring>{L"プリセットの読み込みに失敗しました"};
    // A preset without effect sections is no error: it simply holds nothing to apply.
    EXPECT_EQ(reported, std::string(c.file) != "[Preset]\ntarget=all\n") << c.file;
  }
  // Scopes must be closed on the failing paths too, counted over all cases together.
  EXPECT_EQ(host.openScopes, 0);
}

}  // namespace
