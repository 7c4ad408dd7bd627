// The selection's queries over the selected objects and the additions that notify nobody.
#include "project/Selection.h"

#include <gtest/gtest.h>

#include "project/Group.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "tests/project/ProjectTestSupport.h"

namespace {

using Edit::Object;
using ObjectPtr = std::shared_ptr<Object>;

// The scene is a plain member, so each test starts with an empty selection. Objects reach the
// selection through add, which takes the scene to look at the layer locks.
class SelectionTest : public ProjectTest::RegistryFixture {
 protected:
  // A "図形" object (input, output) with the filters added in order.
  ObjectPtr make(int32_t layer, int32_t start, std::initializer_list<const wchar_t*> filters = {},
                 const wchar_t* input = L"図形") {
    // Ends are inclusive: an object made at 20 covers the frames 20 to 29.
    ObjectPtr o = scene.createObject(input, layer, start, start + 9);
    // With nullptr as the second argument the filter goes to the end of the chain, so the input is
    // at place 0, the output at 1 and the first filter at 2.
    for (const wchar_t* f : filters) o->replaceEffect(f, nullptr);
    return o;
  }
  void select(std::initializer_list<ObjectPtr> objects) {
    // The listed order becomes the selection order, which the result lists of the queries are
    // compared with.
    for (const ObjectPtr& o : objects) selection().add(scene, o);
  }
  Edit::Selection& selection() { return scene.selection; }

  Edit::Scene scene{1, 0};
};

TEST_F(SelectionTest, AnyObjectAsksTheSelectionElseThePlacedFocusObject) {
  ObjectPtr a = make(0, 0);
  ObjectPtr b = make(0, 20);
  std::vector<int32_t> asked;
  // Records the start of each object it is asked about, so the tests see the order of the
  // questions and where they stop, not just the answer.
  auto startsAt20 = [&](const Object& o) {
    asked.push_back(o.start);
    return o.start == 20;
  };
  // Nothing selected, no focus.
  EXPECT_FALSE(selection().anyObject(scene, startsAt20));
  EXPECT_TRUE(asked.empty());
  // The focus object alone.
  scene.setFocusObject(b);
  EXPECT_TRUE(selection().anyObject(scene, startsAt20));
  EXPECT_EQ(asked, (std::vector<int32_t>{20}));
  // A detached focus object is never asked.
  asked.clear();
  // Only the layer number is changed, which is enough to make the focus object count as detached;
  // it is put back below for the next part.
  b->layer = -1;
  EXPECT_FALSE(selection().anyObject(scene, startsAt20));
  EXPECT_TRUE(asked.empty());
  b->layer = 0;
  // A selection: the focus object does not count, the selected ones in order until one holds.
  select({a});
  // b is still the focus object and would answer true, so a false answer after asking only about
  // frame 0 shows that the selection has replaced it.
  EXPECT_FALSE(selection().anyObject(scene, startsAt20));
  EXPECT_EQ(asked, (std::vector<int32_t>{0}));
  select({b});
  asked.clear();
  EXPECT_TRUE(selection().anyObject(scene, startsAt20));
  EXPECT_EQ(asked, (std::vector<int32_t>{0, 20}));
}

TEST_F(SelectionTest, FindEffectIndexWalksTheChainInOrder) {
  ObjectPtr o = make(0, 0, {L"ぼかし", L"汎用", L"ぼかし"});
  auto named = [](const wchar_t* name) {
    return [name](const Object::EffectPtr& e) { return std::wstring(e->name) == name; };
  };
  EXPECT_EQ(o->findEffectIndex(named(L"図形")), 0);
  EXPECT_EQ(o->findEffectIndex(named(L"ぼかし")), 2);
  EXPECT_EQ(o->findEffectIndex(named(L"音量")), -1);
}

TEST_F(SelectionTest, MatchingEffectsStandAtTheSamePlaceWithTheSameDefinition) {
  ObjectPtr focus = make(0, 0, {L"ぼかし"});
  ObjectPtr same = make(1, 0, {L"ぼかし"});
  ObjectPtr moved = make(2, 0, {L"汎用", L"ぼかし"});  // its blur is one place further on
  ObjectPtr shorter = make(3, 0);
  ObjectPtr other = make(4, 0, {L"汎用"});
  ObjectPtr same2 = make(5, 0, {L"ぼかし", L"汎用"});
  // Place 2 is the first filter, after the input and the output.
  const Effect::EffectBase& blur = *focus->effects[2];

  EXPECT_TRUE(selection().findSameEffects(*focus, blur).empty());  // nothing selected
  // same2 comes before same here although its layer is the higher one, so the expected results
  // show selection order and not layer order.
  select({same2, focus, moved, shorter, other, same});
  const std::vector<Object::EffectPtr> effects = selection().findSameEffects(*focus, blur);
  EXPECT_EQ(effects, (std::vector<Object::EffectPtr>{same2->effects[2], same->effects[2]}));

  const Edit::Selection::SharedEffects pairs = selection().findEffectsWithSameDefine(*focus, blur);
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0], std::make_pair(same2, same2->effects[2]));
  EXPECT_EQ(pairs[1], std::make_pair(same, same->effects[2]));

  // An effect that is not in the object's chain matches nothing.
  EXPECT_TRUE(selection().findSameEffects(*focus, *same->effects[2]).empty());
  // The output at place 1 is matched by every chain, the focus object's own never.
  EXPECT_EQ(selection().findSameEffects(*focus, *focus->effects[1]).size(), 5u);
}

TEST_F(SelectionTest, ObjectsWithTheSameInput) {
  ObjectPtr focus = make(0, 0, {L"ぼかし"});
  ObjectPtr figure = make(1, 0);
  ObjectPtr movie = make(2, 0, {}, L"動画ファイル");
  ObjectPtr figure2 = make(3, 0, {L"汎用"});
  EXPECT_TRUE(selection().findObjectsWithSameInput(*focus).empty());
  // The filters differ between the two figures and do not matter; only the movie is left out
  // because of its input.
  select({figure2, movie, focus, figure});
  const Edit::Selection::SharedEffects found = selection().findObjectsWithSameInput(*focus);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].first, figure2);
  EXPECT_EQ(found[1].first, figure);
  // The match concerns the objects, so the effect half of each pair stays null.
  EXPECT_EQ(found[0].second, nullptr);
  EXPECT_EQ(found[1].second, nullptr);
}

TEST_F(SelectionTest, AddSkipsLockedLayersAndSelectedObjects) {
  ObjectPtr a = make(0, 0);
  ObjectPtr locked = make(1, 0);
  ObjectPtr range = make(3, 0, {}, L"画像合成(オブジェクト)");
  scene.layers[1]->layer->lock = true;
  ASSERT_TRUE(range->layerRange);

  selection().add(scene, a);
  // Set by hand so that the following calls show which of them clear it: an add that is skipped
  // leaves it, an add that takes an object resets it.
  selection().ctrlFocus = a.get();
  selection().add(scene, a);  // already selected: nothing, not even ctrlFocus
  EXPECT_EQ(selection().ctrlFocus, a.get());
  selection().add(scene, locked);
  EXPECT_FALSE(locked->selected);
  EXPECT_EQ(selection().ctrlFocus, a.get());
  EXPECT_FALSE(selection().hasLayerRange);
  selection().add(scene, range);
  EXPECT_EQ(selection().objects, (std::vector<ObjectPtr>{a, range}));
  EXPECT_TRUE(a->selected);
  EXPECT_TRUE(range->selected);
  EXPECT_EQ(selection().ctrlFocus, nullptr);
  EXPECT_TRUE(selection().hasLayerRange);
  // The highest layer among the selected objects, here that of the range object; clear sets it
  // back to 0.
  EXPECT_EQ(selection().maxLayer, 3);

  selection().clear();
  EXPECT_TRUE(selection().objects.empty());
  EXPECT_FALSE(a->selected);
  EXPECT_FALSE(range->selected);
  EXPECT_FALSE(selection().hasLayerRange);
  EXPECT_EQ(selection().maxLayer, 0);
}

TEST_F(SelectionTest, DeselectObjectDropsOnlyThatObjectAndItsPendingToggle) {
  ObjectPtr a = make(0, 0), b = make(1, 0), c = make(2, 0), loose = make(3, 0);
  select({a, b, c});
  selection().ctrlFocus = a.get();
  selection().deselectObject(*loose);
  EXPECT_EQ(selection().objects, (std::vector<ObjectPtr>{a, b, c})) << "not selected: nothing changes";
  EXPECT_EQ(selection().ctrlFocus, a.get());
  // The pending toggle belongs to a, not to b, and is dropped all the same: any real removal
  // clears it, while a call for an object that is not selected leaves it.
  selection().deselectObject(*b);
  EXPECT_EQ(selection().objects, (std::vector<ObjectPtr>{a, c})) << "the others keep their order";
  EXPECT_FALSE(b->selected);
  EXPECT_TRUE(a->selected);
  EXPECT_EQ(selection().ctrlFocus, nullptr);
  selection().deselectObject(*b);
  EXPECT_EQ(selection().objects.size(), 2u);
}

TEST_F(SelectionTest, AddWithGroupSelectsTheUnlockedMembers) {
  ObjectPtr a = make(0, 0);
  ObjectPtr b = make(1, 0);
  ObjectPtr c = make(2, 0);
  ObjectPtr d = make(3, 0);
  ObjectPtr loose = make(4, 0);
  auto group = std::make_shared<Edit::Group>();
  for (const ObjectPtr& o : {a, b, c, d}) o->joinGroup(group);
  scene.layers[2]->layer->lock = true;
  scene.relayoutObjects();

  selection().add(scene, b);
  EXPECT_TRUE(selection().addWithGroup(scene, a));
  // The group has four members: b was selected before and is not added twice, c is on the locked
  // layer, so a and d join b.
  EXPECT_EQ(selection().objects.size(), 3u);
  for (const ObjectPtr& o : {a, b, d}) EXPECT_TRUE(o->selected);
  EXPECT_FALSE(c->selected);
  EXPECT_EQ(selection().objects[0], b);
  EXPECT_EQ(selection().maxLayer, 3);

  // The result tells whether the object itself was unselected at the call, not whether anything
  // was added: it is false here, and true below for an object that the lock keeps out.
  EXPECT_FALSE(selection().addWithGroup(scene, a));  // already selected
  EXPECT_TRUE(selection().addWithGroup(scene, loose));
  EXPECT_TRUE(loose->selected);
  // A member whose layer is locked alone still answers true.
  selection().clear();
  auto lockedGroup = std::make_shared<Edit::Group>();
  c->joinGroup(lockedGroup);
  EXPECT_TRUE(selection().addWithGroup(scene, c));
  EXPECT_TRUE(selection().objects.empty());
}

}  // namespace
