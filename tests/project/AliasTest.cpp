// Object and effect aliases: the three file formats written by the save commands, placing them
// again, applying effect aliases, and the names the save dialog accepts.
#include <gtest/gtest.h>

#include "project/CommandHooks.h"
#include "project/EditCommandAlias.h"
#include "project/Group.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "tests/project/CommandTestSupport.h"
#include "tests/project/EditTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

namespace fs = std::filesystem;
using Edit::Object;
namespace Command = Edit::EditCommand;

// Fixture that plays the user at the save dialog. A save command reaches the hook below, which
// records the title it was shown and hands back the next name from `answers`; the load commands
// then read the files under the Alias folder of `appData` back into the current scene. A test
// therefore fills `answers` before it saves, in the order in which the dialogs will open.
class AliasTest : public EditTest::EditFixture {
 protected:
  AliasTest() {
    // The hooks are one shared instance and this lambda holds `this`, so it must not outlive the
    // fixture. The title is recorded before the answer is looked up, so a dialog that gets no name
    // still counts as opened. With no names left it returns false and leaves name and label
    // untouched.
    Edit::CommandHooks::instance().aliasDialog = [this](const std::wstring& title, std::wstring& name,
                                                        std::wstring& label) {
      aliasTitles.push_back(title);
      if (answers.empty()) return false;
      name = answers.front();
      label = L"mine";
      answers.erase(answers.begin());
      return true;
    };
    service();
  }
  // Puts default hooks back, so that no later test calls a lambda whose fixture is gone.
  ~AliasTest() override { Edit::CommandHooks::instance() = Edit::CommandHooks{}; }

  Edit::Scene& scene() { return *service().currentScene; }
  // The update section lives until the function returns, so the edit is closed before the test
  // goes on to run a command.
  std::shared_ptr<Object> make(const wchar_t* effect, int32_t layer, int32_t start, int32_t end) {
    Edit::UpdateSection scope = service().beginEdit();
    scope.relayout = true;
    return scene().createObject(effect, layer, start, end);
  }
  // Replaces the selection rather than adding to it. Objects are added in the order given, and a
  // multi-object alias numbers its sections in that order.
  void select(const std::vector<std::shared_ptr<Object>>& objects) {
    scene().selection.clear();
    for (const auto& o : objects) scene().selection.add(scene(), o);
  }
  fs::path aliasPath(const std::string& name) const { return appData / "Alias" / name; }
  std::shared_ptr<Object> objectAt(int32_t layer, int32_t frame) {
    return scene().layerEntry(layer).objectAtFrame(frame);
  }

  std::vector<std::wstring> answers;
  std::vector<std::wstring> aliasTitles;
};

// Compares length and section offsets instead of absolute frames, so a copy placed elsewhere still
// counts as equal: 10-40 and 100-130 both differ by 30. Item values are compared through their
// text form.
void expectSameContent(const Object& a, const Object& b) {
  EXPECT_EQ(b.end - b.start, a.end - a.start);
  EXPECT_EQ(b.sectionOffsets, a.sectionOffsets);
  EXPECT_EQ(b.name, a.name);
  EXPECT_EQ(b.camera, a.camera);
  EXPECT_EQ(b.clipping, a.clipping);
  // Must be fatal, as the loops below index both chains by the positions of `a`. It leaves only
  // this helper; the calling test carries on.
  ASSERT_EQ(ProjectTest::chainNames(b), ProjectTest::chainNames(a));
  for (size_t i = 0; i < a.effects.size(); ++i) {
    ASSERT_EQ(a.effects[i]->items.size(), b.effects[i]->items.size());
    for (size_t k = 0; k < a.effects[i]->items.size(); ++k) {
      EXPECT_EQ(b.effects[i]->items[k]->toString(), a.effects[i]->items[k]->toString()) << i << "/" << k;
    }
  }
}

// Round trip of one selected object. The values, name and camera flag are set to distinct values
// first, so that a field lost on the way shows up as a difference.
TEST_F(AliasTest, AnObjectWithEffectsAndSectionPointsComesBackEqual) {
  const auto source = make(L"図形", 0, 10, 40);
  {
    Edit::UpdateSection scope = service().beginEdit();
    source->replaceEffect(L"ぼかし", nullptr);
    source->insertSectionPoint(20, nullptr);
    ProjectTest::asTest(*source->effects[0]).x.setValue(12.5, 1);
    ProjectTest::asTest(*source->effects.back()).x.setValue(-3, 0);
    source->name = L"名前";
    source->camera = false;
  }
  select({source});
  answers = {L"round"};
  Command::saveObjectAliasOfSelection();
  ASSERT_EQ(aliasTitles, std::vector<std::wstring>{L"エイリアスを作成 - オブジェクト"});
  const std::string text = EditTest::readFile(aliasPath("round.object"));
  // rfind with position 0 is a "starts with" test. The frame line holds the start, the section
  // point and the last frame: 10, 20, 40.
  EXPECT_EQ(text.rfind("[Object]\r\nframe=10,20,40\r\n", 0), 0u) << text;
  // A single object stores no layer, since the load call supplies it.
  EXPECT_EQ(text.find("layer="), std::string::npos);

  const size_t undoSteps = scene().undoGroups.size();
  Command::loadObjectAlias(aliasPath("round.object").wstring(), 3, 100);
  const auto copy = objectAt(3, 100);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->start, 100);
  expectSameContent(*source, *copy);
  EXPECT_EQ(scene().focusObject(), copy);
  // The whole load has to be one undo step, however many effects and items it fills in.
  EXPECT_EQ(scene().undoGroups.size(), undoSteps + 1);
  EXPECT_TRUE(notices().empty());
}

TEST_F(AliasTest, AOneFrameObjectStaysOneFrameLong) {
  // Ends are inclusive, so start 5 and end 5 make a length of one frame. The copy at 50 must end
  // at 50 too.
  const auto source = make(L"図形", 0, 5, 5);
  select({source});
  answers = {L"one"};
  Command::saveObjectAliasOfSelection();
  Command::loadObjectAlias(aliasPath("one.object").wstring(), 1, 50);
  const auto copy = objectAt(1, 50);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->end, 50);
}

TEST_F(AliasTest, WithoutSectionPointsAnAliasShrinksIntoAGapWithThemItGoesBehind) {
  // These two leave a gap of ten frames, 110-119, on layer 0. Both aliases are 30 frames long, so
  // neither fits unchanged.
  make(L"図形", 0, 100, 109);
  make(L"図形", 0, 120, 200);
  const auto plain = make(L"図形", 2, 0, 29);
  const auto pointed = make(L"図形", 3, 0, 29);
  {
    Edit::UpdateSection scope = service().beginEdit();
    pointed->insertSectionPoint(10, nullptr);
  }
  answers = {L"plain", L"pointed"};
  select({plain});
  Command::saveObjectAliasOfSelection();
  select({pointed});
  Command::saveObjectAliasOfSelection();
  Command::loadObjectAlias(aliasPath("plain.object").wstring(), 0, 110);
  Command::loadObjectAlias(aliasPath("pointed.object").wstring(), 0, 105);
  // The plain copy is cut from 30 frames to the ten of the gap. The one with a section point keeps
  // its length: asked for at 105, it lands behind the last object, at 201-230.
  EXPECT_EQ(ProjectTest::layerTable(scene())[0], "100-109 110-119 120-200 201-230");
}

TEST_F(AliasTest, TheWholeObjectAliasHasNoFramesAndGetsTheDefaultLength) {
  const auto source = make(L"図形", 0, 0, 9);
  answers = {L"whole"};
  // Takes the object itself, so nothing needs to be selected, and the dialog title differs from
  // that of the selection command.
  Command::saveObjectAlias(source);
  EXPECT_EQ(aliasTitles, std::vector<std::wstring>{L"エイリアスを作成 - 全体"});
  EXPECT_EQ(EditTest::readFile(aliasPath("whole.object")).find("frame="), std::string::npos);
  // The length of an alias without frames depends on the zoom. At 10000 it is 800000 / 10000 = 80,
  // so the copy runs from 7 to 87.
  scene().zoom.setValue(10000);
  Command::loadObjectAlias(aliasPath("whole.object").wstring(), 1, 7);
  EXPECT_TRUE(notices().empty());
  const auto copy = objectAt(1, 7);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->end, 7 + 800000 / 10000);
}

TEST_F(AliasTest, SeveralObjectsKeepTheirDistancesAndGroups) {
  const auto a = make(L"図形", 3, 100, 109);
  const auto b = make(L"図形", 5, 120, 129);
  const auto c = make(L"図形", 4, 100, 104);
  auto group = std::make_shared<Edit::Group>();
  a->joinGroup(group);
  b->joinGroup(group);
  select({a, b, c});
  answers = {L"many"};
  Command::saveObjectAliasOfSelection();
  const std::string text = EditTest::readFile(aliasPath("many.object"));
  // Layers and frames are written as they stand in the scene; only loading turns them into
  // distances. The third object is in no group and so gets no group line.
  EXPECT_EQ(text.rfind("[0]\r\nlayer=3\r\nframe=100,109\r\ngroup=1\r\n[0.0]\r\n", 0), 0u) << text;
  EXPECT_NE(text.find("[1]\r\nlayer=5\r\nframe=120,129\r\ngroup=1\r\n"), std::string::npos);
  EXPECT_NE(text.find("[2]\r\nlayer=4\r\nframe=100,104\r\n[2.0]"), std::string::npos);

  make(L"図形", 1, 0, 4);  // in the way of the copy on layer 1
  // Relative to layer 3 and frame 100, the copies want 0-9 on layer 0, 20-29 on layer 2 and 0-4 on
  // layer 1. The last is blocked up to frame 4, so all three move by 5 and keep their distances.
  Command::loadObjectAlias(aliasPath("many.object").wstring(), 0, 0);
  const std::vector<std::string> table = ProjectTest::layerTable(scene());
  ASSERT_GE(table.size(), 3u);
  EXPECT_EQ(table[0], "5-14g1");
  EXPECT_EQ(table[1], "0-4 5-9");
  EXPECT_EQ(table[2], "25-34g1");
  EXPECT_TRUE(ProjectTest::sceneIsConsistent(scene()));
}

TEST_F(AliasTest, CopiesOverEachOtherInAMultiObjectAliasKeepTheEarliestWithOneNotice) {
  EditTest::writeFile(aliasPath("overlap.object"),
                      "[0]\r\nlayer=0\r\nframe=9,39\r\n[0.0]\r\neffect.name=図形\r\n"
                      "[1]\r\nlayer=0\r\nframe=0,29\r\n[1.0]\r\neffect.name=図形\r\n"
                      "[2]\r\nlayer=1\r\nframe=5,10\r\n[2.0]\r\neffect.name=図形\r\n");
  TestSupport::LogCapture log;
  Command::loadObjectAlias(aliasPath("overlap.object").wstring(), 2, 100);
  // The earliest start in the file, 0, maps to frame 100. Section 1 becomes 100-129 and wins over
  // section 0, which would be 109-139, although section 0 comes first in the file.
  EXPECT_EQ(ProjectTest::framesOf(scene().layerEntry(2)), (std::vector<std::pair<int32_t, int32_t>>{{100, 129}}));
  EXPECT_EQ(ProjectTest::framesOf(scene().layerEntry(3)), (std::vector<std::pair<int32_t, int32_t>>{{105, 110}}));
  EXPECT_TRUE(ProjectTest::sceneIsConsistent(scene()));
  const auto warnings = log.texts("WARN", "Edit::EditCommand::loadObjectAlias");
  ASSERT_EQ(warnings.size(), 1u);
  // The warning names the frames as the file has them, not as they would have been placed.
  EXPECT_NE(warnings[0].find("frame=9-39"), std::string::npos) << warnings[0];
  EXPECT_EQ(notices(), std::vector<std::string>{"一部のオブジェクトの読み込みに失敗しました"});
}

TEST_F(AliasTest, AMultiObjectAliasPastTheLastLayerIsRefused) {
  EditTest::writeFile(aliasPath("two.object"),
                      "[0]\r\nlayer=0\r\nframe=0,9\r\n[0.0]\r\neffect.name=図形\r\n"
                      "[1]\r\nlayer=1\r\nframe=0,9\r\n[1.0]\r\neffect.name=図形\r\n");
  Command::loadObjectAlias(aliasPath("two.object").wstring(), Edit::Scene::kLayerLimit - 1, 0);
  Command::loadObjectAlias(aliasPath("two.object").wstring(), Edit::Scene::kLayerLimit, 0);
  // The refusal comes before any layer is added, so the scene still has its single one.
  EXPECT_EQ(scene().layers.size(), 1u);
  EXPECT_EQ(notices(),
            (std::vector<std::string>{"エイリアスの読み込みに失敗しました", "エイリアスの読み込みに失敗しました"}));
  // The highest start that works for two layers: the second object lands on the last layer,
  // kLayerLimit - 1.
  Command::loadObjectAlias(aliasPath("two.object").wstring(), Edit::Scene::kLayerLimit - 2, 0);
  EXPECT_EQ(scene().layerEntry(Edit::Scene::kLayerLimit - 1).objects.size(), 1u);
}

TEST_F(AliasTest, AnEffectAliasIsAddedBeforeThePositionEffectAndReplacesItWhenAsked) {
  const auto a = make(L"図形", 0, 0, 9);
  const auto b = make(L"図形", 1, 0, 9);
  {
    Edit::UpdateSection scope = service().beginEdit();
    a->replaceEffect(L"ぼかし", nullptr);
    b->replaceEffect(L"ぼかし", nullptr);
  }
  answers = {L"blur"};
  const auto blur = a->effects[a->findEffectIndex([](const auto& e) { return std::wstring(e->name) == L"ぼかし"; })];
  ProjectTest::asTest(*blur).x.setValue(7, 0);
  Command::saveEffectAlias(*blur);
  EXPECT_EQ(EditTest::readFile(aliasPath("blur.effect")).rfind("[Effect.0]\r\neffect.name=ぼかし\r\n", 0), 0u);

  EditTest::writeFile(aliasPath("two.effect"),
                      "[Effect.0]\r\neffect.name=映像音声\r\nX=5\r\n[Effect.1]\r\neffect.name=ぼかし\r\nX=6\r\n");
  const std::wstring two = aliasPath("two.effect").wstring();
  const std::vector<std::wstring> before = ProjectTest::chainNames(*a);
  // Index of the blur effect, used as the position effect. It serves for `b` and `c` as well,
  // because they are built the same way as `a`.
  const auto at = std::find(before.begin(), before.end(), L"ぼかし") - before.begin();
  std::vector<std::wstring> added = before;
  added.insert(added.begin() + at, {L"映像音声", L"ぼかし"});
  std::vector<std::wstring> replaced = added;
  // The two inserted names pushed the old blur from `at` to `at + 2`; dropping it gives the chain
  // expected when replacing.
  replaced.erase(replaced.begin() + at + 2);

  select({a, b});
  // Called for `a` only, but `b` is selected too and must get the same effects.
  Command::loadEffectAlias(a, two, a->effects[at], false);
  EXPECT_EQ(ProjectTest::chainNames(*a), added);
  EXPECT_EQ(ProjectTest::chainNames(*b), added);
  EXPECT_EQ(ProjectTest::asTest(*a->effects[at]).x.valueAt(0), 5.0);
  EXPECT_EQ(ProjectTest::asTest(*b->effects[at + 1]).x.valueAt(0), 6.0);

  // A fresh object, since `a` and `b` already carry the added effects.
  const auto c = make(L"図形", 2, 0, 9);
  {
    Edit::UpdateSection scope = service().beginEdit();
    c->replaceEffect(L"ぼかし", nullptr);
  }
  select({c});
  const size_t undoSteps = scene().undoGroups.size();
  Command::loadEffectAlias(c, two, c->effects[at], true);
  EXPECT_EQ(ProjectTest::chainNames(*c), replaced);
  EXPECT_EQ(scene().undoGroups.size(), undoSteps + 1);

  // Dropped on the timeline, the effect alias becomes an object of exactly its effects.
  Command::loadObjectAlias(aliasPath("blur.effect").wstring(), 4, 0);
  const auto dropped = objectAt(4, 0);
  ASSERT_NE(dropped, nullptr);
  EXPECT_EQ(ProjectTest::chainNames(*dropped), std::vector<std::wstring>{L"ぼかし"});
  EXPECT_EQ(ProjectTest::asTest(*dropped->effects[0]).x.valueAt(0), 7.0);
  EXPECT_TRUE(notices().empty());
}

TEST_F(AliasTest, NamesThatLeaveTheAliasFolderAreRefused) {
  // Two dots are refused anywhere, even inside "x..y", and so are both kinds of slash and the
  // empty name. Single dots pass, also at the front.
  for (const wchar_t* name : {L"", L"../up", L"a/b", L"a\\b", L"..", L"x..y"}) {
    EXPECT_FALSE(Command::isValidAliasName(name)) << System::toNarrow(name);
  }
  for (const wchar_t* name : {L"図形.1", L"a b", L".hidden"}) EXPECT_TRUE(Command::isValidAliasName(name));

  const auto source = make(L"図形", 0, 0, 9);
  answers = {L"../escaped", L"kept"};
  Command::saveObjectAlias(source);
  EXPECT_EQ(aliasTitles.size(), 2u);  // asked again
  // Where "../escaped" would have ended up, one level above the Alias folder.
  EXPECT_FALSE(fs::exists(appData / "escaped.object"));
  EXPECT_TRUE(fs::exists(aliasPath("kept.object")));
}

TEST_F(AliasTest, NothingToSaveAsksNothingAndBadFilesPostTheNotice) {
  Command::saveObjectAliasOfSelection();
  EXPECT_TRUE(aliasTitles.empty());

  // A frame line needs at least a start and an end; this one has a single number.
  EditTest::writeFile(aliasPath("bad.object"), "[0]\r\nlayer=0\r\nframe=5\r\n");
  EditTest::writeFile(aliasPath("bad.effect"), "[Effect.0]\r\neffect.name=知らない\r\n");
  for (const char* name : {"missing.object", "bad.object", "bad.effect"}) {
    Command::loadObjectAlias(aliasPath(name).wstring(), 0, 0);
    // Expects exactly one notice per pass, so it relies on notices() no longer returning those of
    // the passes before.
    EXPECT_EQ(notices(), std::vector<std::string>{"エイリアスの読み込みに失敗しました"}) << name;
  }
  Command::loadObjectAlias(aliasPath("bad.object").wstring(), -1, 0);
  EXPECT_EQ(notices().size(), 1u);
  EXPECT_TRUE(scene().layerEntry(0).objects.empty());
}

// An effect alias refused at one of its sections leaves the object it was applied to as it was:
// the effects, their values (the input's are read in place) and their section counts.
TEST_F(AliasTest, AnEffectAliasRefusedHalfWayLeavesTheObjectAsItWas) {
  // In these files a valid X=5 or X=6 is read before the refused line, so a loader that applied
  // values as it went would leave traces.
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"flag.effect",
       "[Effect.0]\r\neffect.name=図形\r\nX=5\r\n[Effect.1]\r\neffect.name=ぼかし\r\neffect.disable=x\r\n"},
      {"hide.effect",
       "[Effect.0]\r\neffect.name=ぼかし\r\nX=6\r\n[Effect.1]\r\neffect.name=図形\r\nX=5\r\nX.hide=on\r\n"},
      {"unknown.effect", "[Effect.0]\r\neffect.name=図形\r\nX=5\r\n[Effect.1]\r\neffect.name=知らない\r\n"},
  };
  const auto object = make(L"図形", 0, 0, 29);
  {
    Edit::UpdateSection scope = service().beginEdit();
    object->replaceEffect(L"ぼかし", nullptr);
    object->insertSectionPoint(10, nullptr);
    ProjectTest::asTest(*object->effects[0]).x.setValue(3, 0);
  }
  const std::vector<std::wstring> names = ProjectTest::chainNames(*object);
  // Holding the pointers keeps the old effects alive, so the comparison below can tell the same
  // effects from equal copies.
  const std::vector<std::shared_ptr<Effect::EffectBase>> effects = object->effects;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditTest::writeFile(aliasPath(c.name), c.text);
    // The object is not selected here and no position effect is given.
    Command::loadEffectAlias(object, aliasPath(c.name).wstring(), nullptr, false);
    EXPECT_EQ(notices(), std::vector<std::string>{"エイリアスの読み込みに失敗しました"});
    EXPECT_EQ(ProjectTest::chainNames(*object), names);
    EXPECT_EQ(object->effects, effects) << "the same effects, not copies";
    EXPECT_EQ(ProjectTest::asTest(*object->effects[0]).x.valueAt(0), 3.0);
    EXPECT_FALSE(ProjectTest::asTest(*object->effects[0]).x.hidden);
    for (const auto& effect : object->effects) EXPECT_FALSE(effect->disabled);
  }
}

TEST_F(AliasTest, WithoutSearchTheReaderRefusesAnObjectInTheWay) {
  make(L"図形", 0, 10, 19);
  System::IniFile ini;
  ini.loadMemory("[Object]\nframe=0,5\n[Object.0]\neffect.name=図形\n");
  // The reader is called directly, without the command around it, so the test opens the edit
  // itself and keeps it open for all three calls.
  Edit::UpdateSection scope = service().beginEdit();
  Edit::Scene& s = *scope.scene;
  using Edit::LayerObjectManager;
  // The alias is six frames long, so at 15 it would cover 15-20 and hit 10-19. With the last
  // argument false the reader reports this instead of looking for a free place.
  EXPECT_EQ(ProjectTest::errorOf([&] { LayerObjectManager::loadObjectAliasFile(s, ini, 0, 15, 0, false); }),
            "object overlap");
  // A negative layer is an error even when searching is allowed.
  EXPECT_NE(ProjectTest::errorOf([&] {
              LayerObjectManager::loadObjectAliasFile(s, ini, -1, 0, 0, true);
            }).find("invalid layer number."),
            std::string::npos);
  const auto placed = LayerObjectManager::loadObjectAliasFile(s, ini, 0, 30, 0, false);
  EXPECT_EQ(placed->start, 30);
  EXPECT_EQ(placed->end, 35);
}

}  // namespace
