/*
 * Exercises a scene's layers and objects: placing, moving and removing objects, moving, deleting
 * and inserting layers, and the data derived from them. Moves and removals change an object's
 * layer number at once but only mark the lists concerned; relayoutObjects later sorts them, drops
 * entries that left, and rebuilds range records and extents. The tests therefore edit, check the
 * pending marks where they matter, and then go through relaidOut before they rely on list
 * contents, lastLayer or lastFrame. Defaults, settings, the information text and the focus are
 * checked too.
 */
#include "project/Scene.h"

#include <gtest/gtest.h>

#include "foundation/SettingService.h"
#include "project/Object.h"
#include "tests/project/ProjectTestSupport.h"

namespace {

using Edit::Object;
using Edit::Scene;
using ProjectTest::framesOf;
using ProjectTest::relaidOut;
using ProjectTest::sceneIsConsistent;
using Frames = std::vector<std::pair<int32_t, int32_t>>;

// Objects made through the scene get their effects from the fixture's registry. The test framework
// builds a new fixture for each test, so the scene starts with one empty layer every time.
class SceneTest : public ProjectTest::RegistryFixture {
 protected:
  // Returns a copy of the pointer: createObject hands out a reference to the entry in the layer's
  // list, which a later placement on that layer may leave dangling.
  std::shared_ptr<Object> place(int32_t layer, int32_t start, int32_t end, const wchar_t* effect = L"図形") {
    return scene.createObject(effect, layer, start, end);
  }

  Scene scene{3, 0};
};

TEST_F(SceneTest, ANewSceneHasItsOwnDefaultsWithoutTheSettingService) {
  // These defaults hold only without a settings instance; one left behind by another test would
  // replace them, so its absence is required first.
  ASSERT_EQ(Setting::SettingService::instance(), nullptr);
  EXPECT_EQ(scene.name, L"Scene3");
  EXPECT_EQ(scene.id, 3);
  EXPECT_EQ(scene.videoRate, 30);
  EXPECT_EQ(scene.videoScale, 1);
  EXPECT_EQ(scene.width, 1920);
  EXPECT_EQ(scene.height, 1080);
  EXPECT_EQ(scene.audioRate, 48000);
  EXPECT_EQ(scene.gridX, (std::vector<int32_t>{16, -16}));
  EXPECT_EQ(scene.zoom.value, 10000);
  EXPECT_EQ(scene.rangeStart, -1);
  EXPECT_TRUE(scene.outputAudio);
  EXPECT_EQ(scene.cameraView.eye[2], -1024.0f);
  EXPECT_EQ(scene.cameraView.focal, 1024.0f);
  ASSERT_EQ(scene.layers.size(), 1u);
  EXPECT_EQ(scene.layers[0]->layer->number, 0);
  EXPECT_EQ(scene.focusObject(), nullptr);
  // Serial 0 stands for no focus object.
  EXPECT_EQ(scene.focusSerial(), 0u);
}

TEST_F(SceneTest, ANewSceneTakesTheNewProjectSettings) {
  System::Singleton<Setting::SettingService> settings;
  Setting::SettingService& s = Setting::SettingService::get();
  // The settings are taken over when a scene is constructed, so they must be set before fresh is
  // built; the fixture's scene, made earlier, is of no use here.
  s.ProjectWidth = 640;
  s.ProjectHeight = 360;
  s.ProjectVideoRate = 24000;
  s.ProjectVideoScale = 1001;
  s.ProjectAudioRate = 44100;
  // A piece that is no number is skipped in this setting and reading goes on, giving 8,-4, while
  // parseIntList on a scene file's text stops there.
  s.GridX = L"8, x,-4";
  s.GridStep = 50.0f;
  s.TempoBeatPerMinute = 90.0f;
  const Scene fresh(1, 2);
  EXPECT_EQ(fresh.width, 640);
  EXPECT_EQ(fresh.height, 360);
  EXPECT_EQ(fresh.videoRate, 24000);
  EXPECT_EQ(fresh.videoScale, 1001);
  EXPECT_EQ(fresh.audioRate, 44100);
  EXPECT_EQ(fresh.gridX, (std::vector<int32_t>{8, -4}));
  EXPECT_EQ(fresh.gridStep, 50.0f);
  EXPECT_EQ(fresh.tempoBpm, 90.0f);
  EXPECT_EQ(fresh.displayOrder, 2);
}

TEST_F(SceneTest, TheInformationTextGivesTimeSizeRateAndSampleRate) {
  Edit::Scene scene(1, 1);
  scene.name = L"シーン1";
  scene.width = 1920;
  scene.height = 1080;
  // The last frame is an index, so 299 means 300 frames, and at 30 frames a second that is 10
  // seconds.
  scene.lastFrame = 299;
  scene.audioRate = 44100;
  EXPECT_EQ(scene.getInformationText(), L"シーン1\nTotalTime: 00:00:10\nVideo: 1920 x 1080 / 30fps\nAudio: 44.1khz\n");
  // 300 frames at 30000/1001 are 10.01 seconds: the time is truncated.
  scene.videoRate = 30000;
  scene.videoScale = 1001;
  scene.audioRate = 48000;
  const std::wstring text = scene.getInformationText();
  // The digits after 29.97 are left open, since 30000/1001 has no finite decimal form; only the
  // start and the end of the text are fixed.
  EXPECT_EQ(text.rfind(L"シーン1\nTotalTime: 00:00:10\nVideo: 1920 x 1080 / 29.97", 0), 0u) << text;
  EXPECT_TRUE(text.ends_with(L"fps\nAudio: 48khz\n")) << text;
}

TEST_F(SceneTest, LayerLookupsOutsideTheSceneGiveTheEmptyEntry) {
  scene.ensureLayer(2);
  ASSERT_EQ(scene.layers.size(), 3u);
  // Asking for layer 2 fills every gap up to it, and each layer's number equals its index.
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(scene.layers[i]->layer->number, i);
  EXPECT_EQ(&scene.layerEntry(2), scene.layers[2].get());
  // One shared empty entry answers all lookups outside the list, so the addresses are compared,
  // not the contents.
  EXPECT_EQ(&scene.layerEntry(3), &Edit::LayerEntry::emptyEntry());
  EXPECT_EQ(&scene.layerEntry(-1), &Edit::LayerEntry::emptyEntry());
  // A negative or already present layer changes nothing; the list does not shrink to the number
  // asked for.
  scene.ensureLayer(-4);
  scene.ensureLayer(1);
  EXPECT_EQ(scene.layers.size(), 3u);
}

TEST_F(SceneTest, RelayoutSortsDropsAndRebuildsExtents) {
  EXPECT_TRUE(relaidOut(scene));
  EXPECT_EQ(scene.lastLayer, 0);
  EXPECT_EQ(scene.lastFrame, 0);

  // Placed out of order on purpose, with starts 50, 10 and 30, so that only a sort can give the
  // expected list.
  place(2, 50, 59);
  place(2, 10, 19);
  auto moving = place(2, 30, 39);
  place(0, 0, 99);
  EXPECT_TRUE(scene.layers[2]->orderDirty);
  EXPECT_TRUE(relaidOut(scene));
  EXPECT_FALSE(scene.layers[2]->orderDirty);
  EXPECT_EQ(framesOf(*scene.layers[2]), (Frames{{10, 19}, {30, 39}, {50, 59}}));
  EXPECT_EQ(scene.lastLayer, 2);
  EXPECT_EQ(scene.lastFrame, 99);

  // Moved inside a scope: still listed on the old layer until the relayout.
  scene.moveObjectToLayer(moving, 4);
  // The two sides are marked differently: the old layer has an entry to drop, the new one has to
  // be sorted. The object's own layer number already names the new layer.
  EXPECT_TRUE(scene.layers[2]->removalsPending);
  EXPECT_TRUE(scene.layers[4]->orderDirty);
  EXPECT_EQ(scene.layers[2]->objects.size(), 3u);
  EXPECT_EQ(moving->layer, 4);
  EXPECT_TRUE(relaidOut(scene));
  EXPECT_EQ(framesOf(*scene.layers[2]), (Frames{{10, 19}, {50, 59}}));
  EXPECT_EQ(framesOf(*scene.layers[4]), (Frames{{30, 39}}));
  EXPECT_EQ(scene.lastLayer, 4);

  // Removal by the caller: mark and unplace.
  scene.detachObject(*moving);
  EXPECT_EQ(moving->layer, -1);
  EXPECT_TRUE(relaidOut(scene));
  EXPECT_TRUE(scene.layers[4]->objects.empty());
  // The extent falls from 4 to 2 because it follows the objects; the emptied entry for layer 4
  // still exists.
  EXPECT_EQ(scene.lastLayer, 2);
}

TEST_F(SceneTest, MovingAnObjectBackOrOntoItsOwnLayerListsItOnce) {
  auto a = place(1, 0, 9);
  ASSERT_TRUE(relaidOut(scene));
  // Layer 1 still lists the object when it comes back, so the return must not add it a second
  // time; a duplicate would show as two entries after the relayout.
  scene.moveObjectToLayer(a, 3);
  scene.moveObjectToLayer(a, 1);  // back before the relayout
  scene.moveObjectToLayer(a, 1);  // onto the layer it is on
  EXPECT_TRUE(relaidOut(scene));
  EXPECT_EQ(scene.layers[1]->objects.size(), 1u);
  EXPECT_TRUE(scene.layers[3]->objects.empty());
  // A negative target takes the object off all layers, with the same result as detachObject.
  scene.moveObjectToLayer(a, -1);
  EXPECT_EQ(a->layer, -1);
  EXPECT_TRUE(relaidOut(scene));
  EXPECT_TRUE(scene.layers[1]->objects.empty());
}

TEST_F(SceneTest, CreateAndCloneObjects) {
  auto& slot = scene.createObject(L"図形", 1, 5, 20);
  // The pointer is copied out of the slot so that the object can be used whatever happens to the
  // list afterwards.
  const std::shared_ptr<Object> made = slot;
  EXPECT_EQ(&slot, &scene.layers[1]->objects.back());
  EXPECT_EQ(made->layer, 1);
  // Only 図形 was asked for; the drawing effect behind it is added during creation.
  EXPECT_EQ(ProjectTest::chainNames(*made), (std::vector<std::wstring>{L"図形", L"標準描画"}));
  EXPECT_TRUE(made->camera && made->groupControl && !made->clipping && made->name.empty());
  EXPECT_EQ(made->effectService, &registry);

  const std::shared_ptr<Object> copy = scene.cloneObject(-3, 30, 40);
  EXPECT_EQ(copy->layer, 0);  // a negative index places on layer 0
  // Despite its name the call copies no effects here: the caller gets a placed object with an
  // empty chain.
  EXPECT_TRUE(copy->effects.empty());
  EXPECT_TRUE(scene.layers[0]->orderDirty && scene.layers[0]->rangesDirty);
  EXPECT_GT(copy->serial, made->serial);
  EXPECT_TRUE(relaidOut(scene));
  // The negative index must not have led to a push into the shared empty entry, which would then
  // show up in every lookup outside a scene.
  EXPECT_TRUE(Edit::LayerEntry::emptyEntry().objects.empty());
}

TEST_F(SceneTest, ACreateWithAnUnknownEffectLeavesNoObject) {
  place(0, 0, 9);
  const std::string error = ProjectTest::errorOf([&] { scene.createObject(L"存在しない", 0, 20, 29); });
  EXPECT_NE(error.find("not found effect."), std::string::npos) << error;
  EXPECT_NE(error.find("Effect::EffectService::findEffect"), std::string::npos) << error;
  // The failed creation must take back whatever it had placed: only the object from frame 0 to 9
  // remains.
  EXPECT_EQ(scene.layers[0]->objects.size(), 1u);
  // An effect that cannot be placed (an output of another media on an empty chain) neither.
  EXPECT_NE(ProjectTest::errorOf([&] { scene.createObject(L"映像再生", 0, 20, 29); }).find("not exist input effect."),
            std::string::npos);
  EXPECT_EQ(scene.layers[0]->objects.size(), 1u);
  EXPECT_TRUE(relaidOut(scene));
}

TEST_F(SceneTest, LayerRangeRecords) {
  auto composite = place(1, 0, 9, L"画像合成(オブジェクト)");  // range 0: every layer below
  auto camera = place(1, 20, 29, L"カメラ制御");               // range 3
  place(1, 40, 49);                                            // not a layer-range object
  auto timing = place(3, 5, 14, L"時間制御(オブジェクト)");    // range 1
  // The flag is set during creation for effects that act on other layers, and it selects the
  // objects that get a range record.
  EXPECT_TRUE(composite->layerRange && camera->layerRange && timing->layerRange);
  ASSERT_TRUE(relaidOut(scene));
  ASSERT_EQ(scene.layers[1]->ranges.size(), 2u);
  // Range 0 is stored as a count of a million, which reaches past any layer used here.
  EXPECT_EQ(scene.layers[1]->ranges[0].layerCount, 1000000);
  EXPECT_EQ(scene.layers[1]->ranges[1].layerCount, 3);
  EXPECT_EQ(scene.layers[1]->ranges[1].start, 20);

  struct Call {
    int32_t start, end;
    bool exact;
    bool operator==(const Call&) const = default;
  };
  auto covering = [&](int32_t layer, int32_t from, int32_t to) {
    std::vector<Call> calls;
    scene.forEachLayerRangeCovering(layer, from, to, [&](int32_t s, int32_t e, bool exact) {
      calls.push_back({s, e, exact});
    });
    return calls;
  };
  // Layer 4 lies within all three: the composite on layer 1 reaches everything below, the camera
  // covers 1+3 = 4, the timing object 3+1 = 4. Records come by layer from the top, then by start,
  // which is why 5 to 14 is last. The third value is false only for the composite.
  EXPECT_EQ(covering(4, 0, 100), (std::vector<Call>{{0, 9, false}, {20, 29, true}, {5, 14, true}}));
  // Both ends are inclusive, so 0 to 9 ends just before this span and 20 to 29 begins just after
  // it.
  EXPECT_EQ(covering(4, 10, 19), (std::vector<Call>{{5, 14, true}}));
  // The camera and the timing object both end at layer 4, which leaves only the composite.
  EXPECT_EQ(covering(5, 0, 100), (std::vector<Call>{{0, 9, false}}));
  // A range starts below its own layer, so the objects on layer 1 do not cover layer 1.
  EXPECT_EQ(covering(1, 0, 100), (std::vector<Call>{}));

  // A moved layer-range object marks both lists.
  scene.moveObjectToLayer(camera, 2);
  EXPECT_TRUE(scene.layers[1]->rangesDirty && scene.layers[2]->rangesDirty);
  ASSERT_TRUE(relaidOut(scene));
  EXPECT_EQ(scene.layers[1]->ranges.size(), 1u);
  // From layer 2 the three layers are 3 to 5, so layer 5 is now covered. The composite reaches it
  // as well but has no frame in 20 to 29.
  EXPECT_EQ(covering(5, 20, 29), (std::vector<Call>{{20, 29, true}}));
}

TEST_F(SceneTest, MoveLayerRenumbersLayersAndObjects) {
  auto a = place(0, 0, 9);
  auto b = place(1, 0, 9);
  auto c = place(2, 0, 9);
  // The settings pointers are kept so that each layer can be followed by identity after the move.
  const auto la = scene.layers[0]->layer, lb = scene.layers[1]->layer, lc = scene.layers[2]->layer;
  ASSERT_TRUE(relaidOut(scene));
  // Moving a layer onto itself or from or to an index outside 0 to 2 is refused with false.
  EXPECT_FALSE(scene.moveLayer(1, 1));
  EXPECT_FALSE(scene.moveLayer(-1, 0));
  EXPECT_FALSE(scene.moveLayer(0, 3));
  EXPECT_TRUE(scene.moveLayer(2, 0));
  // Layer 2 goes to the top, and the two it passes shift down by one, each with its settings and
  // objects.
  EXPECT_EQ(scene.layers[0]->layer, lc);
  EXPECT_EQ(scene.layers[1]->layer, la);
  EXPECT_EQ(scene.layers[2]->layer, lb);
  EXPECT_EQ(c->layer, 0);
  EXPECT_EQ(a->layer, 1);
  EXPECT_EQ(b->layer, 2);
  EXPECT_TRUE(relaidOut(scene));
}

TEST_F(SceneTest, MoveLayerLeavesObjectsThatMovedAwayWithTheirNewLayer) {
  auto a = place(0, 0, 9);
  place(1, 20, 29);
  ASSERT_TRUE(relaidOut(scene));
  scene.moveObjectToLayer(a, 1);  // still listed on layer 0 until the relayout
  // Renumbering must go by each object's own layer number and not by the list it is found in:
  // layer 0's list still holds this object, and going by that list would number it 1.
  EXPECT_TRUE(scene.moveLayer(0, 1));
  EXPECT_EQ(a->layer, 0);  // it followed layer 1, which is now layer 0
  EXPECT_TRUE(relaidOut(scene));
  EXPECT_EQ(framesOf(*scene.layers[0]), (Frames{{0, 9}, {20, 29}}));
  EXPECT_TRUE(scene.layers[1]->objects.empty());
}

TEST_F(SceneTest, DeleteLayerMovesTheLayersBelowUp) {
  auto a = place(0, 0, 9);
  auto b = place(1, 0, 9);
  auto d = place(3, 0, 9);
  scene.layers[1]->layer->name = L"gone";
  const auto third = scene.layers[2]->layer;
  ASSERT_TRUE(relaidOut(scene));
  scene.deleteLayer(1);
  // The deleted layer's objects are unplaced, while the test's own pointer keeps this one alive
  // for the check.
  EXPECT_EQ(b->layer, -1);
  EXPECT_EQ(a->layer, 0);
  EXPECT_EQ(d->layer, 2);
  EXPECT_EQ(scene.layers[1]->layer, third);
  // The number of entries stays the same: layer 3 moved up to 2, and the entry left at the end
  // must be empty with default settings.
  EXPECT_TRUE(scene.layers[3]->objects.empty());
  EXPECT_TRUE(scene.layers[3]->layer->isDefault());
  EXPECT_TRUE(relaidOut(scene));
  EXPECT_EQ(scene.lastLayer, 2);
}

TEST_F(SceneTest, DeletingAnEmptyLayerBelowTheLastUsedOneMovesNothing) {
  place(0, 0, 9);
  auto b = place(1, 0, 9);
  scene.ensureLayer(3);
  ASSERT_TRUE(relaidOut(scene));
  // Layer 3 lies past the last used layer, 1, so there is nothing to shift.
  scene.deleteLayer(3);
  EXPECT_EQ(b->layer, 1);
  EXPECT_TRUE(relaidOut(scene));
}

TEST_F(SceneTest, InsertLayerTakesTheFirstUnusedEntry) {
  auto a = place(0, 0, 9);
  auto b = place(1, 0, 9);
  ASSERT_TRUE(relaidOut(scene));
  auto settings = std::make_shared<Edit::Layer>();
  settings->name = L"restored";
  const auto& slot = scene.insertLayer(1, settings);
  // The scene takes over the very settings object passed in, without copying it, and writes the
  // new layer number into it.
  EXPECT_EQ(slot, settings);
  EXPECT_EQ(settings->number, 1);
  EXPECT_EQ(a->layer, 0);
  // The layer from index 1 shifts into entry 2, while layer 0 above the insertion stays.
  EXPECT_EQ(b->layer, 2);
  EXPECT_TRUE(relaidOut(scene));
  // Past the last used layer nothing moves; the entry gets fresh settings.
  const auto& fresh = scene.insertLayer(6, nullptr);
  EXPECT_EQ(fresh->number, 6);
  EXPECT_TRUE(fresh->isDefault());
  EXPECT_EQ(b->layer, 2);
  EXPECT_TRUE(relaidOut(scene));
}

TEST_F(SceneTest, ClearDetachesEverything) {
  auto a = place(0, 0, 9);
  auto b = place(4, 10, 19);
  scene.setFocusObject(b);
  a->selected = true;
  scene.selection.objects.push_back(a);
  scene.clear();
  // The objects outlive the clear because the test holds them, so they must not go on claiming a
  // layer or a selection they no longer have.
  EXPECT_EQ(a->layer, -1);
  EXPECT_EQ(b->layer, -1);
  EXPECT_FALSE(a->selected);
  EXPECT_TRUE(scene.selection.objects.empty());
  EXPECT_EQ(scene.focusObject(), nullptr);
  // A cleared scene goes back to one layer, as a new one has, and not to an empty list.
  ASSERT_EQ(scene.layers.size(), 1u);
  EXPECT_TRUE(sceneIsConsistent(scene));
}

TEST_F(SceneTest, FocusSerialFollowsTheFocusObject) {
  auto a = place(0, 0, 9);
  scene.setFocusObject(a);
  EXPECT_EQ(scene.focusSerial(), a->serial);
  scene.setFocusObject(nullptr);
  EXPECT_EQ(scene.focusSerial(), 0u);
}

TEST_F(SceneTest, ALayerRangeObjectWithoutARangeIsSkippedAndReported) {
  registry.add({L"壊れた合成", 1, 1, 1});
  auto ok = place(0, 0, 9, L"画像合成(オブジェクト)");
  auto broken = place(0, 20, 29, L"壊れた合成");
  // The flag is forced by hand: the effect offers no range, so the relayout finds an object that
  // claims one without having it.
  broken->layerRange = true;  // as a damaged file might say
  place(2, 0, 9);
  // The error is raised only after the work is done; were it thrown at the broken object on layer
  // 0, layer 2 would not be laid out and lastLayer would be wrong.
  EXPECT_THROW(scene.relayoutObjects(), std::runtime_error);
  // Every layer was still laid out.
  EXPECT_TRUE(sceneIsConsistent(scene));
  // Only the intact object contributes a record.
  EXPECT_EQ(scene.layers[0]->ranges.size(), 1u);
  EXPECT_EQ(scene.lastLayer, 2);
}

}  // namespace
