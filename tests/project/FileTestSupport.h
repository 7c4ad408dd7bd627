/*
 * Gives tests of project and scene files an installed fake registry, a scratch folder and a
 * recursive comparison of two models. The registry is reachable for as long as the fixture lives,
 * so effects are to be looked up within that time. The comparison goes from the project down
 * through scenes, layers and objects to effect items, handing along a text that says where a
 * mismatch lies. One GroupOrder per side travels with it, since two models never share group
 * addresses. Counts are asserted before the loops that index both sides.
 */
#pragma once

// Fixtures for the project and scene files: a registry with an effect of every stored item kind,
// scratch files, and a comparison of two projects field by field.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "foundation/Text.h"
#include "project/Group.h"
#include "project/Project.h"
#include "tests/effect/EveryItemEffect.h"
#include "tests/project/ProjectTestSupport.h"
#include "tests/support/TestSupport.h"

namespace FileTest {

namespace fs = std::filesystem;

// The model's registry fake with the every-kind filter added.
class FileRegistry : public ProjectTest::FakeRegistry {
 public:
  // The added filter is tried first and other names go to the base. The member itself is returned,
  // so the reference is good for as long as the registry.
  const Effect::EffectBase& findEffect(const std::wstring& name) override {
    if (name == allKinds.name) return allKinds;
    return FakeRegistry::findEffect(name);
  }
  // Recognised by the definition's name, so the base is never asked for defaults of an effect it
  // does not hold.
  void applyDefaultValues(const Effect::EffectBase& definition, Effect::EffectBase& effect) override {
    if (definition.name == allKinds.name) return;  // create() gave it its defaults
    FakeRegistry::applyDefaultValues(definition, effect);
  }

  // Handed out by reference as the definition, so a change made to it shows in later lookups.
  EffectTest::EveryItemEffect allKinds;
};

class FileFixture : public testing::Test {
 protected:
  // The registry is a member and so already constructed when the body installs its address.
  FileFixture() : folder(TestSupport::makeScratchFolder("project-files")) { Edit::EffectLookup::install(&registry); }
  // The body runs before members are destroyed, so the pointer is withdrawn while the registry
  // still exists.
  ~FileFixture() override { Edit::EffectLookup::install(nullptr); }

  // Joins the name to the folder and creates nothing, so it serves for files that are yet to be
  // written or are meant to be missing.
  std::wstring path(const char* name) const { return (folder / name).wstring(); }

  FileRegistry registry;
  fs::path folder;
};

// Binary mode keeps line endings exactly as given. The stream is a temporary that closes at the
// end of the statement, so the text can be read back as soon as this returns; an existing file is
// replaced.
inline void writeText(const std::wstring& path, const std::string& text) {
  std::ofstream(fs::path(path), std::ios::binary) << text;
}

// Binary as well, so carriage returns survive into the comparison. A file that cannot be opened
// reads as an empty string.
inline std::string readText(const std::wstring& path) {
  std::ifstream in{fs::path(path), std::ios::binary};
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Groups compared by the order in which a walk meets them.
class GroupOrder {
 public:
  // No group is 0; a new group gets the next number from 1 and a known one keeps its own, because
  // try_emplace leaves an existing entry alone. Objects in groups P, Q, P give 1, 2, 1, and a
  // reloaded copy with other addresses but the same grouping gives the same row.
  int32_t of(const Edit::Group* group) {
    if (!group) return 0;
    return numbers_.try_emplace(group, static_cast<int32_t>(numbers_.size()) + 1).first->second;
  }

 private:
  // Keyed by address, so the groups have to stay alive during the walk: a freed and reused address
  // would pass for an old group.
  std::map<const Edit::Group*, int32_t> numbers_;
};

inline void expectSameEffect(const Effect::EffectBase& a, const Effect::EffectBase& b, const std::string& where) {
  EXPECT_EQ(std::wstring(a.name), std::wstring(b.name)) << where;
  EXPECT_EQ(a.disabled, b.disabled) << where;
  EXPECT_EQ(a.hidden, b.hidden) << where;
  EXPECT_EQ(a.locked, b.locked) << where;
  // The assertion leaves this function only: it prevents indexing past the shorter list, and the
  // caller goes on with its next effect.
  ASSERT_EQ(a.items.size(), b.items.size()) << where;
  for (size_t i = 0; i < a.items.size(); ++i) {
    const std::string at = where + " item " + System::toNarrow(a.items[i]->label);
    // The item judges equality itself, so its kind need not be known here. The two texts are built
    // only when the check fails.
    EXPECT_TRUE(a.items[i]->equals(*b.items[i]))
        << at << ": " << a.items[i]->toString() << " / " << b.items[i]->toString();
    EXPECT_EQ(a.items[i]->hidden, b.items[i]->hidden) << at;
  }
}

// The group orders come in by reference because the numbering has to run on across objects, layers
// and scenes. With a fresh pair per object every group would be number 1, and a wrong grouping
// would pass.
inline void expectSameObject(const Edit::Object& a, const Edit::Object& b, GroupOrder& groupsA, GroupOrder& groupsB,
                             const std::string& where) {
  EXPECT_EQ(a.layer, b.layer) << where;
  EXPECT_EQ(a.start, b.start) << where;
  EXPECT_EQ(a.end, b.end) << where;
  EXPECT_EQ(a.sectionOffsets, b.sectionOffsets) << where;
  EXPECT_EQ(a.clipping, b.clipping) << where;
  EXPECT_EQ(a.camera, b.camera) << where;
  EXPECT_EQ(a.groupControl, b.groupControl) << where;
  EXPECT_EQ(a.name, b.name) << where;
  EXPECT_EQ(a.layerRange, b.layerRange) << where;
  EXPECT_EQ(groupsA.of(a.group.get()), groupsB.of(b.group.get())) << where;
  ASSERT_EQ(a.effects.size(), b.effects.size()) << where;
  for (size_t e = 0; e < a.effects.size(); ++e) {
    expectSameEffect(*a.effects[e], *b.effects[e], where + " effect " + std::to_string(e));
  }
}

// The stored fields of two scenes: settings, view, layers up to the last used one, objects, focus.
inline void expectSameScene(const Edit::Scene& a, const Edit::Scene& b, GroupOrder& groupsA, GroupOrder& groupsB) {
  const std::string where = "scene " + std::to_string(a.id);
  EXPECT_EQ(a.id, b.id);
  EXPECT_EQ(a.name, b.name) << where;
  EXPECT_EQ(a.width, b.width) << where;
  EXPECT_EQ(a.height, b.height) << where;
  EXPECT_EQ(a.videoRate, b.videoRate) << where;
  EXPECT_EQ(a.videoScale, b.videoScale) << where;
  EXPECT_EQ(a.background, b.background) << where;
  EXPECT_EQ(a.audioRate, b.audioRate) << where;
  EXPECT_EQ(a.outputFile, b.outputFile) << where;
  EXPECT_EQ(a.outputWidth, b.outputWidth) << where;
  EXPECT_EQ(a.outputHeight, b.outputHeight) << where;
  EXPECT_EQ(a.outputAudio, b.outputAudio) << where;
  EXPECT_EQ(a.cursorFrame, b.cursorFrame) << where;
  EXPECT_EQ(a.cursorLayer, b.cursorLayer) << where;
  EXPECT_EQ(a.previewFrame, b.previewFrame) << where;
  EXPECT_EQ(a.displayFrame, b.displayFrame) << where;
  EXPECT_EQ(a.displayLayer, b.displayLayer) << where;
  EXPECT_EQ(a.displayLayerHeight, b.displayLayerHeight) << where;
  EXPECT_EQ(a.zoom.value, b.zoom.value) << where;
  EXPECT_EQ(a.cameraView.eye, b.cameraView.eye) << where;
  EXPECT_EQ(a.cameraView.target, b.cameraView.target) << where;
  EXPECT_EQ(a.gridX, b.gridX) << where;
  EXPECT_EQ(a.gridY, b.gridY) << where;
  EXPECT_EQ(a.gridWidth, b.gridWidth) << where;
  EXPECT_EQ(a.gridHeight, b.gridHeight) << where;
  EXPECT_EQ(a.gridStep, b.gridStep) << where;
  EXPECT_EQ(a.gridRange, b.gridRange) << where;
  EXPECT_EQ(a.tempoBpm, b.tempoBpm) << where;
  EXPECT_EQ(a.tempoBeat, b.tempoBeat) << where;
  EXPECT_EQ(a.tempoOffset, b.tempoOffset) << where;
  // This value bounds the loop below on both sides, so it has to agree before any entry is
  // fetched; what lies above it is not compared.
  ASSERT_EQ(a.lastLayer, b.lastLayer) << where;
  EXPECT_EQ(a.lastFrame, b.lastFrame) << where;
  for (int32_t i = 0; i <= a.lastLayer; ++i) {
    const Edit::LayerEntry& la = a.layerEntry(i);
    const Edit::LayerEntry& lb = b.layerEntry(i);
    const std::string at = where + " layer " + std::to_string(i);
    EXPECT_EQ(la.layer->x, lb.layer->x) << at;
    EXPECT_EQ(la.layer->y, lb.layer->y) << at;
    EXPECT_EQ(la.layer->volume, lb.layer->volume) << at;
    EXPECT_EQ(la.layer->balance, lb.layer->balance) << at;
    EXPECT_EQ(la.layer->hide, lb.layer->hide) << at;
    EXPECT_EQ(la.layer->lock, lb.layer->lock) << at;
    EXPECT_EQ(la.layer->name, lb.layer->name) << at;
    ASSERT_EQ(la.objects.size(), lb.objects.size()) << at;
    // Objects are paired by position, so the same objects in another order count as a difference.
    for (size_t k = 0; k < la.objects.size(); ++k) {
      expectSameObject(*la.objects[k], *lb.objects[k], groupsA, groupsB, at + " object " + std::to_string(k));
    }
  }
  // The scenes own separate objects, so the focus is matched by layer and start frame and not by
  // address. Once the assertion holds, both are null or both are set, and testing the first is
  // enough.
  const auto focusA = a.focusObject();
  const auto focusB = b.focusObject();
  ASSERT_EQ(focusA == nullptr, focusB == nullptr) << where;
  if (focusA) {
    EXPECT_EQ(focusA->layer, focusB->layer) << where;
    EXPECT_EQ(focusA->start, focusB->start) << where;
  }
}

inline void expectSameProject(const Edit::Project& a, const Edit::Project& b) {
  EXPECT_EQ(a.path, b.path);
  EXPECT_EQ(a.displaySceneId, b.displaySceneId);
  EXPECT_EQ(a.previewSceneId, b.previewSceneId);
  EXPECT_EQ(a.pluginData, b.pluginData);
  // Equal counts let the loop index both collected lists by the size of the first.
  ASSERT_EQ(a.scenes.size(), b.scenes.size());
  // Kept outside the loop so that one numbering covers the whole project.
  GroupOrder groupsA, groupsB;
  const auto scenesA = a.collectScenes();
  const auto scenesB = b.collectScenes();
  for (size_t i = 0; i < scenesA.size(); ++i) {
    EXPECT_EQ(scenesA[i]->displayOrder, scenesB[i]->displayOrder);
    expectSameScene(*scenesA[i], *scenesB[i], groupsA, groupsB);
  }
}

}  // namespace FileTest
