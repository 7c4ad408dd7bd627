// The text command chosen by a key of the real main window: the key that chose it types nothing
// into the text control that gets the focus.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "foundation/SettingService.h"
#include "graphics/Direct2DService.h"
#include "platform/window/MainLoop.h"
#include "platform/window/SyntheticInput.h"
#include "platform/window/Window.h"
#include "tests/project/CommandTestSupport.h"
#include "tests/ui/window/LoopTestSupport.h"
#include "tests/ui/window/MouseTestSupport.h"
#include "ui/menu/MainMenus.h"
#include "ui/window/WindowMouseService.h"
#include "ui/window/WindowService.h"

namespace {

class EditObjectTextUiTest : public ProjectTest::CommandFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Platform::MainLoop::initializeToolkit(nullptr, nullptr));
    settings.emplace();
    direct2D.emplace();
    mouse.emplace();
    service.emplace();
    window = (*service)->mainWindow();
    Platform::showWindow(window, Platform::ShowCommand::Show);
    Platform::setForegroundWindow(window);
    text.emplace("text", log, Window::MouseRect{0, 0, 10, 10}, 0, window);

    registry.add({L"テキスト", 1, 1, 1});
    Menu::EditMenu::ObjectTextEditor& editor = Menu::EditMenu::textEditor();
    editor.findTextItem = [](Edit::Object& object) {
      return !object.effects.empty() && std::wstring(object.effects[0]->name) == L"テキスト";
    };
    editor.isHidden = [] { return false; };
    // Without the input method: the X server here has none, and a key the toolkit hands to one
    // may come back later or not at all.
    editor.focusEditControl = [this] {
      log.push_back("focused");
      (*mouse)->setFocusTarget(&*text, false);
    };
    // "T" is the command's key while no control has the focus.
    (*mouse)->hooks.dispatchKey = [this](uint32_t virtualKey) {
      log.push_back("command key " + std::to_string(virtualKey));
      if (virtualKey != 'T') return false;
      Menu::EditMenu::editObjectText();
      return true;
    };
  }
  void TearDown() override {
    Menu::EditMenu::textEditor() = {};
    text.reset();
    service.reset();
    mouse.reset();
    direct2D.reset();
    settings.reset();
  }

  void tap(uint32_t keysym) {
    Platform::SyntheticInput::sendKey(window, keysym, true, 0);
    Platform::SyntheticInput::sendKey(window, keysym, false, 0);
  }
  bool runUntil(const std::function<bool()>& done) { return LoopTest::runUntil(**service, done); }

  std::optional<System::Singleton<Setting::SettingService>> settings;
  std::optional<System::Singleton<Media::Direct2DService>> direct2D;
  std::optional<System::Singleton<Window::WindowMouseService>> mouse;
  std::optional<System::Singleton<Window::WindowService>> service;
  Platform::WindowHandle window = nullptr;
  MouseTest::Log log;
  std::optional<MouseTest::Probe> text;
};

TEST_F(EditObjectTextUiTest, TheKeyThatChoseTheCommandLeavesNoCharacterInTheText) {
  const auto object = place(0, 0, 9, L"テキスト");
  // Without a window manager the X server may still move the keyboard focus away once after the
  // window came up, which takes the control's focus too: then the keys are pressed again.
  bool typed = false;
  for (int attempt = 0; attempt < 5 && !typed; ++attempt) {
    log.clear();
    select({object});
    ASSERT_TRUE(runUntil([&] { return Platform::getForegroundWindow() == window && Platform::getFocus() == window; }));
    tap('t');
    ASSERT_EQ((*mouse)->focusTarget, &*text) << testing::PrintToString(log);
    EXPECT_EQ(scene().focusObject(), object);
    // The next key is the first the text control sees, as its character.
    tap('x');
    runUntil([&] { return !log.empty() && (log.back() == "text char 120" || log.back() == "text focus lost"); });
    typed = !log.empty() && log.back() == "text char 120";
    for (const std::string& line : log) EXPECT_NE(line, "text char 116") << "the command's key was typed";
  }
  EXPECT_TRUE(typed) << testing::PrintToString(log);
}

}  // namespace
