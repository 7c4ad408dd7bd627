/*
 * Follows script effects from a prototype, made from script text, to the instances that share its
 * resource. Items are copied one by one, groups are rebuilt over the copies, and saved values are
 * loaded back into a fresh instance. The remaining tests send events and dropped files to an
 * instance and run filter, camera and scene change scripts on the context of the fixture. They
 * show which failures reach the caller as exceptions and which end up in the log.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "effect/EffectItemColor.h"
#include "effect/EffectItemFile.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/EffectItemText.h"
#include "effect/MessageHost.h"
#include "foundation/File.h"
#include "foundation/IniFile.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/PreInputBuffer.h"
#include "render/RenderObject.h"
#include "tests/script/ScriptEffectTestSupport.h"

namespace {

using namespace ScriptEffectTest;

// Shows hints into a list.
class HintRecorder : public RegistryTest::RecordingMessages {
 public:
  void showToolTip(const std::wstring& text) override { hints.push_back(text); }
  std::vector<std::wstring> hints;
};

using ScriptEffectTest = ScriptRunFixture;

TEST_F(ScriptEffectTest, InstancesStartFromTheDeclaredItemsOfTheirScript) {
  auto prototype = makeScript(
      "--track@f:F,0,1,0.5,0.25\n--track@t:T,0,3,1.2,0.3\n--track@x:X,-10,10,1\n--track@y:Y,-10,10,2\n"
      "--trackgroup@x,y:Pos\n--color@c:\n--file@path:Movie\n--text@txt:Txt,hello\n--check@on:On,true\n"
      "--group:Look\n--data@buf:8\n--select@m:M=2,A=1,B=2\n");
  auto& f = prototype->items[0]->to<Effect::EffectItemNumber>();
  // The copy starts from the default, 0.5 / 0.25 = 2 steps, so it has the single value 2. A file
  // path is treated differently: the one set below does pass to the instance.
  f.values = {3, 1, 2};  // section values of the prototype are not copied
  prototype->items[6]->to<Effect::EffectItemFile>().path = L"/media/a.png";

  auto instance = instanceOf(*prototype);
  ASSERT_EQ(instance->itemCount(), prototype->itemCount());
  ASSERT_EQ(instance->items.size(), prototype->items.size());
  for (size_t i = 0; i < instance->itemCount(); ++i) {
    SCOPED_TRACE(prototype->itemKey(i));
    EXPECT_EQ(instance->itemKey(i), prototype->itemKey(i));
    // Each item has to be a separate object, or changing one instance would change the prototype
    // and its other instances.
    EXPECT_NE(&instance->item(i), &prototype->item(i));
    EXPECT_EQ(instance->item(i).type, prototype->item(i).type);
    EXPECT_EQ(instance->item(i).label, prototype->item(i).label);
    EXPECT_EQ(instance->items[i], &instance->item(i));
  }
  const auto& copyF = instance->items[0]->to<Effect::EffectItemNumber>();
  EXPECT_EQ(copyF.scale, 4);
  EXPECT_EQ(copyF.values, std::vector<int32_t>{2});
  const auto& copyT = instance->items[1]->to<Effect::EffectItemNumber>();
  EXPECT_EQ(copyT.scale, 3);
  // In steps of 0.3 the default 1.2 is 4 and the maximum 3 is 10. The copy takes over these whole
  // steps instead of working them out again from the scale of 3, which would give other numbers.
  EXPECT_EQ(copyT.defaultValue, 4);
  EXPECT_EQ(copyT.maxValue, 10);
  // The group is rebuilt over the instance's own x and y.
  const auto& group = instance->items[4]->to<Effect::EffectItemNumberGroup>();
  ASSERT_EQ(group.members.size(), 2u);
  EXPECT_EQ(group.members[0], &instance->item(2));
  EXPECT_EQ(group.members[1], &instance->item(3));
  // The link goes both ways: the group lists its members, and each member points back to the group
  // of the same instance.
  EXPECT_EQ(group.members[0]->group, &group);
  EXPECT_TRUE(instance->items[5]->to<Effect::EffectItemColor>().none);
  EXPECT_EQ(instance->items[6]->to<Effect::EffectItemFile>().path, L"/media/a.png");
  EXPECT_EQ(instance->items[7]->to<Effect::EffectItemText>().text, L"hello");
  EXPECT_EQ(instance->resource(), prototype->resource());
  EXPECT_EQ(instance->name, prototype->name);

  // Saved by label and read into a fresh instance, the values come back.
  instance->items[2]->to<Effect::EffectItemNumber>().values = {-35};
  instance->items[7]->to<Effect::EffectItemText>().text = L"changed";
  System::File file;
  file.openMemory();
  instance->writeEffectSection(file);
  System::IniFile ini;
  const std::string block = file.takeMemory();
  ini.loadMemory(("[Effect.0]\n" + block).c_str());
  // A new instance begins with the declared values, so what the checks below find can only come
  // from the loaded text.
  auto reloaded = instanceOf(*prototype);
  reloaded->loadIniSectionParameter(ini.getSection("Effect.0"));
  EXPECT_EQ(reloaded->items[2]->to<Effect::EffectItemNumber>().values, std::vector<int32_t>{-35}) << block;
  EXPECT_EQ(reloaded->items[7]->to<Effect::EffectItemText>().text, L"changed");
}

TEST_F(ScriptEffectTest, AnItemOfAnotherCodeCannotBeCopied) {
  auto prototype = makeScript("--track0:X,0,1,0\n");
  Effect::EffectItemList list;
  Effect::ScriptEffect::ItemTable odd;
  odd.emplace("odd", std::make_unique<Effect::EffectItemInteger>(list, L"Odd", 1, 0, 2));
  // params holds plain pointers to table entries, so the integer item still belongs to odd. No
  // directive in these tests makes an item of this class.
  prototype->resource()->params.push_back(&*odd.begin());
  // create gives an instance without items and shareResource copies them, so the exception is
  // expected from the second step.
  auto instance = std::dynamic_pointer_cast<Effect::ScriptFilter>(prototype->create());
  try {
    instance->shareResource(*prototype);
    FAIL() << "copied an item of an unknown code";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("not implement."), std::string::npos) << e.what();
  }
  // odd is destroyed before prototype, so its entry has to leave the shared list first or the list
  // would keep a dangling pointer.
  prototype->resource()->params.pop_back();
}

TEST_F(ScriptEffectTest, ADroppedFileFillsTheFileItemAndHoveringShowsPaths) {
  HintRecorder hints;
  auto prototype = makeScript<Effect::ScriptInput>("--track0:X,0,1,0\n--file@movie:\n--folder@dir:Dir\n");
  auto instance = instanceOf(*prototype);
  EXPECT_TRUE(instance->acceptDropFile(L"/anything"));
  // The event names no item: the effect itself has to find the file item that takes the path.
  Effect::EffectItemEvent given;
  given.kind = Effect::ItemEventKind::FileGiven;
  given.filePath = L"/media/clip.avi";
  EXPECT_TRUE(instance->onItemEvent(given));
  EXPECT_EQ(instance->items[1]->to<Effect::EffectItemFile>().path, L"/media/clip.avi");
  instance->items[2]->to<Effect::EffectItemFolder>().path = L"/media/frames";

  struct Collector : Effect::FileCollector {
    void addFile(const std::wstring& path) override { paths.push_back(path); }
    std::vector<std::wstring> paths;
  } collector;
  instance->collectFiles(collector);
  EXPECT_EQ(collector.paths, (std::vector<std::wstring>{L"/media/clip.avi", L"/media/frames"}));

  Effect::EffectItemEvent hover;
  hover.kind = Effect::ItemEventKind::FileHover;
  // The track comes last: it has no path to show, so the event is refused and the hint list below
  // stays at two.
  for (size_t i : {1u, 2u, 0u}) {
    hover.item = instance->items[i];
    EXPECT_EQ(instance->onItemEvent(hover), i != 0);
  }
  EXPECT_EQ(hints.hints, (std::vector<std::wstring>{L"/media/clip.avi", L"/media/frames"}));

  auto plain = instanceOf(*makeScript<Effect::ScriptInput>("--track0:X,0,1,0\n", L"Plain"));
  // With no file item the script has nowhere to put a path, so it turns down both the drop and the
  // event.
  EXPECT_FALSE(plain->acceptDropFile(L"/media/clip.avi"));
  EXPECT_FALSE(plain->onItemEvent(given));
}

TEST_F(ScriptEffectTest, RunsHandBackTheirResultAndACameraScriptErrorOnlyLogs) {
  auto filter = instanceOf(*makeScript("--track@k:K,0,10,4\nassert(k == 4) obj.ox = k * 2\n"));
  // The track k reaches the script as a variable with its default of 4, so obj.ox becomes 8 and
  // appears as the x of the context's view. The script loads and draws nothing, which leaves the
  // image null and drawn false.
  const Effect::ScriptEffect::RunResult result =
      filter->runEffectScript(context, nullptr, filter->resource()->info.text);
  EXPECT_EQ(result.image, nullptr);
  EXPECT_FALSE(result.drawn);
  EXPECT_EQ(context.view.x, 8.0f);
  // A filter passes the script error on to its caller. The camera effect below catches the error
  // itself and writes it to the log, so preInputVideo returns normally.
  EXPECT_THROW(filter->runEffectScript(context, nullptr, "error('stop')"), std::exception);

  auto camera = instanceOf(*makeScript<Effect::CameraScript>("error('camera fails')\n", L"Cam"));
  for (int frame = 0; frame < 2; ++frame) camera->preInputVideo(context);
  // The same failure on the next frame goes on quietly: the log holds it already.
  const auto lines = log.texts("WARN", "Effect::CameraScript::preInputVideo");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("script exception: ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("camera fails"), std::string::npos) << lines[0];
}

TEST_F(ScriptEffectTest, ASceneChangeScriptWithoutItsBeforePictureDoesNotRun) {
  // The script does nothing but raise an error, so running it would be noticed at once.
  auto change = instanceOf(*makeScript<Effect::SceneChangeScript>("error('must not run')\n", L"Change"));
  EXPECT_TRUE(change->flushCameraFirst);
  EXPECT_TRUE(change->switchByLabel);
  // The first call has no buffer at all and the second an empty one; each stops with its own
  // warning before the script is reached.
  change->controlVideo(context);
  context.preInput = std::make_shared<Render::PreInputBuffer>();
  change->controlVideo(context);
  EXPECT_EQ(log.texts("WARN", "Effect::SceneChangeScript::controlVideo"),
            (std::vector<std::string>{"no before frame buffer", "invalid before frame buffer"}));
  // Its view is the context's, unchanged.
  context.view.x = 12;
  EXPECT_EQ(change->getOutputView(context).x, 12.0f);
}

}  // namespace
