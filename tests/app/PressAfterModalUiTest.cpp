// The first press after a modal window of the running program closes: a file chooser opened by a
// press on a settings row, the desktop's save chooser from the menu bar, the program's own dialog
// from a popup menu and a popup menu closed with Escape, each followed by one click on a layer
// header row, which must make that layer the cursor layer and toggle its visibility.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/Timer.h"
#include "platform/window/FileChooser.h"
#include "project/LayerEntry.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "tests/app/ProgramWindowsScript.h"
#include "ui/dialog/DialogTemplate.h"
#include "ui/settings/EffectItemFileControl.h"
#include "ui/settings/EffectSetting.h"
#include "ui/settings/SettingComponent.h"
#include "ui/timeline/EditComponent.h"

namespace {

namespace Input = Platform::SyntheticInput;
using AppTest::ProgramScript;

constexpr uint32_t kEscape = 0xff1b;

void tapEscape() {
  Input::key(kEscape, true);
  Input::key(kEscape, false);
}

// The file row of the focused object's first block.
Component::EffectItemFileControl* fileRow() {
  Component::SettingComponent* panel = Component::SettingComponent::instance();
  if (!panel || panel->effectSettings.empty()) return nullptr;
  for (const auto& row : panel->effectSettings.front()->itemControls) {
    if (auto* file = dynamic_cast<Component::EffectItemFileControl*>(row.get())) return file;
  }
  return nullptr;
}

struct ModalCase {
  const char* name;
  // The user's action that opens the modal window; false when it could not be taken.
  std::function<bool(ProgramScript&)> open;
  // Whether the modal window is open now.
  std::function<bool()> shown;
};

TEST(PressAfterModalUiTest, TheFirstClickAfterEachKindOfModalWindowReachesTheControlUnderThePointer) {
  const std::vector<ModalCase> cases = {
      {"the image-file chooser of a settings row",
       [](ProgramScript&) {
         Component::EffectItemFileControl* row = fileRow();
         if (!row) return false;
         ProgramScript::click(ProgramScript::centreOf(row->label));
         return true;
       },
       [] { return !Platform::FileChooser::openChoosers().empty(); }},
      {"the save-as chooser of the File menu",
       [](ProgramScript& s) { return s.chooseFromMenuBar(0, L"プロジェクトを別名で保存"); },
       [] { return !Platform::FileChooser::openChoosers().empty(); }},
      {"the new-scene dialog of the scene button's menu",
       [](ProgramScript& s) {
         Component::EditComponent& timeline = Component::EditComponent::get();
         return s.chooseFromPopup(ProgramScript::centreOf(timeline.sceneButton), 3, L"シーンを新規作成");
       },
       [] { return Dialog::DialogTemplate::current() != nullptr; }},
      {"the object area's popup menu",
       [](ProgramScript&) {
         Component::EditComponent& timeline = Component::EditComponent::get();
         ProgramScript::click(ProgramScript::screenPoint(timeline.layerObjects, 300, 10), 3);
         return true;
       },
       [] { return Window::popupMenuOpen; }},
  };
  const int code = AppTest::runProgram([&](ProgramScript& s) {
    Edit::Scene& scene = *s.edit->currentScene;
    std::shared_ptr<Edit::Object> image;
    {
      Edit::UpdateSection scope = s.edit->beginEdit();
      scope.relayout = true;
      image = scene.createObject(L"画像ファイル", 0, 0, 99);
      ASSERT_TRUE(image);
    }
    s.edit->setFocusObject(image);
    ASSERT_TRUE(s.runUntil([] { return fileRow() != nullptr; })) << "no file row in the settings panel";
    Component::EditComponent& timeline = Component::EditComponent::get();
    const Component::EditLayerHeaderControl& header = timeline.layerHeader;
    int32_t layer = 1;
    for (const ModalCase& c : cases) {
      SCOPED_TRACE(c.name);
      // Closed with Escape once it shows, by a timer: the modal window runs a loop of its own.
      bool seen = false;
      System::Timer closer;
      closer.set(50, [&] {
        if (c.shown()) {
          seen = true;
          tapEscape();
        }
      });
      // The main window comes back to the front after the last case's window: let it settle.
      int passes = 0;
      s.runUntil([&] { return ++passes > 60; });
      ASSERT_TRUE(c.open(s)) << "not opened";
      const bool closed = s.runUntil([&] { return seen && !c.shown(); });
      closer.clear();
      ASSERT_TRUE(closed) << (seen ? "not closed" : "never shown");
      const bool hiddenBefore = scene.layerEntry(layer).layer->hide;
      ProgramScript::click(
          ProgramScript::screenPoint(header, 20, layer * header.layerHeight() + header.layerHeight() / 2));
      EXPECT_TRUE(s.runUntil([&] {
        return scene.cursorLayer == layer && scene.layerEntry(layer).layer->hide != hiddenBefore;
      })) << "the click went nowhere: cursor layer "
          << scene.cursorLayer;
      ++layer;
    }
  });
  EXPECT_EQ(code, 0);
}

}  // namespace
