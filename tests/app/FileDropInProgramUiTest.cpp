// Files dropped by XDND on the edit preview and on the timeline of the running program: a file of
// the extension that a general plug-in registered for drops goes to its handler, and a movie with
// sound becomes a picture object and a sound object while the timeline's option for it is on.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "effect/EffectBase.h"
#include "effect/EffectItemFile.h"
#include "platform/system/Checksum.h"
#include "plugin/InputService.h"
#include "project/LayerEntry.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "tests/app/DragFiles.h"
#include "tests/app/ProgramWindowsScript.h"
#include "tests/plugin/plugins/common_state.h"
#include "tests/support/TestSupport.h"
#include "ui/preview/PreviewControl.h"
#include "ui/preview/PreviewEditComponent.h"
#include "ui/timeline/EditComponent.h"

namespace {

using AppTest::ProgramScript;
namespace fs = std::filesystem;

// The program's data folder: this test process has no install folder of its own.
fs::path dataFolder() { return fs::path(std::getenv("XDG_DATA_HOME")) / "kinelo2"; }

// The general test plug-in in the program's plug-in folder, trusted; its path.
fs::path installDropPlugin() {
  const fs::path plugin = dataFolder() / "Plugin" / "common_plugin.knx2";
  fs::create_directories(plugin.parent_path());
  fs::copy_file(fs::path(KINELO_TEST_PLUGIN_DIR) / "common_plugin.knx2", plugin, fs::copy_options::overwrite_existing);
  std::string hash;
  EXPECT_EQ(Platform::Checksum::sha256File(plugin.string(), hash), 0);
  std::ofstream(dataFolder() / "module.ini") << "[common_plugin.knx2]\r\ntrust=1\r\nhash=" << hash << "\r\n";
  return plugin;
}

// What the plug-in loaded by the program records.
COMMON_TEST_STATE* pluginState(const fs::path& plugin) {
  void* module = ::dlopen(plugin.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!module) return nullptr;
  auto get = reinterpret_cast<GetCommonTestStateFunction>(::dlsym(module, "GetCommonTestState"));
  COMMON_TEST_STATE* state = get ? get() : nullptr;
  ::dlclose(module);  // the program keeps its own reference
  return state;
}

// The plug-in's drop handler places a figure of 10 frames where the file was dropped.
void placeFigureAtDrop(EDIT_SECTION* edit, void*) {
  int32_t layer = -1, frame = -1;
  if (edit->get_mouse_layer_frame(&layer, &frame)) edit->create_object(u"図形", layer, frame, 10);
}

// A one-second 64 x 48 movie at 10 frames a second, with a second of sound when asked, made by ffmpeg.
fs::path movie(const fs::path& folder, bool sound) {
  const fs::path path = folder / (sound ? "sound.avi" : "silent.avi");
  std::string command = "ffmpeg -v error -y -f lavfi -i testsrc2=s=64x48:r=10:d=1 ";
  if (sound) command += "-f lavfi -i sine=f=440:r=44100:d=1 -c:a pcm_s16le ";
  command += "-c:v rawvideo -pix_fmt yuyv422 '" + path.string() + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0 ? path : fs::path();
}

// The middle of the edit preview's picture on the screen.
Platform::Point previewMiddle() {
  return ProgramScript::centreOf(Component::PreviewEditComponent::instance()->picture().video);
}

const Component::EditLayerObjectControl& objectArea() { return Component::EditComponent::get().layerObjects; }

// The screen point over the timeline's row of the layer, x pixels into the object area.
Platform::Point timelineRow(const Edit::Scene& scene, int32_t layer, int32_t x) {
  const int32_t row = objectArea().rowHeight();
  return ProgramScript::screenPoint(objectArea(), x, (layer - scene.displayLayer) * row + row / 2);
}

// The objects of the first layers, for a failure's message.
std::string placements(const Edit::Scene& scene) {
  std::string text;
  for (int32_t layer = 0; layer < 8; ++layer) {
    for (const auto& object : scene.layerEntry(layer).objects) {
      text += "layer " + std::to_string(layer) + ": " + std::to_string(object->start) + "-" +
              std::to_string(object->end) + "\n";
    }
  }
  return text;
}

std::vector<std::wstring> chainOf(const Edit::Object& object) {
  std::vector<std::wstring> names;
  for (const auto& effect : object.effects) names.push_back(effect->name);
  return names;
}

std::wstring fileOf(const Edit::Object& object) {
  for (Effect::EffectItem* item : object.effects.at(0)->items) {
    if (item->type == 9) return item->to<Effect::EffectItemFile>().getFilePath();
  }
  return {};
}

// A ".xyz" file dropped on the preview goes to the plug-in's handler with the preview's layer (the
// first one free at the cursor frame) and the cursor frame; dropped on the timeline, with the row's
// layer and the frame under the pointer. What the handler does in its edit section stays.
TEST(FileDropInProgramUiTest, AFileOfAPlugInsDropExtensionGoesToItsHandlerOnThePreviewAndTheTimeline) {
  const fs::path plugin = installDropPlugin();
  const fs::path file = TestSupport::makeScratchFolder("plug-in-drop") / "data.xyz";
  std::ofstream(file) << "xyz";
  const int code = AppTest::runProgram([&](ProgramScript& s) {
    COMMON_TEST_STATE* state = pluginState(plugin);
    ASSERT_NE(state, nullptr) << "the program did not load the plug-in";
    ASSERT_NE(Plugin::InputService::fileDropHandler(L"xyz"), nullptr);
    state->onEdit = placeFigureAtDrop;
    Edit::Scene& scene = *s.edit->currentScene;
    s.edit->LayerObjectMoveSnap = 0;  // the frame under the pointer as it is
    {
      Edit::UpdateSection scope = s.edit->beginEdit();
      scope.relayout = true;
      for (int32_t layer : {0, 1}) scene.createObject(L"図形", layer, 0, 99);
    }
    s.edit->setCursorFrame(40);
    ASSERT_TRUE(AppTest::placeHolds(s, [] { return previewMiddle(); }));

    struct Case {
      const char* target;
      std::function<Platform::Point()> point;
      int32_t layer;
      std::function<int32_t()> frame;
    };
    const int32_t x = 300;
    const std::vector<Case> cases = {
        {"preview", [] { return previewMiddle(); }, 2, [] { return 40; }},
        {"timeline", [&] { return timelineRow(scene, 4, x); }, 4,
         [&] { return static_cast<int32_t>(int64_t{x} * 10000 / scene.zoom.value + scene.displayFrame); }},
    };
    int32_t calls = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.target);
      const std::wstring tip =
          AppTest::dragFilesTo([&](const std::function<bool()>& until) { return s.runUntil(until); }, {file.wstring()},
                               c.point(), [&] { return state->dropCalls == calls + 1; });
      EXPECT_EQ(tip, L"xyz drop");
      ASSERT_EQ(state->dropCalls, ++calls);
      EXPECT_EQ(std::u16string(state->dropPath), file.u16string());
      EXPECT_EQ(state->dropLayer, c.layer);
      EXPECT_EQ(state->dropFrame, c.frame());
      const std::vector<std::shared_ptr<Edit::Object>>& placed = scene.layerEntry(c.layer).objects;
      ASSERT_EQ(placed.size(), 1u);
      EXPECT_EQ(chainOf(*placed[0]).front(), L"図形");
      EXPECT_EQ(placed[0]->start, c.frame());
      EXPECT_EQ(placed[0]->end, c.frame() + 9);
    }
    state->onEdit = nullptr;
  });
  EXPECT_EQ(code, 0);
}

// With "動画ファイルのドラッグ＆ドロップ時に音声を分離" chosen in the timeline's menu, a movie with
// sound dropped on the preview or on the timeline is a movie drawn by the standard output and,
// on the next layer over the same frames, the same file played as sound; a silent movie, or any
// movie while the option is off, stays one object that shows and plays the file.
TEST(FileDropInProgramUiTest, TheSeparateSoundOptionSplitsADroppedMovieWithSound) {
  const fs::path folder = TestSupport::makeScratchFolder("separate-drop");
  const fs::path sound = movie(folder, true), silent = movie(folder, false);
  ASSERT_FALSE(sound.empty() || silent.empty()) << "ffmpeg made no movie";
  const int code = AppTest::runProgram([&](ProgramScript& s) {
    Edit::Scene& scene = *s.edit->currentScene;
    s.edit->LayerObjectMoveSnap = 0;
    Component::EditComponent& timeline = Component::EditComponent::get();
    ASSERT_EQ(timeline.SeparateVideoAudio, 0);
    {
      // Far below the drops: the scene is long enough for the cursor to go where each case drops.
      Edit::UpdateSection scope = s.edit->beginEdit();
      scope.relayout = true;
      scene.createObject(L"図形", 9, 0, 999);
    }
    ASSERT_TRUE(AppTest::placeHolds(s, [] { return previewMiddle(); }));
    const std::vector<std::wstring> whole = {L"動画ファイル", L"映像再生"};
    const std::vector<std::wstring> picture = {L"動画ファイル", L"標準描画"};
    const std::vector<std::wstring> played = {L"動画ファイル", L"音声再生"};

    struct Case {
      const char* what;
      bool separate;  // the option when dropped
      bool onTimeline;
      const fs::path* file;
      int32_t layer;                                  // where the movie lands
      std::vector<std::vector<std::wstring>> chains;  // of the layer and the ones below
    };
    const std::vector<Case> cases = {
        {"off, preview", false, false, &sound, 0, {whole}},
        {"on, preview", true, false, &sound, 0, {picture, played}},
        {"on, timeline", true, true, &sound, 3, {picture, played}},
        {"on, silent", true, false, &silent, 0, {whole}},
    };
    int32_t frame = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      if (timeline.SeparateVideoAudio != (c.separate ? 1 : 0)) {
        // An empty place of the object area below the objects opens the menu with the options.
        ASSERT_TRUE(s.chooseFromPopup(timelineRow(scene, 6, 40), 3, L"動画ファイルのドラッグ＆ドロップ時に音声を分離"));
        ASSERT_EQ(timeline.SeparateVideoAudio, c.separate ? 1 : 0);
      }
      // Each case at frames of its own with the cursor there (the preview's frame).
      frame += 100;
      s.edit->setCursorFrame(frame);
      s.runUntil([] { return true; });
      const int32_t x = static_cast<int32_t>(int64_t{frame - scene.displayFrame} * scene.zoom.value / 10000);
      const Platform::Point into = c.onTimeline ? timelineRow(scene, c.layer, x) : previewMiddle();
      const auto placedAt = [&](int32_t layer) {
        return scene.layerEntry(layer).findNearestObject(frame - 5, frame + 5);
      };
      const size_t last = c.layer + c.chains.size() - 1;
      const std::wstring tip = AppTest::dragFilesTo(
          [&](const std::function<bool()>& until) { return s.runUntil(until); }, {c.file->wstring()}, into,
          [&] { return placedAt(static_cast<int32_t>(last)) != nullptr; });
      EXPECT_EQ(tip, L"レイヤーに追加");
      const std::shared_ptr<Edit::Object> first = placedAt(c.layer);
      ASSERT_TRUE(first) << placements(scene);
      for (size_t i = 0; i < c.chains.size(); ++i) {
        const std::shared_ptr<Edit::Object> object = placedAt(c.layer + static_cast<int32_t>(i));
        ASSERT_TRUE(object) << i;
        EXPECT_EQ(chainOf(*object), c.chains[i]) << i;
        EXPECT_EQ(fileOf(*object), c.file->wstring()) << i;
        EXPECT_EQ(object->start, first->start) << i;
        EXPECT_EQ(object->end, first->end) << i;
      }
      EXPECT_FALSE(placedAt(c.layer + static_cast<int32_t>(c.chains.size()))) << "nothing more";
    }
  });
  EXPECT_EQ(code, 0);
}

}  // namespace
