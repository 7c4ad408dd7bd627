// The pickers inside the modal scope on a real X server: the main window takes no input while the
// desktop's chooser is open and comes back to the front afterwards. The chooser is answered
// through its test side (acceptPath), which stands for typing a path and Enter; the program's own
// tests drive the real chooser by keys.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/EventService.h"
#include "foundation/SettingService.h"
#include "foundation/Text.h"
#include "foundation/Timer.h"
#include "graphics/Direct2DService.h"
#include "platform/window/FileChooser.h"
#include "platform/window/MainLoop.h"
#include "platform/window/MessageBox.h"
#include "platform/window/Window.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/window/LoopTestSupport.h"
#include "ui/dialog/FileDialog.h"
#include "ui/window/ModalScope.h"
#include "ui/window/ShortcutManager.h"
#include "ui/window/WindowClient.h"
#include "ui/window/WindowFloating.h"
#include "ui/window/WindowMouseService.h"
#include "ui/window/WindowService.h"

namespace fs = std::filesystem;
using Platform::FileChooser::OpenChooser;

namespace {

constexpr wchar_t kProjectFilter[] = L"ProjectFile (*.knp2)\0*.knp2\0AllFile (*.*)\0*.*\0";

class FileDialogUiTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Platform::MainLoop::initializeToolkit(nullptr, nullptr));
    settings.emplace();
    System::IniFile& user = (*settings)->userSettings();
    for (const auto& [key, value] : {std::pair{"x", 200}, {"y", 150}, {"w", 640}, {"h", 420}, {"zoom", 0}}) {
      user.getOrAddValue("Window", key).text = std::to_string(value);
    }
    events.emplace();
    direct2D.emplace();
    mouse.emplace();
    service.emplace();
    window = (*service)->mainWindow();
    Platform::showWindow(window, Platform::ShowCommand::Show);
    folder = TestSupport::makeScratchFolder("file-dialog");
  }
  void TearDown() override {
    service.reset();
    mouse.reset();
    direct2D.reset();
    events.reset();
    settings.reset();
  }

  // Runs step from inside the picker's own loop every 10 ms until it answers true (ten seconds at
  // most; then every chooser is cancelled and the test fails).
  template <typename Picker>
  bool whilePicking(Picker picker, const std::function<bool(const OpenChooser&)>& step) {
    int passes = 0;
    bool answered = false;
    // Timers go on inside the chooser's loop.
    System::Timer tick;
    tick.set(10, [&] {
      const auto open = Platform::FileChooser::openChoosers();
      if (answered || open.empty()) return;
      if (step(open.back())) {
        answered = true;
      } else if (++passes > 1000) {
        Platform::FileChooser::closeAll();
      }
    });
    const bool result = picker();
    tick.clear();
    EXPECT_TRUE(answered) << "the chooser was never answered";
    return result;
  }

  std::optional<System::Singleton<Setting::SettingService>> settings;
  std::optional<System::Singleton<Event::EventService>> events;
  std::optional<System::Singleton<Media::Direct2DService>> direct2D;
  std::optional<System::Singleton<Window::WindowMouseService>> mouse;
  std::optional<System::Singleton<Window::WindowService>> service;
  Platform::WindowHandle window = nullptr;
  fs::path folder;
};

TEST_F(FileDialogUiTest, TheSavePickerDisablesTheMainWindowAndAppendsTheFiltersExtension) {
  std::wstring path = (folder / "film.knp2").wstring();
  bool enabledWhileOpen = true;
  const bool chosen = whilePicking([&] { return Dialog::selectSaveFile(path, kProjectFilter, nullptr, nullptr, true); },
                                   [&](const OpenChooser& open) {
                                     if (open.folder != folder.wstring()) return false;  // still loading
                                     enabledWhileOpen = Platform::isWindowEnabled(window);
                                     EXPECT_EQ(open.mode, Platform::FileChooser::Mode::Save);
                                     EXPECT_EQ(open.name, L"film.knp2");
                                     EXPECT_EQ(open.filter, 0);
                                     return Platform::FileChooser::acceptPath((folder / "cut").wstring());
                                   });
  ASSERT_TRUE(chosen);
  EXPECT_EQ(path, (folder / "cut.knp2").wstring());
  EXPECT_FALSE(enabledWhileOpen);
  EXPECT_TRUE(Platform::isWindowEnabled(window));
  // Brought to the front once the desktop has handled the request.
  EXPECT_TRUE(LoopTest::runUntil(**service, [&] { return Platform::getForegroundWindow() == window; }));
}

TEST_F(FileDialogUiTest, AnExistingFileIsAskedAboutOnlyWithTheOverwritePrompt) {
  const fs::path existing = folder / "shot.png";
  std::ofstream(existing) << "older";
  for (const bool prompt : {true, false}) {
    SCOPED_TRACE(prompt);
    TestSupport::MessageBoxRecorder boxes(Platform::MessageBox::ResultYes);
    std::wstring path = existing.wstring();
    const bool chosen = whilePicking(
        [&] { return Dialog::selectSaveFile(path, L"PNG (*.png)\0*.png\0\0", nullptr, nullptr, prompt, prompt); },
        [&](const OpenChooser& open) {
          if (open.folder != folder.wstring()) return false;  // still loading
          return Platform::FileChooser::acceptPath(existing.wstring());
        });
    ASSERT_TRUE(chosen);
    EXPECT_EQ(path, existing.wstring());
    ASSERT_EQ(boxes.requests.size(), prompt ? 1u : 0u);
    if (prompt) {
      EXPECT_EQ(boxes.requests[0].caption, "名前を付けて保存の確認");
    }
  }
}

TEST_F(FileDialogUiTest, APathEndingInASeparatorOpensItsFolderAndCancelKeepsThePath) {
  const std::wstring start = folder.wstring() + L"/";
  std::wstring path = start;
  const bool chosen = whilePicking([&] { return Dialog::selectOpenFile(path, kProjectFilter); },
                                   [&](const OpenChooser& open) {
                                     if (open.folder != folder.wstring()) return false;
                                     EXPECT_EQ(open.mode, Platform::FileChooser::Mode::Open);
                                     EXPECT_FALSE(Platform::isWindowEnabled(window));
                                     return Platform::FileChooser::cancel();
                                   });
  EXPECT_FALSE(chosen);
  EXPECT_EQ(path, start);
  EXPECT_TRUE(Platform::isWindowEnabled(window));
}

TEST_F(FileDialogUiTest, AFolderWhoseNameIsNoUtf8IsShownAsTheFolderItIs) {
  // Latin-1, no UTF-8: the chooser's folder comes back as those bytes, not as a name that is gone.
  const fs::path latin1 = folder / "caf\xE9";
  fs::create_directories(latin1);
  const std::wstring shown = System::toWideKeepingBytes(latin1.string());
  std::wstring path = shown + L"/";
  // Answered only once it shows that folder; whilePicking fails the test when it never does.
  whilePicking([&] { return Dialog::selectOpenFile(path, kProjectFilter); },
               [&](const OpenChooser& open) {
                 return System::toNarrow(open.folder) == latin1.string() && Platform::FileChooser::cancel();
               });
}

TEST_F(FileDialogUiTest, TheFolderPickerRunsInsideTheModalScopeToo) {
  std::wstring path = folder.wstring();
  const fs::path inner = folder / "inner";
  fs::create_directories(inner);
  const bool chosen = whilePicking([&] { return Dialog::selectFolder(path); },
                                   [&](const OpenChooser& open) {
                                     if (open.folder != folder.wstring()) return false;
                                     EXPECT_EQ(open.mode, Platform::FileChooser::Mode::Folder);
                                     EXPECT_FALSE(Platform::isWindowEnabled(window));
                                     return Platform::FileChooser::acceptPath(inner.wstring());
                                   });
  ASSERT_TRUE(chosen);
  EXPECT_EQ(path, inner.wstring());
  EXPECT_TRUE(Platform::isWindowEnabled(window));
}

// Fills the panel as an output writer does and notes what reaches it.
class RecordingTemplate final : public Dialog::FileDialogTemplate {
 public:
  void onInitDialog(Platform::FileChooser::Panel& panel) override {
    log.push_back(dialog == &panel ? "init" : "init without the panel");
    panel.setText(kFirstButton, L"シーンの設定");
    panel.setText(kFirstText, L"1920x1080 / 30fps");
    panel.setText(kSecondText, L"summary");
    panel.setRowVisible(1, false);
  }
  void onCommand(int32_t id) override {
    log.push_back("command " + std::to_string(id));
    dialog->setText(kFirstText, L"1280x720 / 30fps");
  }
  void onDestroy() override { log.push_back(dialog ? "destroy" : "destroy without the panel"); }
  std::vector<std::string> log;
};

std::wstring panelText(const OpenChooser& open, int32_t id) {
  for (const auto& [textId, text] : open.panelTexts) {
    if (textId == id) return text;
  }
  return L"<none>";
}

TEST_F(FileDialogUiTest, TheSavePickersPanelIsFilledByItsTemplateAndAnswersItsButtons) {
  std::wstring path = (folder / "movie.avi").wstring();
  RecordingTemplate panel;
  bool pressed = false;
  const bool chosen = whilePicking(
      [&] { return Dialog::selectSaveFile(path, L"AviFile (*.avi)\0*.avi\0\0", L"AVI出力", &panel, true); },
      [&](const OpenChooser& open) {
        if (open.folder != folder.wstring()) return false;
        if (!pressed) {
          EXPECT_EQ(open.title, L"AVI出力");
          EXPECT_EQ(panelText(open, 1001), L"シーンの設定");
          EXPECT_EQ(panelText(open, 1002), L"設定") << "the panel's own text until the template sets one";
          EXPECT_EQ(panelText(open, 1003), L"1920x1080 / 30fps");
          EXPECT_EQ(open.panelRows, (std::vector<bool>{true, false}));
          EXPECT_TRUE(Platform::FileChooser::pressPanelButton(1001));
          EXPECT_FALSE(Platform::FileChooser::pressPanelButton(1005)) << "no such button";
          pressed = true;
          return false;
        }
        EXPECT_EQ(panelText(open, 1003), L"1280x720 / 30fps") << "the button's answer shows at once";
        return Platform::FileChooser::cancel();
      });
  EXPECT_FALSE(chosen);
  EXPECT_EQ(panel.log, (std::vector<std::string>{"init", "command 1001", "destroy"}));
  EXPECT_EQ(panel.dialog, nullptr) << "the panel is gone with the picker";
}

// A component that opens in a floating window of its own.
class FloatingPane final : public Window::WindowClientRenderTarget {
 public:
  FloatingPane()
      : WindowClientRenderTarget(L"Pane", "Window.test.pane", {0, 0, 1, 1, 4, true}, Window::WindowKind::Detachable) {}
  void paint() override {}
  void recreateClient() override {}
};

TEST_F(FileDialogUiTest, AFloatingWindowTakesNoInputWhileAPickerIsOpenEither) {
  System::IniFile& user = (*settings)->userSettings();
  for (const auto& [key, value] :
       {std::pair{"floating", 1}, {"x", 900}, {"y", 150}, {"w", 300}, {"h", 200}, {"hide", 0}}) {
    user.getOrAddValue("Window.test.pane", key).text = std::to_string(value);
  }
  FloatingPane pane;
  ASSERT_NE(pane.floatingWindow(), nullptr);
  const Platform::WindowHandle floating = pane.floatingWindow()->window();
  (*service)->updateFloatingWindows();
  ASSERT_TRUE(Platform::isVisible(floating));
  Platform::setForegroundWindow(floating);
  std::wstring path = folder.wstring() + L"/";
  bool mainEnabled = true, floatingEnabled = true;
  whilePicking([&] { return Dialog::selectOpenFile(path, kProjectFilter); },
               [&](const OpenChooser& open) {
                 if (open.folder != folder.wstring()) return false;
                 mainEnabled = Platform::isWindowEnabled(window);
                 floatingEnabled = Platform::isWindowEnabled(floating);
                 return Platform::FileChooser::cancel();
               });
  EXPECT_FALSE(mainEnabled);
  EXPECT_FALSE(floatingEnabled);
  EXPECT_TRUE(Platform::isWindowEnabled(window));
  EXPECT_TRUE(Platform::isWindowEnabled(floating));
  EXPECT_TRUE(LoopTest::runUntil(**service, [&] { return Platform::getForegroundWindow() == window; }))
      << "the main window comes to the front, not the floating one that had it";
}

TEST_F(FileDialogUiTest, AnInnerScopeLeavesTheWindowsAsTheOuterFoundThem) {
  {
    Window::ModalScope outer;
    EXPECT_FALSE(Platform::isWindowEnabled(window));
    {
      Window::ModalScope inner;
      EXPECT_FALSE(Platform::isWindowEnabled(window));
    }
    EXPECT_FALSE(Platform::isWindowEnabled(window)) << "the inner scope enabled what the outer one disabled";
  }
  EXPECT_TRUE(Platform::isWindowEnabled(window));
}

}  // namespace
