// The undo service: groups and their commit, the history per scene, undo and redo of every record
// kind, text undo, the modified flag and the settings.
#include "project/UndoService.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "effect/EffectItemText.h"
#include "foundation/SettingService.h"
#include "project/ColorSettingUndo.h"
#include "project/EditService.h"
#include "project/EffectUndoUpdate.h"
#include "project/Group.h"
#include "project/LayerUndo.h"
#include "project/ObjectEffectChain.h"
#include "project/ObjectUndo.h"
#include "project/ScopeHooks.h"
#include "tests/project/ProjectTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

using Edit::Object;
using Edit::Scene;
using Edit::UpdateSection;

// An input effect with two items of different kinds. Each item registers itself in the list it is
// given, so the member order is the index order: the text is item 0 and the size item 1. The tests
// read the slots of a record by these numbers.
class TextEffect : public Effect::EffectBase {
 public:
  TextEffect()
      : EffectBase(L"テキスト", Effect::EffectKind::Input, Effect::EffectMedia::Video, Effect::EffectMenuClass::Video) {
  }
  // Gives a fresh effect with the default values, not a copy of this one.
  std::shared_ptr<Effect::EffectBase> create() const override { return std::make_shared<TextEffect>(); }
  Effect::EffectItemText text{items, L"テキスト", L""};
  Effect::EffectItemNumber size{items, L"サイズ", 34, 1, 1000, 1};
};

// Connects the event, edit and undo services with the root scene. The scope hooks point at the
// undo service, and so an edit scope can begin a group and commit it. Every announcement of the
// modified flag is appended to modifiedCalls, which lets the tests check repeated or absent calls
// and not only the final state.
class UndoServiceTest : public ProjectTest::RegistryFixture {
 protected:
  UndoServiceTest() {
    // The hooks are global, so they are emptied first; a hook set by an earlier test would
    // otherwise still run here.
    Edit::ScopeHooks::instance() = Edit::ScopeHooks{};
    Edit::ScopeHooks::instance().undo = undo.operator->();
    scene = edit->project.findOrCreateScene(0);
    edit->currentScene = scene;
    // The undo service keeps its own idea of the current history. It has to be told of the scene
    // separately from the edit service.
    undo->setCurrentHistory(scene);
    events->modifiedListeners.add(&listener, [this](bool value) { modifiedCalls.push_back(value); });
  }
  // The hooks hold a plain pointer to the undo service. This body runs before the members are
  // destroyed, so the pointer is gone before the service is.
  ~UndoServiceTest() override { Edit::ScopeHooks::instance() = Edit::ScopeHooks{}; }

  // One user action: a scope that begins the undo group; closing it commits.
  template <typename Change>
  void action(Change&& change) {
    // The scope is a local: the change runs while it is open, and its destructor lays out the
    // scene and commits the group when the function returns.
    UpdateSection scope = edit->beginEdit();
    scope.beginUndo();
    change(scope);
  }
  std::shared_ptr<Object> place(int32_t layer, int32_t start, int32_t end, const wchar_t* effect = L"図形") {
    // Placing happens outside an action and records nothing, so the history of a test begins with
    // its first action.
    std::shared_ptr<Object> object = scene->createObject(effect, layer, start, end);
    scene->relayoutObjects();
    return object;
  }
  // Moves the object's start by delta in one recorded action.
  void shift(const std::shared_ptr<Object>& object, int32_t delta) {
    action([&](UpdateSection& s) {
      // The record takes its "before" state at the push, so the push has to come before the
      // change.
      undo->pushObjectUpdate(object);
      object->start += delta;
      object->end += delta;
      // Changed frames alone do not sort the layer's list again; the flag asks the scope to do it
      // on closing.
      s.relayout = true;
    });
  }

  // Adds nothing to its base; it only serves as the identity under which the callbacks are
  // registered.
  struct Listener : Event::EventInstance {};
  System::Singleton<Event::EventService> events;
  System::Singleton<Edit::EditService> edit;
  System::Singleton<Undo::UndoService> undo;
  std::shared_ptr<Scene> scene;
  Listener listener;
  std::vector<bool> modifiedCalls;
};

// ---- groups ----

TEST_F(UndoServiceTest, OnlyRecordsThatSawAChangeAreKept) {
  const auto object = place(0, 0, 9);
  action([&](UpdateSection&) {
    // Two records without a change between push and commit: both are dropped, and a group left
    // empty is neither stored nor counted as a modification.
    undo->pushObjectUpdate(object);
    undo->pushObjectFlag(object);
  });
  EXPECT_TRUE(scene->undoGroups.empty());
  EXPECT_FALSE(undo->isModified());
  EXPECT_TRUE(modifiedCalls.empty());

  action([&](UpdateSection&) {
    undo->pushObjectUpdate(object);
    undo->pushObjectFlag(object);
    // The clipping belongs to the flag record. The update record covers frames, layer, name and
    // points, sees no difference and is dropped, which leaves one item of two.
    object->clipping = true;
    EXPECT_TRUE(undo->isGroupOpen());
  });
  EXPECT_FALSE(undo->isGroupOpen());
  ASSERT_EQ(scene->undoGroups.size(), 1u);
  EXPECT_EQ(scene->undoGroups.front()->items.size(), 1u);
  EXPECT_TRUE(undo->isModified());
  EXPECT_EQ(modifiedCalls, std::vector<bool>{true});
  EXPECT_TRUE(undo->pendingItems().empty());
}

TEST_F(UndoServiceTest, BeginningAGroupDiscardsWhatWasPending) {
  const auto object = place(0, 0, 9);
  // Pushed without a group, the record waits among the pending items; beginGroup throws it away,
  // so the later commit stores nothing although the start did change.
  undo->pushObjectUpdate(object);
  object->start = 5;
  undo->beginGroup();
  EXPECT_TRUE(undo->pendingItems().empty());
  undo->commit();
  EXPECT_TRUE(scene->undoGroups.empty());
}

TEST_F(UndoServiceTest, ADragEndingWhereItStartedKeepsTheRedoEntries) {
  const auto object = place(0, 0, 9);
  shift(object, 5);
  undo->undo();
  ASSERT_EQ(scene->redoCount, 1u);
  // Nothing changed between push and commit, so no group is stored, and the redo entries are cut
  // only when one is.
  action([&](UpdateSection&) { undo->pushObjectUpdate(object); });
  EXPECT_EQ(scene->redoCount, 1u);
  undo->redo();
  EXPECT_EQ(object->start, 5);
}

TEST_F(UndoServiceTest, ANewChangeAfterUndoDropsTheUndoneGroups) {
  const auto object = place(0, 0, 9);
  for (int i = 0; i < 3; ++i) shift(object, 10);
  // The start goes from 30 back to 10 with two groups left to redo. The next shift drops these two
  // and adds its own: 3 - 2 + 1 = 2 groups.
  undo->undo();
  undo->undo();
  EXPECT_EQ(object->start, 10);
  shift(object, 1);
  EXPECT_EQ(scene->undoGroups.size(), 2u);
  EXPECT_EQ(scene->redoCount, 0u);
  // There is nothing to redo any more, so the start stays at 11.
  undo->redo();
  EXPECT_EQ(object->start, 11);
  undo->undo();
  EXPECT_EQ(object->start, 10);
  undo->undo();
  EXPECT_EQ(object->start, 0);
}

// A record whose restore fails.
class ThrowingRecord : public Undo::UndoItem {
 public:
  bool commit() override { return true; }
  void before() override {}
  void after() override {}
  void undo(UpdateSection&) override { throw std::runtime_error("undo failed"); }
  void redo(UpdateSection&) override { throw std::runtime_error("redo failed"); }
};

TEST_F(UndoServiceTest, ThePositionMovesOnlyOnceTheWholeGroupRan) {
  const auto object = place(0, 0, 9);
  for (int i = 0; i < 3; ++i) shift(object, 10);
  // redoCount is the position in the history, the number of groups undone so far. Three shifts and
  // three undos take it from 0 to 3, and the redo takes it back to 2.
  std::vector<size_t> positions{scene->redoCount};
  for (int i = 0; i < 3; ++i) {
    undo->undo();
    positions.push_back(scene->redoCount);
  }
  undo->redo();
  positions.push_back(scene->redoCount);
  EXPECT_EQ(positions, (std::vector<size_t>{0, 1, 2, 3, 2}));
  EXPECT_EQ(object->start, 10) << "the redo replayed the first of the three edits";

  // A record that throws after the shift of its group ran: the shift is applied back, the position
  // stays, and the error goes on.
  struct Case {
    const char* what;
    size_t group;  // the group the next step takes
    bool atFront;  // where the failing record goes: undo runs newest first, redo oldest first
    bool redoStep;
  };
  // undoGroups holds the newest group first. With redoCount at 2, the next undo takes index 2, the
  // oldest shift, and the next redo takes index 1. Each failing record is placed so that it runs
  // last, after the shift of its group. The two cases use different groups, so the record left in
  // the first does not disturb the second.
  for (const Case& c : {Case{"undo", 2, true, false}, Case{"redo", 1, false, true}}) {
    SCOPED_TRACE(c.what);
    auto& items = scene->undoGroups[c.group]->items;
    items.insert(c.atFront ? items.begin() : items.end(), std::make_unique<ThrowingRecord>());
    EXPECT_THROW(c.redoStep ? undo->redo() : undo->undo(), std::runtime_error);
    EXPECT_EQ(scene->redoCount, 2u);
    // In both cases the shift had already run, to 0 for the undo and to 20 for the redo; 10 shows
    // that it was taken back.
    EXPECT_EQ(object->start, 10);
    EXPECT_TRUE(ProjectTest::sceneIsConsistent(*scene));
  }
}

TEST_F(UndoServiceTest, TheHistoryKeepsUndoMaxGroups) {
  const auto object = place(0, 0, 9);
  // Five shifts lead to frame 50 and the three newest groups are kept. Three undos reach 50 - 30 =
  // 20, and the last two calls find nothing.
  undo->UndoMax = 3;
  for (int i = 0; i < 5; ++i) shift(object, 10);
  EXPECT_EQ(scene->undoGroups.size(), 3u);
  for (int i = 0; i < 5; ++i) undo->undo();
  EXPECT_EQ(object->start, 20);  // the two oldest steps are gone

  // With a limit of 0 no group is stored, but the change still counts: the modified flag is
  // cleared first so that only the shift can have set it.
  undo->UndoMax = 0;
  undo->setModified(false);
  shift(object, 1);
  EXPECT_TRUE(scene->undoGroups.empty());
  EXPECT_TRUE(undo->isModified());
  // The history is empty, so the shift from 20 to 21 cannot be taken back.
  undo->undo();
  EXPECT_EQ(object->start, 21);
}

TEST_F(UndoServiceTest, UndoAndRedoLogAndMarkTheProjectModified) {
  const auto object = place(0, 0, 9);
  TestSupport::LogCapture log;
  undo->undo();
  undo->redo();
  // Undo and redo on an empty history write no log line and, as modifiedCalls below shows,
  // announce nothing.
  EXPECT_TRUE(log.lines().empty());
  action([&](UpdateSection&) {
    undo->pushObjectUpdate(object);
    undo->pushObjectFlag(object);
    object->start = 3;
    object->camera = false;
  });
  undo->setModified(false);  // saved
  undo->undo();
  EXPECT_TRUE(undo->isModified());
  undo->setModified(false);
  undo->redo();
  EXPECT_TRUE(undo->isModified());
  // In order: the commit, the first save, the undo, the second save, the redo. Going back to an
  // older state counts as a modification as well.
  EXPECT_EQ(modifiedCalls, (std::vector<bool>{true, false, true, false, true}));
  // The number is the count of records in the group, here the update and the flag record, and not
  // the number of groups.
  EXPECT_EQ(log.texts("INFO", "Undo::UndoService::undo"), std::vector<std::string>{"Undo: 2"});
  EXPECT_EQ(log.texts("INFO", "Undo::UndoService::redo"), std::vector<std::string>{"Redo: 2"});
}

TEST_F(UndoServiceTest, UndoRefreshesThroughItsScope) {
  const auto object = place(0, 0, 9);
  shift(object, 4);
  std::vector<std::string> calls;
  Edit::ScopeHooks::instance().updateTimeSetting = [&](const std::shared_ptr<Object>&) { calls.push_back("time"); };
  events->objectListeners.add(&listener, [&](Event::EventService::ObjectRef) { calls.push_back("object"); });
  const uint64_t edits = Edit::EditService::editCounter();
  undo->undo();
  // The time setting is refreshed before the object listeners are told, and each runs once.
  EXPECT_EQ(calls, (std::vector<std::string>{"time", "object"}));
  // One step of the counter shows that the whole undo runs as a single edit.
  EXPECT_EQ(Edit::EditService::editCounter(), edits + 1);
  EXPECT_TRUE(ProjectTest::sceneIsConsistent(*scene));
}

TEST_F(UndoServiceTest, EachSceneHasItsOwnHistory) {
  const auto inRoot = place(0, 0, 9);
  shift(inRoot, 5);
  const std::shared_ptr<Scene> other = edit->project.findOrCreateScene(1);
  // Both services have to be switched together; changing only the scene of the edit service would
  // leave undo working on the old history.
  auto switchTo = [&](const std::shared_ptr<Scene>& s) {
    edit->currentScene = s;
    undo->setCurrentHistory(s);
  };
  switchTo(other);
  // The other scene has no groups yet, so this must not reach the shift recorded in the root
  // scene.
  undo->undo();
  EXPECT_EQ(inRoot->start, 5);
  const auto inOther = other->createObject(L"図形", 0, 0, 9);
  other->relayoutObjects();
  action([&](UpdateSection& s) {
    undo->pushObjectUpdate(inOther);
    inOther->start = 2;
    s.relayout = true;
  });
  EXPECT_EQ(other->undoGroups.size(), 1u);
  EXPECT_EQ(scene->undoGroups.size(), 1u);
  switchTo(scene);
  undo->undo();
  EXPECT_EQ(inRoot->start, 0);
  // Undoing in the root scene leaves the change in the other one alone, since the groups are
  // stored in the scene they were recorded in.
  EXPECT_EQ(inOther->start, 2);
  // A history whose scene has gone records and undoes nothing.
  switchTo(nullptr);
  undo->undo();
  EXPECT_EQ(inRoot->start, 0);
}

TEST_F(UndoServiceTest, UndoMaxComesFromTheUserSettingsAndGoesBack) {
  System::Singleton<Setting::UserSettingFile> settings;
  settings->getOrAddValue("Undo", "UndoMax").text = "3";
  {
    // The service reads the limit when it is constructed and writes it back when it is destroyed.
    // The block ends its life before the setting is read again.
    Undo::UndoService own;
    EXPECT_EQ(own.UndoMax, 3);
    own.UndoMax = 7;
  }
  EXPECT_EQ(settings->getSection("Undo").getValue("UndoMax").text, "7");
  // Points the hook at the fixture's service, whatever the local one left there.
  Edit::ScopeHooks::instance().undo = undo.operator->();
}

// ---- object records ----

TEST_F(UndoServiceTest, ObjectUpdateRestoresFramesLayerNameAndPoints) {
  const auto object = place(0, 0, 99);
  // Inserted before the action, so the point at 50 is part of the state that undo has to bring
  // back.
  object->insertSectionPoint(50, nullptr);
  action([&](UpdateSection& s) {
    undo->pushObjectUpdate(object);
    object->start = 10;
    object->end = 120;
    object->sectionOffsets = {60};
    object->name = L"移動";
    scene->moveObjectToLayer(object, 3);
    s.relayout = true;
  });
  undo->undo();
  EXPECT_EQ(object->layer, 0);
  EXPECT_EQ(object->start, 0);
  EXPECT_EQ(object->end, 99);
  EXPECT_EQ(object->sectionOffsets, std::vector<int32_t>{50});
  EXPECT_EQ(object->name, L"");
  // Setting the layer number would not be enough: the object also has to move between the lists of
  // the two layers.
  EXPECT_EQ(scene->layerEntry(0).objects.size(), 1u);
  EXPECT_TRUE(scene->layerEntry(3).objects.empty());
  undo->redo();
  EXPECT_EQ(object->layer, 3);
  EXPECT_EQ(object->sectionOffsets, std::vector<int32_t>{60});
  EXPECT_EQ(object->name, L"移動");
  EXPECT_TRUE(ProjectTest::sceneIsConsistent(*scene));
}

TEST_F(UndoServiceTest, ObjectUpdateComparesPointsOnlyWhenTheirNumberStays) {
  Edit::ObjectUndoUpdate before{0, 0, 99, L"", true, {50}};
  Edit::ObjectUndoUpdate after{0, 0, 99, L"", true, {40}};
  // Both sides have one point, so 50 against 40 is a difference and the offsets stay in the
  // record.
  EXPECT_TRUE(Edit::ObjectUndoUpdate::differs(before, after));
  EXPECT_EQ(after.sectionOffsets, std::vector<int32_t>{40});
  before = {0, 0, 99, L"", true, {50}};
  after = {0, 0, 99, L"", true, {40, 60}};
  // One point against two: the offsets are left out of the comparison, and since the rest is equal
  // there is no difference. differs also changes its arguments, clearing hasOffsets on both sides,
  // so that such a record does not restore points. Changes in the number of points are covered by
  // the section record.
  EXPECT_FALSE(Edit::ObjectUndoUpdate::differs(before, after));
  EXPECT_FALSE(before.hasOffsets || after.hasOffsets);
  before = {0, 0, 99, L"", false, {}};
  after = {0, 0, 98, L"", true, {40}};
  // The different end makes this a change, but the "before" side carries no offsets, so those of
  // the other side are dropped.
  EXPECT_TRUE(Edit::ObjectUndoUpdate::differs(before, after));
  EXPECT_FALSE(after.hasOffsets);
}

TEST_F(UndoServiceTest, CreatedObjectsLeaveOnUndoAndDeletedOnesComeBack) {
  std::shared_ptr<Object> made;
  action([&](UpdateSection& s) {
    made = scene->createObject(L"図形", 1, 0, 9);
    // A creation is recorded after the object exists, a deletion, as below, before the object
    // leaves its layer.
    undo->pushObjectCreate(made);
    s.relayout = true;
  });
  const auto kept = place(2, 0, 9);
  action([&](UpdateSection& s) {
    undo->pushObjectDelete(kept);
    scene->detachObject(*kept);
    s.relayout = true;
  });
  EXPECT_TRUE(scene->layerEntry(2).objects.empty());
  undo->undo();
  // The very same object returns, not a copy, so pointers to it held elsewhere still match.
  EXPECT_EQ(scene->layerEntry(2).objects, std::vector<std::shared_ptr<Object>>{kept});
  undo->undo();
  // Layer -1 marks an object that is in no layer's list.
  EXPECT_EQ(made->layer, -1);
  EXPECT_TRUE(scene->layerEntry(1).objects.empty());
  undo->redo();
  EXPECT_EQ(scene->layerEntry(1).objects, std::vector<std::shared_ptr<Object>>{made});
  undo->redo();
  EXPECT_EQ(kept->layer, -1);
  EXPECT_TRUE(ProjectTest::sceneIsConsistent(*scene));
}

TEST_F(UndoServiceTest, SectionRecordsRestorePointsAndEveryEffectsValues) {
  const auto object = place(0, 0, 99);
  auto& x = ProjectTest::asTest(*object->effects[0]).x;
  action([&](UpdateSection&) {
    undo->pushObjectSection(object);
    object->insertSectionPoint(50, nullptr);
    x.setValue(7, 0);
  });
  // The push covers the points and each effect. The output's item keeps a single value and does
  // not change with the new point, so its record is dropped.
  ASSERT_EQ(scene->undoGroups.front()->items.size(), 2u);  // the points and the first effect's values
  undo->undo();
  EXPECT_TRUE(object->sectionOffsets.empty());
  EXPECT_EQ(x.valueAt(0), 0.0);
  // Undo also marks the effect, which tells that its values were put back rather than edited.
  EXPECT_TRUE(object->effects[0]->valuesRestored);
  undo->redo();
  EXPECT_EQ(object->sectionOffsets, std::vector<int32_t>{50});
  EXPECT_EQ(x.valueAt(0), 7.0);
}

TEST_F(UndoServiceTest, GroupChainFlagAndLayerRangeRecords) {
  const auto object = place(0, 0, 99);
  const auto control = place(1, 0, 99, L"グループ制御");
  const auto oldGroup = std::make_shared<Edit::Group>();
  object->joinGroup(oldGroup);
  const auto first = object->effects;
  action([&](UpdateSection& s) {
    undo->pushObjectGroup(object);
    undo->pushObjectEffect(object);
    undo->pushObjectFlag(object);
    undo->pushObjectLayerRange(control);
    object->joinGroup(std::make_shared<Edit::Group>());
    object->replaceEffect(L"ぼかし", nullptr);
    object->camera = false;
    object->groupControl = false;
    control->effects[0]->getLayerRange().value = 4;
    // The range value is written directly into the effect, so the layer has to be told that its
    // list of ranges is out of date; relayout alone is not asked to rebuild it.
    scene->layers[1]->rangesDirty = true;
    s.relayout = true;
  });
  // Each of the four pushes sees its own part changed: the group, the chain, the flags and the
  // range of the control object.
  EXPECT_EQ(scene->undoGroups.front()->items.size(), 4u);
  EXPECT_EQ(scene->layerEntry(1).ranges.front().layerCount, 4);
  // Keeps the new group alive and reachable after undo has taken the object out of it.
  const auto newGroup = object->group;
  undo->undo();
  EXPECT_EQ(object->group, oldGroup);
  // Membership is stored on both sides, in the object's pointer and in the group's member set, and
  // undo has to change both.
  EXPECT_TRUE(oldGroup->members.contains(object.get()));
  EXPECT_FALSE(newGroup->members.contains(object.get()));
  EXPECT_EQ(object->effects, first);
  EXPECT_TRUE(object->camera);
  EXPECT_TRUE(object->groupControl);
  EXPECT_EQ(control->effects[0]->getLayerRange().value, 0);
  // A range value of 0 does not give an empty range but one of 1000000 layers.
  EXPECT_EQ(scene->layerEntry(1).ranges.front().layerCount, 1000000);
  undo->redo();
  EXPECT_EQ(object->group, newGroup);
  EXPECT_EQ(ProjectTest::chainNames(*object), (std::vector<std::wstring>{L"図形", L"標準描画", L"ぼかし"}));
  EXPECT_FALSE(object->camera);
  EXPECT_EQ(scene->layerEntry(1).ranges.front().layerCount, 4);
}

TEST_F(UndoServiceTest, AReplacedControlEffectTakesItsLayerRangeBack) {
  const auto control = place(0, 0, 99, L"時間制御(オブジェクト)");
  ASSERT_TRUE(control->layerRange);
  action([&](UpdateSection& s) {
    undo->pushObjectEffect(control);
    control->replaceEffect(L"シーンチェンジ", nullptr);
    s.relayout = true;
    // Needed for the edit itself, as the new effect has no range. Undo restores the object's
    // layerRange mark and the layer's entry without help from the test.
    scene->layers[0]->rangesDirty = true;
  });
  EXPECT_FALSE(control->layerRange);
  EXPECT_TRUE(scene->layerEntry(0).ranges.empty());
  undo->undo();
  EXPECT_TRUE(control->layerRange);
  EXPECT_EQ(scene->layerEntry(0).ranges.size(), 1u);
}

// ---- effect values ----

TEST_F(UndoServiceTest, EffectRecordsKeepOnlyChangedItems) {
  const auto object = place(0, 0, 9);
  auto text = std::make_shared<TextEffect>();
  object->effects[0] = text;
  text->text.text = L"Hello world";
  action([&](UpdateSection&) {
    undo->pushEffectUpdate(text);
    text->text.text = L"Hello brave world";
    text->locked = true;
  });
  // The cast to a reference throws if the kept record is of another kind, so it also checks the
  // type.
  const auto& record = dynamic_cast<const Undo::UndoItemTemplate<Effect::EffectBase, Effect::EffectUndoUpdate>&>(
      *scene->undoGroups.front()->items.front());
  // Items without a change are left as null slots; the positions stay, so index 1 still means the
  // size.
  EXPECT_FALSE(record.beforeValue.items[1]);  // the size did not change
  const auto& after = dynamic_cast<const Effect::EffectItemText&>(*record.afterValue.items[0]);
  // Only the differing middle is stored. "Hello world" and "Hello brave world" share "Hello " at
  // the front and "world" at the end, which leaves "brave ". Undo and redo therefore rebuild the
  // text from the current one and depend on running in order.
  EXPECT_EQ(after.text, L"brave ");
  EXPECT_TRUE(record.afterValue.locked);

  undo->undo();
  EXPECT_EQ(text->text.text, L"Hello world");
  EXPECT_FALSE(text->locked);
  undo->redo();
  EXPECT_EQ(text->text.text, L"Hello brave world");
}

TEST_F(UndoServiceTest, EffectRecordsNeedTheSameNumberOfItems) {
  const auto object = place(0, 0, 9);
  Effect::EffectBase& effect = *object->effects[0];
  undo->beginGroup();
  undo->pushEffectUpdate(object->effects[0]);
  {
    // The constructor adds the item to the effect's list, so the effect has one item more at the
    // commit than at the push.
    Effect::EffectItemInteger extra(effect.items, L"追加", 0, 0, 1);
    const std::string error = ProjectTest::errorOf([&] { undo->commit(); });
    EXPECT_NE(error.find("different number of items."), std::string::npos) << error;
    EXPECT_NE(error.find("Effect::EffectUndoUpdate::commit"), std::string::npos) << error;
    // The item is a local of this block and must leave the list before it is destroyed.
    effect.items.pop_back();
  }
}

TEST_F(UndoServiceTest, TextUndoTakesOnlyGroupsOfThatOneItem) {
  const auto object = place(0, 0, 9);
  auto text = std::make_shared<TextEffect>();
  object->effects[0] = text;
  auto typeText = [&](const wchar_t* value, bool alsoSize) {
    action([&](UpdateSection&) {
      undo->pushEffectUpdate(text);
      text->text.text = value;
      if (alsoSize) text->size.setValue(50, 0);
    });
  };
  // Leaves two groups: the older changes only the text, the newer the text and the size.
  typeText(L"a", false);
  typeText(L"ab", true);
  std::vector<std::string> calls;
  Edit::ScopeHooks::instance().resetSettingPanel = [&] { calls.push_back("panel"); };
  Edit::ScopeHooks::instance().updateTextSetting = [&] { calls.push_back("text"); };
  undo->undoText(text->text);  // the newest group changed the size too
  EXPECT_EQ(text->text.text, L"ab");
  // The plain undo has no such condition and takes the newer group, after which the text-only one
  // is next.
  undo->undo();
  EXPECT_EQ(text->text.text, L"a");
  calls.clear();
  undo->undoText(text->text);
  EXPECT_EQ(text->text.text, L"");
  // The text undo refreshes only the text and does not reset the panel, so typing can go on in the
  // same control.
  EXPECT_EQ(calls, std::vector<std::string>{"text"});  // the panel keeps its control
  undo->undoText(text->text);                          // nothing left
  undo->redoText(text->text);
  EXPECT_EQ(text->text.text, L"a");
  undo->redoText(text->text);  // the next group is not a text-only one
  EXPECT_EQ(text->text.text, L"a");
  // Of the two undone groups one was redone by redoText; the mixed one is still waiting.
  EXPECT_EQ(scene->redoCount, 1u);
  // The waiting group changes the size too, but together with the text, so it is refused for
  // either item.
  undo->redoText(text->size);
  EXPECT_EQ(scene->redoCount, 1u);
  undo->redo();
  EXPECT_EQ(text->text.text, L"ab");
}

TEST_F(UndoServiceTest, OnlyEffectItemEntry) {
  const auto object = place(0, 0, 9);
  auto text = std::make_shared<TextEffect>();
  Undo::UndoGroup group;
  auto record = std::make_unique<Undo::UndoItemTemplate<Effect::EffectBase, Effect::EffectUndoUpdate>>(text);
  // Does by hand what the service does for a record: take the old state, let the change happen,
  // then commit to take the new state and see whether they differ.
  record->before();
  text->text.text = L"x";
  ASSERT_TRUE(record->commit());
  auto* kept = record.get();
  group.items.push_back(std::move(record));
  EXPECT_TRUE(Undo::UndoService::isOnlyEffectItemEntry(group, text->text));
  EXPECT_FALSE(Undo::UndoService::isOnlyEffectItemEntry(group, text->size));
  // Fills the empty slot of the size, which now makes the record one of two items.
  kept->afterValue.items[1] = text->size.clone();
  EXPECT_FALSE(Undo::UndoService::isOnlyEffectItemEntry(group, text->text));
  // With one slot fewer than the effect has items, the record cannot be matched to them, and this
  // is reported as an error and not answered with false.
  kept->afterValue.items.pop_back();
  const std::string error = ProjectTest::errorOf([&] { Undo::UndoService::isOnlyEffectItemEntry(group, text->text); });
  EXPECT_NE(error.find("Effect::EffectUndoUpdate::hasOnlyEffectItem"), std::string::npos) << error;
  group.items.push_back(std::make_unique<Undo::UndoItemTemplate<Object, Edit::ObjectUndoFlag>>(object));
  // The damaged record is still in the group, yet there is no error: a group of two records is
  // refused before its items are looked at.
  EXPECT_FALSE(Undo::UndoService::isOnlyEffectItemEntry(group, text->text));
}

// ---- layers ----

TEST_F(UndoServiceTest, LayerSettingsComeBack) {
  const std::shared_ptr<Edit::Layer> layer = scene->layers[0]->layer;
  action([&](UpdateSection&) {
    undo->pushLayerUpdate(layer);
    layer->name = L"背景";
    layer->volume = 50.0f;
    layer->lock = true;
  });
  undo->undo();
  EXPECT_TRUE(layer->isDefault());
  undo->redo();
  EXPECT_EQ(layer->name, L"背景");
  EXPECT_EQ(layer->volume, 50.0f);

  Edit::LayerUndoUpdate a, b;
  b.balance = NAN;
  a.balance = NAN;
  // NaN is unequal to itself, so two NaN balances count as a change and the record is kept.
  EXPECT_TRUE(Edit::LayerUndoUpdate::differs(a, b));
}

TEST_F(UndoServiceTest, LayerMovesAreUndone) {
  const auto a = place(0, 0, 9);
  const auto c = place(2, 0, 9);
  const std::shared_ptr<Edit::Layer> moved = scene->layers[2]->layer;
  action([&](UpdateSection& s) {
    // Pushed before the move, while the layer still has number 2.
    undo->pushRecord<Edit::LayerUndoMove>(moved);
    scene->moveLayer(2, 0);
    s.relayout = true;
  });
  EXPECT_EQ(c->layer, 0);
  undo->undo();
  EXPECT_EQ(moved->number, 2);
  EXPECT_EQ(c->layer, 2);
  // The move pushed a's layer down by one; undo has to return it as well as the moved layer.
  EXPECT_EQ(a->layer, 0);
  EXPECT_TRUE(ProjectTest::sceneIsConsistent(*scene));
}

TEST_F(UndoServiceTest, ADeletedLayerComesBackWithItsObjects) {
  place(0, 0, 9);
  const auto b1 = place(1, 0, 9);
  const auto b2 = place(1, 20, 29);
  const auto d = place(2, 0, 9);
  const std::shared_ptr<Edit::Layer> deleted = scene->layers[1]->layer;
  deleted->name = L"消す";
  action([&](UpdateSection& s) {
    // The objects are recorded before the layer. Undo runs the newest record first, so the layer
    // is back in its place before its objects are put on it.
    for (const auto& o : {b1, b2}) undo->pushObjectDelete(o);
    undo->pushRecord<Edit::LayerUndoCreateDelete>(deleted);
    scene->deleteLayer(1);
    s.relayout = true;
  });
  EXPECT_EQ(d->layer, 1);
  // A layer outside the scene has the number -1; the object of the layer below has moved up from 2
  // to 1.
  EXPECT_EQ(deleted->number, -1);
  undo->undo();
  EXPECT_EQ(scene->layerEntry(1).layer, deleted);
  EXPECT_EQ(ProjectTest::framesOf(scene->layerEntry(1)), (std::vector<std::pair<int32_t, int32_t>>{{0, 9}, {20, 29}}));
  EXPECT_EQ(d->layer, 2);
  EXPECT_TRUE(ProjectTest::sceneIsConsistent(*scene));
  undo->redo();
  EXPECT_EQ(d->layer, 1);
  EXPECT_EQ(b1->layer, -1);
  // After the redo, index 1 holds the layer that followed, not the deleted one.
  EXPECT_NE(scene->layerEntry(1).layer, deleted);
  EXPECT_TRUE(ProjectTest::sceneIsConsistent(*scene));
}

TEST_F(UndoServiceTest, AnInsertedLayerLeavesOnUndo) {
  const auto below = place(1, 0, 9);
  std::shared_ptr<Edit::Layer> inserted;
  action([&](UpdateSection& s) {
    inserted = scene->insertLayer(1, nullptr);
    auto& record = undo->pushRecord<Edit::LayerUndoCreateDelete>(inserted);
    // The layer is already inserted when the record takes its "before" state, so that state would
    // show number 1. Setting it to -1 says that the layer did not exist: the commit then sees a
    // change, and undo removes the layer.
    record.beforeValue.number = -1;
    s.relayout = true;
  });
  EXPECT_EQ(below->layer, 2);
  undo->undo();
  EXPECT_EQ(below->layer, 1);
  undo->redo();
  EXPECT_EQ(below->layer, 2);
  EXPECT_EQ(scene->layerEntry(1).layer, inserted);
}

// An empty layer that carries settings of its own (after the last layer with objects) moves with
// the layers around it on insert and delete, and keeps its settings through undo and redo.
TEST_F(UndoServiceTest, LayerInsertAndDeleteKeepAnEmptyLayerWithSettings) {
  const auto top = place(0, 0, 9);
  const auto below = place(1, 0, 9);
  // Creates the entry for layer 2, which no object has needed so far.
  scene->ensureLayer(2);
  const std::shared_ptr<Edit::Layer> named = scene->layers[2]->layer;
  named->name = L"名前付き";
  named->lock = true;
  named->hide = true;
  named->x = 7;
  // Checks that the same layer object is at the index, that its own number agrees with it, and
  // that the settings are still its own and not copied to a neighbour.
  const auto namedAt = [&](int32_t index) {
    const Edit::Layer& l = *scene->layerEntry(index).layer;
    return scene->layerEntry(index).layer == named && l.number == index && l.name == L"名前付き" && l.lock && l.hide &&
           l.x == 7;
  };

  std::shared_ptr<Edit::Layer> inserted;
  action([&](UpdateSection& s) {
    inserted = scene->insertLayer(1, nullptr);
    undo->pushRecord<Edit::LayerUndoCreateDelete>(inserted).beforeValue.number = -1;
    s.relayout = true;
  });
  EXPECT_TRUE(inserted->isDefault());
  EXPECT_EQ(below->layer, 2);
  // Inserting at 1 shifts everything from there on: below goes from 1 to 2 and the named layer
  // from 2 to 3, though it has no objects.
  EXPECT_TRUE(namedAt(3));
  // The second round starts from a redone state, so it shows that redo leaves the records able to
  // undo again.
  for (int round = 0; round < 2; ++round) {
    undo->undo();
    EXPECT_EQ(below->layer, 1);
    EXPECT_TRUE(namedAt(2)) << round;
    undo->redo();
    EXPECT_EQ(below->layer, 2);
    EXPECT_TRUE(namedAt(3)) << round;
    EXPECT_TRUE(ProjectTest::sceneIsConsistent(*scene));
  }

  const std::shared_ptr<Edit::Layer> deleted = scene->layers[0]->layer;
  action([&](UpdateSection& s) {
    undo->pushObjectDelete(top);
    scene->detachObject(*top);
    undo->pushRecord<Edit::LayerUndoCreateDelete>(deleted);
    scene->deleteLayer(0);
    s.relayout = true;
  });
  EXPECT_EQ(below->layer, 1);
  EXPECT_TRUE(namedAt(2));
  // The named layer moved up to 2, and its old place shows default settings, not a leftover copy.
  EXPECT_TRUE(scene->layerEntry(3).layer->isDefault());
  for (int round = 0; round < 2; ++round) {
    undo->undo();
    EXPECT_EQ(top->layer, 0);
    EXPECT_EQ(below->layer, 2);
    EXPECT_TRUE(namedAt(3)) << round;
    undo->redo();
    EXPECT_EQ(top->layer, -1);
    EXPECT_EQ(below->layer, 1);
    EXPECT_TRUE(namedAt(2)) << round;
    EXPECT_TRUE(ProjectTest::sceneIsConsistent(*scene));
  }
}

// ---- the colour window ----

struct TestColorSetting : Component::ColorSetting {
  Colors getColors() const override { return colors; }
  void setColors(const Colors& c) override { colors = c; }
  // Value-initialised, so each channel starts at 0, the value that undo is expected to bring back
  // below.
  Colors colors{};
};

TEST_F(UndoServiceTest, ColorSettingRecords) {
  auto setting = std::make_shared<TestColorSetting>();
  setting->colors[1] = {1, 0.5f, 0, 1};
  // The group is opened and committed directly, as the colours need no edit scope.
  undo->beginGroup();
  undo->pushColorSetting(setting);
  setting->colors[0][3] = 0.25f;
  undo->commit();
  undo->undo();
  EXPECT_EQ(setting->colors[0][3], 0.0f);
  // Set before the push, so it is the same on both sides and survives the undo.
  EXPECT_EQ(setting->colors[1][1], 0.5f);
  undo->redo();
  EXPECT_EQ(setting->colors[0][3], 0.25f);
  Component::ColorSettingUndoUpdate a, b;
  a.colors[1][2] = NAN;
  b.colors[1][2] = NAN;
  // Equal positions both holding NaN still differ, as with the layer balance.
  EXPECT_TRUE(Component::ColorSettingUndoUpdate::differs(a, b));
}

// ---- the chain the effect framework edits ----

TEST_F(UndoServiceTest, TheEffectFrameworksChainEditsRecordUndo) {
  const auto object = place(0, 0, 9);
  Edit::ObjectEffectChain chain(object);
  // The addresses are compared: the chain works on the object's own list, not on a copy.
  EXPECT_EQ(&chain.effects(), &object->effects);
  EXPECT_EQ(chain.sectionCount(), 1);
  const auto before = object->effects;
  action([&](UpdateSection&) {
    chain.pushChainUndo();
    chain.pushEffectUndo(*object->effects[0]);
    object->effects.push_back(Edit::EffectManager::newInstance(registry.prototype(L"ぼかし")));
    ProjectTest::asTest(*object->effects[0]).x.setValue(3, 0);
    // The blur was added as the third effect; the two removals take it and then the output, and
    // only the input stays.
    chain.removeLastEffect();
    chain.removeLastEffect();
  });
  // One record for the chain and one for the values of the input. The steps in between are not
  // recorded; undo goes straight back to the list as it was at the push.
  EXPECT_EQ(scene->undoGroups.front()->items.size(), 2u);
  undo->undo();
  EXPECT_EQ(object->effects, before);
  EXPECT_EQ(ProjectTest::asTest(*object->effects[0]).x.valueAt(0), 0.0);
}

}  // namespace
