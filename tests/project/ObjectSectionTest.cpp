// Layer and object sections: the keys, the frame lists, group numbers, effects, the legacy form.
#include <gtest/gtest.h>

#include "foundation/File.h"
#include "foundation/IniFile.h"
#include "project/Group.h"
#include "project/GroupNumbering.h"
#include "project/Layer.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "tests/project/FileTestSupport.h"

namespace {

using Edit::GroupNumbering;
using Edit::LayerObjectManager;
using Edit::Object;
using Edit::Scene;

// Each test feeds section text or an object built in code through one reader or writer and checks
// the resulting fields, text or error message. Text goes in through load(), which has to run
// before loadObject() because that reads from the parsed document. Layers and effects are written
// to a file in the fixture's folder and read back as raw text, so key order and line ends are
// compared too.
class ObjectSectionTest : public FileTest::FileFixture {
 protected:
  void load(const std::string& text) {
    ini = std::make_unique<System::IniFile>();
    ini->loadMemory(text.c_str());
  }
  std::shared_ptr<Object> loadObject(const char* section, GroupNumbering& numbering) {
    return LayerObjectManager::loadObjectIniFile(scene, *ini, ini->getSection(section), numbering);
  }
  // Writes the section with layer number 3 and returns the raw text. The file is closed before it
  // is read, so the text is complete.
  std::string layerLines(const Edit::Layer& layer, int32_t sceneId) {
    System::File file;
    file.open(path("layer.txt"), 1);
    Edit::Layer::writeLayerSection(layer, file, sceneId, 3);
    file.close();
    return FileTest::readText(path("layer.txt"));
  }

  Scene scene{0, 0};
  // Null until load() runs. Each load() replaces the whole document, so sections of an earlier
  // text are gone afterwards.
  std::unique_ptr<System::IniFile> ini;
};

TEST_F(ObjectSectionTest, LayerSectionKeys) {
  Edit::Layer layer;
  EXPECT_TRUE(layer.isDefault());
  layer.volume = 50.0f;
  // Fields that hold their default are left out, and so is the scene key for scene 0. Scene 2 in
  // the next check gets its line.
  EXPECT_EQ(layerLines(layer, 0), "layer=3\r\nvolume=50.000000\r\n");
  EXPECT_EQ(layerLines(layer, 2), "layer=3\r\nscene=2\r\nvolume=50.000000\r\n");
  layer = Edit::Layer{};
  layer.name = L"背景";
  layer.lock = layer.hide = true;
  layer.x = -4;
  layer.y = 9;
  layer.balance = 12.5f;
  EXPECT_EQ(layerLines(layer, 0), "layer=3\r\nname=背景\r\nlock=1\r\nhide=1\r\nx=-4\r\ny=9\r\nbalance=12.500000\r\n");

  // The text leaves out y and balance, which must keep their defaults, and uses lock=2 to show
  // that a flag need not be exactly 1 to be set.
  load("[l]\nlayer=3\nname=背景\nlock=2\nhide=0\nx=-4\nvolume=75.5\n");
  Edit::Layer readBack;
  Edit::Layer::readLayerSection(readBack, ini->getSection("l"));
  EXPECT_EQ(readBack.name, L"背景");
  EXPECT_TRUE(readBack.lock);
  EXPECT_FALSE(readBack.hide);
  EXPECT_EQ(readBack.x, -4);
  EXPECT_EQ(readBack.y, 0);
  // 75.5 has an exact binary form, so comparing floats for equality is sound here.
  EXPECT_EQ(readBack.volume, 75.5f);
  EXPECT_EQ(readBack.balance, 0.0f);
}

TEST_F(ObjectSectionTest, FrameLists) {
  // The first and last numbers of a list are the object's range, and those between are section
  // points held as offsets from the start. The numbers must rise strictly: "0,50,99" gives 0..99
  // with a point at 50, while "0,50,50,99" and "0,0,9" are refused because a number repeats.
  struct Case {
    const char* frame;
    const char* error;  // null: loads
    int32_t start, end;
    std::vector<int32_t> offsets;
  };
  const Case cases[] = {
      {"10,10", nullptr, 10, 10, {}},
      {" 7,9", nullptr, 7, 9, {}},
      {"0,50,99", nullptr, 0, 99, {50}},
      {"0,1,2,99", nullptr, 0, 99, {1, 2}},
      {"10", "not enough frame number list.", 0, 0, {}},
      {"20,10", "invalid frame number list.", 0, 0, {}},
      {"0,50,50,99", "invalid frame number list.", 0, 0, {}},
      {"0,99,50", "invalid frame number list.", 0, 0, {}},
      {"0,0,9", "invalid frame number list.", 0, 0, {}},
      {"x,5", "invalid stoi argument", 0, 0, {}},
      {"0,99999999999", "stoi argument out of range", 0, 0, {}},
  };
  for (const Case& c : cases) {
    // One valid effect goes with each frame list, since an object without effects fails for that
    // reason and would hide the result of the list.
    load(std::string("[0]\nlayer=1\nframe=") + c.frame + "\n[0.0]\neffect.name=図形\n");
    GroupNumbering numbering;
    std::shared_ptr<Object> object;
    const std::string error = ProjectTest::errorOf([&] { object = loadObject("0", numbering); });
    if (!c.error) {
      ASSERT_TRUE(object) << c.frame << ": " << error;
      EXPECT_EQ(object->start, c.start) << c.frame;
      EXPECT_EQ(object->end, c.end) << c.frame;
      EXPECT_EQ(object->sectionOffsets, c.offsets) << c.frame;
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << c.frame << ": " << error;
    }
    scene.relayoutObjects();
    // The scene is emptied so that the next case does not meet the object of this one on layer 1.
    scene.clear();
  }
}

TEST_F(ObjectSectionTest, MovingItemsHoldOneValuePerPoint) {
  // The file's values for two points; the object has three.
  load("[0]\nlayer=0\nframe=0,30,60,99\n[0.0]\neffect.name=図形\nX=1.0,2.0,直線移動,0\n");
  GroupNumbering numbering;
  const auto object = loadObject("0", numbering);
  const auto& x = dynamic_cast<ProjectTest::TestEffect&>(*object->effects[0]).x;
  // Frames 0,30,60,99 have two points between the ends, so the item needs 4 values: start, two
  // points, end. The text supplies only 1.0 and 2.0, which keep the first two places while the
  // reader adds the rest.
  EXPECT_EQ(x.values.size(), 4u);
  EXPECT_EQ(x.valueAt(0), 1.0);
  EXPECT_EQ(x.valueAt(1), 2.0);
}

TEST_F(ObjectSectionTest, AFailedObjectLeavesNothingInTheScene) {
  load(
      "[0]\nlayer=0\nframe=0,9\ngroup=2\n[0.0]\neffect.name=図形\n[0.1]\neffect.name=存在しない\n"
      "[1]\nlayer=0\nframe=10,19\n");
  // Section 0 fails at its second effect, after the first was read and group 2 was looked up.
  // Section 1 fails because it has no [1.0]. Both are loaded again below with the same numbering,
  // so a failed attempt must not change the outcome of the next one.
  GroupNumbering numbering;
  for (const char* section : {"0", "1"}) {
    const std::string error = ProjectTest::errorOf([&] { loadObject(section, numbering); });
    EXPECT_FALSE(error.empty()) << section;
  }
  EXPECT_NE(ProjectTest::errorOf([&] { loadObject("0", numbering); }).find("not found effect."), std::string::npos);
  EXPECT_NE(ProjectTest::errorOf([&] { loadObject("1", numbering); }).find("no effect defined."), std::string::npos);
  EXPECT_TRUE(scene.layerEntry(0).objects.empty());
  // The group made for its number stays in the numbering, without members.
  EXPECT_TRUE(numbering.groupOf(2)->members.empty());
}

TEST_F(ObjectSectionTest, FlagsNamesAndOverlapsAsRead) {
  // Any trace of the raw text would show: clipping=5 has to become true, and %0A in the encoded
  // name a line feed. The two ranges, 0..9 and 5..20, share frames 5 to 9.
  load(
      "[0]\nlayer=0\nframe=0,9\ngroup.control=0\ncamera=0\nclipping=5\nname=%enc:a%0Ab\n[0.0]\neffect.name=図形\n"
      "[1]\nlayer=0\nframe=5,20\n[1.0]\neffect.name=図形\n");
  GroupNumbering numbering;
  const auto first = loadObject("0", numbering);
  EXPECT_FALSE(first->groupControl);
  EXPECT_FALSE(first->camera);
  EXPECT_TRUE(first->clipping);
  EXPECT_EQ(first->name, L"a\nb");
  // This reader makes no overlap test; the file readers do.
  loadObject("1", numbering);
  EXPECT_EQ(scene.layerEntry(0).objects.size(), 2u);
}

TEST_F(ObjectSectionTest, GroupNumbersMakeOneGroupPerNumberAndRecord) {
  load(
      "[0]\nlayer=0\nframe=0,9\ngroup=3\n[0.0]\neffect.name=図形\n"
      "[1]\nlayer=1\nframe=0,9\ngroup=3\n[1.0]\neffect.name=図形\n"
      "[2]\nlayer=2\nframe=0,9\ngroup=1\n[2.0]\neffect.name=図形\n");
  GroupNumbering numbering;
  const auto a = loadObject("0", numbering);
  const auto b = loadObject("1", numbering);
  const auto c = loadObject("2", numbering);
  EXPECT_EQ(a->group, b->group);
  EXPECT_NE(a->group, c->group);
  // The link from number to group lives in the numbering, not in the scene. Reading the same
  // section with a fresh numbering therefore makes a separate group, although both objects are in
  // one scene and carry the number 3.
  GroupNumbering another;
  const auto d = loadObject("0", another);
  EXPECT_NE(d->group, a->group);

  scene.relayoutObjects();
  auto members = Object::collectGroupObjects(*a, scene);
  // Both lists are sorted by pointer, so the check depends on who the members are and not on the
  // order they are collected in.
  std::sort(members.begin(), members.end());
  auto expected = std::vector<std::shared_ptr<Object>>{a, b};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(members, expected);
  scene.detachObject(*b);
  EXPECT_EQ(Object::collectGroupObjects(*a, scene), (std::vector<std::shared_ptr<Object>>{a}));
  // An object without a group collects nothing, not even itself.
  EXPECT_TRUE(Object::collectGroupObjects(Object(), scene).empty());
}

TEST_F(ObjectSectionTest, GroupsAreNumberedInTheOrderTheirFirstMemberIsWritten) {
  GroupNumbering numbering;
  Edit::Group g1, g2;
  // A number is given out on the first request, counting from 1. g2 asks first and gets 1, and
  // asking again returns the same number instead of using up another.
  EXPECT_EQ(numbering.numberOf(g2), 1u);
  EXPECT_EQ(numbering.numberOf(g1), 2u);
  EXPECT_EQ(numbering.numberOf(g2), 1u);
}

TEST_F(ObjectSectionTest, EffectSectionsNumberTheChainFromZero) {
  auto object = scene.createObject(L"図形", 0, 0, 9);
  object->replaceEffect(L"ぼかし", nullptr);
  object->replaceEffect(L"汎用", nullptr);
  // Index 2 is the blur. Only its section may carry effect.disable, as the key is left out for
  // enabled effects.
  object->effects[2]->disabled = true;
  System::File file;
  file.open(path("effects.txt"), 1);
  Object::writeEffectSection(*object, file, "12");
  file.close();
  EXPECT_EQ(FileTest::readText(path("effects.txt")),
            "[12.0]\r\neffect.name=図形\r\nX=0.0\r\n[12.1]\r\neffect.name=標準描画\r\nX=0.0\r\n"
            "[12.2]\r\neffect.name=ぼかし\r\neffect.disable=1\r\nX=0.0\r\n[12.3]\r\neffect.name=汎用\r\nX=0.0\r\n");
}

TEST_F(ObjectSectionTest, LegacyObjects) {
  // The legacy form counts layers and frames from 1, so layer=1, start=1, end=30 becomes layer 0,
  // frames 0..29. That makes layer=0 in section 4 invalid. Section 5 ends before it starts.
  // Sections 1 and 2 hold the same lone filter and differ in overlay=1, which is what lets the
  // second one load.
  load(
      "[0]\nlayer=1\nstart=1\nend=30\ncamera=0\n[0.0]\n_name=図形\n"
      "[1]\nlayer=2\nstart=1\nend=30\n[1.0]\n_name=ぼかし\n"
      "[2]\nlayer=3\nstart=1\nend=30\noverlay=1\n[2.0]\n_name=ぼかし\n"
      "[3]\nlayer=4\nstart=1\nend=30\n[3.0]\n_name=カメラ効果\nname=カメラ効果\n"
      "[4]\nlayer=0\nstart=1\nend=30\n[4.0]\n_name=図形\n"
      "[5]\nlayer=5\nstart=5\nend=4\n[5.0]\n_name=図形\n");
  GroupNumbering numbering;
  // This local load hides the fixture's load() from here on, so the text has to be loaded before
  // it.
  auto load = [&](const char* section) {
    return LayerObjectManager::loadObjectCuoFile(scene, *ini, ini->getSection(section), numbering);
  };
  const auto first = load("0");
  EXPECT_EQ(first->layer, 0);
  EXPECT_EQ(first->start, 0);
  EXPECT_EQ(first->end, 29);
  EXPECT_FALSE(first->camera);
  EXPECT_EQ(ProjectTest::chainNames(*first), (std::vector<std::wstring>{L"図形", L"標準描画"}));
  EXPECT_NE(ProjectTest::errorOf([&] { load("1"); }).find("filter object not support"), std::string::npos);
  EXPECT_EQ(ProjectTest::chainNames(*load("2")), (std::vector<std::wstring>{L"ぼかし"}));
  EXPECT_EQ(ProjectTest::chainNames(*load("3")), (std::vector<std::wstring>{L"カメラ効果"}));  // camera filters may
  EXPECT_NE(ProjectTest::errorOf([&] { load("4"); }).find("invalid layer number."), std::string::npos);
  EXPECT_NE(ProjectTest::errorOf([&] { load("5"); }).find("invalid frame number list."), std::string::npos);
  scene.relayoutObjects();
  // Layer 1 is where the refused filter object of section 1 would have gone.
  EXPECT_TRUE(scene.layerEntry(1).objects.empty());
}

}  // namespace
